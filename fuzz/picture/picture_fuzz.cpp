// The photo decoding path every tool uses: PNG and JPEG through the picture library with
// its size and memory caps, the EXIF orientation, ICC profiles and CMYK, over arbitrary
// bytes, in full and at a reduced scale. Beyond the sanitizers' checks it insists that a
// decoded picture is whole and within the caps.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "picture_read.h"

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

// Tighter than the tools' caps, so that an input cannot make a run slow merely by
// declaring a large but allowed picture.
picture::ReadOptions fuzz_options(bool reduced) {
    picture::ReadOptions options;
    options.limits.max_pixels = 4'000'000;
    options.limits.max_side = 8'000;
    options.limits.max_decoder_bytes = 64u << 20;
    if (reduced)
        options.cover = picture::ReadOptions::Size{64, 48};
    return options;
}

void check(std::span<const std::uint8_t> bytes, bool reduced) {
    const picture::ReadOptions options = fuzz_options(reduced);
    const auto read = picture::decode_picture(bytes, options);
    if (!read) {
        require(!read.message().empty());
        return;
    }
    const picture::RgbImage& image = read.value();
    require(image.width > 0 && image.height > 0);
    require(std::int64_t{image.width} * image.height <= options.limits.max_pixels);
    require(image.pixels.size() ==
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    check(bytes, false);
    check(bytes, true);
    return 0;
}
