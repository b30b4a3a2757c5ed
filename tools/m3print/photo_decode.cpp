#include "photo_decode.h"

#include <turbojpeg.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "picture_io.h"

namespace m3print {
namespace {

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};

}  // namespace

std::optional<std::variant<printrun::Image24, std::string>> decode_jpeg_reduced(const std::filesystem::path& file,
                                                                                EngSize page) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF || page.cx <= 0 || page.cy <= 0) {
        return std::nullopt;
    }
    std::unique_ptr<void, HandleCloser> handle(tjInitDecompress());
    if (!handle) {
        return std::nullopt;
    }
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                            &subsampling, &colorspace) != 0 ||
        width <= 0 || height <= 0) {
        return std::nullopt;  // the full decoder reports what is wrong with it
    }
    const int page_long = std::max(page.cx, page.cy);
    const int page_short = std::min(page.cx, page.cy);
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    std::optional<tjscalingfactor> best;
    long long best_pixels = static_cast<long long>(width) * height;
    for (int i = 0; factors != nullptr && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num >= f.denom) {
            continue;
        }
        const int w = TJSCALED(width, f);
        const int h = TJSCALED(height, f);
        const long long pixels = static_cast<long long>(w) * h;
        if (std::max(w, h) >= page_long && std::min(w, h) >= page_short && pixels < best_pixels) {
            best = f;
            best_pixels = pixels;
        }
    }
    if (!best || best_pixels > bandharness::kMaxPicturePixels) {
        return std::nullopt;
    }
    const tjscalingfactor chosen = *best;
    const int w = TJSCALED(width, chosen);
    const int h = TJSCALED(height, chosen);
    printrun::Image24 image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
    if (tjDecompress2(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), image.pixels.data(), w,
                      w * 3, h, TJPF_RGB, TJFLAG_STOPONWARNING) != 0) {
        return std::string("not a readable JPEG picture: ") + tjGetErrorStr2(handle.get());
    }
    return image;
}

}  // namespace m3print
