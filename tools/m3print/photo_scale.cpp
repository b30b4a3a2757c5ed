#include "photo_scale.h"

#include <algorithm>
#include <cstdint>
#include <utility>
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

// floor(n / d) for n below 2^32 by one multiply: with M = floor(2^64 / d) + 1 the error
// of n x M / 2^64 against n / d stays below 2^-32 < 1 / d, too little to reach the next
// integer.
class ExactDivision {
public:
    explicit ExactDivision(std::uint64_t d) : d_(d), m_(d <= 1 ? 0 : ~std::uint64_t{0} / d + 1) {}
    [[nodiscard]] std::uint64_t operator()(std::uint64_t n) const {
        if (d_ <= 1) return n;
        return static_cast<std::uint64_t>((static_cast<unsigned __int128>(n) * m_) >> 64);
    }

private:
    std::uint64_t d_, m_;
};

// The row sums of one target row, reused from page to page.
thread_local std::vector<std::uint64_t> t_sums;

}  // namespace

// Row by row: each target row's source rows are summed straight into the row's sums
// (no page of column sums), then each mean is divided and rounded.
printrun::Image24 shrink_to(printrun::Image24 image, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0 || image.width < width || image.height < height ||
        (image.width == width && image.height == height)) {
        return image;
    }
    const std::int64_t sw = image.width;
    const std::int64_t sh = image.height;
    std::vector<std::uint32_t> first(static_cast<std::size_t>(width)), span_width(static_cast<std::size_t>(width));
    std::uint64_t widest = 0;
    for (std::int32_t x = 0; x < width; ++x) {
        const Span s = span_of(x, width, sw);
        first[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(s.first);
        span_width[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(s.last - s.first);
        widest = std::max<std::uint64_t>(widest, static_cast<std::uint64_t>(s.last - s.first));
    }
    const std::uint64_t tallest = static_cast<std::uint64_t>(span_of(0, height, sh).last - span_of(0, height, sh).first) + 1;
    // The multiply stands for the division while every rounded sum stays below 2^32.
    const bool multiply = 256 * widest * tallest < (std::uint64_t{1} << 32);

    // A row's dividers (one a column) depend only on its span's number of rows, which
    // takes two or three values; they are made once for each.
    std::vector<std::pair<std::uint64_t, std::vector<ExactDivision>>> dividers;
    auto dividers_for = [&](std::uint64_t rows) -> const std::vector<ExactDivision>& {
        for (const auto& [r, d] : dividers) {
            if (r == rows) return d;
        }
        std::vector<ExactDivision> d;
        d.reserve(static_cast<std::size_t>(width));
        for (std::int32_t x = 0; x < width; ++x) d.emplace_back(rows * span_width[static_cast<std::size_t>(x)]);
        return dividers.emplace_back(rows, std::move(d)).second;
    };

    printrun::Image24 result{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    std::vector<std::uint64_t>& sums = t_sums;
    sums.assign(static_cast<std::size_t>(width) * 3, 0);
    for (std::int32_t y = 0; y < height; ++y) {
        const Span s = span_of(y, height, sh);
        std::fill(sums.begin(), sums.end(), 0);
        for (std::int64_t k = s.first; k < s.last; ++k) {
            const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(k * sw * 3);
            for (std::int32_t x = 0; x < width; ++x) {
                const std::uint8_t* p = row + std::size_t{first[static_cast<std::size_t>(x)]} * 3;
                std::uint32_t r = 0, g = 0, b = 0;
                for (std::uint32_t i = 0; i < span_width[static_cast<std::size_t>(x)]; ++i, p += 3) {
                    r += p[0], g += p[1], b += p[2];
                }
                std::uint64_t* out = sums.data() + static_cast<std::size_t>(x) * 3;
                out[0] += r, out[1] += g, out[2] += b;
            }
        }
        std::uint8_t* out = result.pixels.data() + static_cast<std::size_t>(y) * width * 3;
        const std::uint64_t rows = static_cast<std::uint64_t>(s.last - s.first);
        const std::vector<ExactDivision>* divide = multiply ? &dividers_for(rows) : nullptr;
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint64_t area = rows * span_width[static_cast<std::size_t>(x)];
            const std::size_t i = static_cast<std::size_t>(x) * 3;
            if (divide != nullptr) {
                const ExactDivision& d = (*divide)[static_cast<std::size_t>(x)];
                for (int c = 0; c < 3; ++c) out[i + c] = static_cast<std::uint8_t>(d(sums[i + c] + area / 2));
            } else {
                for (int c = 0; c < 3; ++c) out[i + c] = static_cast<std::uint8_t>((sums[i + c] + area / 2) / area);
            }
        }
    }
    return result;
}

}  // namespace m3print
