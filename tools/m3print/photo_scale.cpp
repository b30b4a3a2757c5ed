#include "photo_scale.h"

#include <cstdint>
#include <vector>

namespace m3print {
namespace {

// The source span [first, last) that target index i of n covers, of a source length m.
struct Span {
    std::int64_t first;
    std::int64_t last;
};
Span span_of(std::int64_t i, std::int64_t n, std::int64_t m) {
    const std::int64_t first = i * m / n;
    const std::int64_t last = std::max(first + 1, (i + 1) * m / n);
    return {first, last};
}

}  // namespace

printrun::Image24 shrink_to(printrun::Image24 image, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0 || image.width < width || image.height < height ||
        (image.width == width && image.height == height)) {
        return image;
    }
    const std::int64_t sw = image.width;
    const std::int64_t sh = image.height;
    // Across: each source row to `width` pixels of channel sums, with the span's width.
    std::vector<std::uint32_t> across(static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(sh));
    std::vector<std::uint32_t> span_width(static_cast<std::size_t>(width));
    for (std::int32_t x = 0; x < width; ++x) {
        const Span s = span_of(x, width, sw);
        span_width[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(s.last - s.first);
    }
    for (std::int64_t y = 0; y < sh; ++y) {
        const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y * sw * 3);
        std::uint32_t* out = across.data() + static_cast<std::size_t>(y) * width * 3;
        for (std::int32_t x = 0; x < width; ++x) {
            const Span s = span_of(x, width, sw);
            std::uint32_t r = 0, g = 0, b = 0;
            for (std::int64_t k = s.first; k < s.last; ++k) {
                r += row[k * 3], g += row[k * 3 + 1], b += row[k * 3 + 2];
            }
            out[x * 3] = r, out[x * 3 + 1] = g, out[x * 3 + 2] = b;
        }
    }
    // Down: the rows of each span summed, divided by the span's area, rounded.
    printrun::Image24 result{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(width) * 3);
    for (std::int32_t y = 0; y < height; ++y) {
        const Span s = span_of(y, height, sh);
        std::fill(sums.begin(), sums.end(), 0);
        for (std::int64_t k = s.first; k < s.last; ++k) {
            const std::uint32_t* in = across.data() + static_cast<std::size_t>(k) * width * 3;
            for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += in[i];
        }
        std::uint8_t* out = result.pixels.data() + static_cast<std::size_t>(y) * width * 3;
        const std::uint64_t rows = static_cast<std::uint64_t>(s.last - s.first);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint64_t area = rows * span_width[static_cast<std::size_t>(x)];
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(c);
                out[i] = static_cast<std::uint8_t>((sums[i] + area / 2) / area);
            }
        }
    }
    return result;
}

}  // namespace m3print
