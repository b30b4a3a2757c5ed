// The job stream parser, its listing and the page decoder over arbitrary bytes. Beyond
// the sanitizers' checks it insists that everything reported lies inside the input.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "page_image.h"
#include "stream_listing.h"
#include "stream_parser.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const m3::stream::Stream stream = m3::stream::parse_stream(bytes);
    require(stream.size == size);
    for (const auto& d : stream.diagnostics) require(d.offset <= size && !d.message.empty());
    std::size_t previous_end = 0;
    for (const auto& page : stream.pages) {
        require(page.offset >= previous_end && page.offset < page.end && page.end <= size);
        previous_end = page.end;
        if (page.image_offset) require(*page.image_offset <= size && size - *page.image_offset >= page.image_length);
        auto image = m3::stream::decode_page_image(page, bytes);
        if (image) {
            const picture::RgbImage& rgb = image.value();
            require(rgb.pixels.size() == std::size_t(rgb.width) * std::size_t(rgb.height) * 3);
        }
    }
    const std::string listing = m3::stream::list_stream(stream);
    require(!listing.empty());
    return 0;
}
