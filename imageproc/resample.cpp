#include "imageproc/resample.h"

#include <algorithm>

namespace m3::imageproc::resize_detail {

PlaneKernel::PlaneKernel(const Job& job, std::vector<Tap> columns, std::uint32_t channels,
                         std::uint32_t source_columns)
    : job_(job), columns_(std::move(columns)), channels_(channels), source_columns_(source_columns) {
    const std::size_t n = columns_.size() * channels_;
    values_.resize(n);
    if (job_.method == Method::Bilinear) {
        cached_[0].resize(n);
        cached_[1].resize(n);
    }
    if (job_.method == Method::Box) sums_.resize(std::size_t{source_columns_} * channels_);
}

// h = (S(c0) x (1 - fx) + S(c1) x fx) >> 16; 255 x 65536 fits 32 bits.
void PlaneKernel::horizontal(const std::uint8_t* line, std::uint8_t* out) const {
    const std::uint32_t c = channels_;
    for (std::size_t x = 0; x < columns_.size(); ++x) {
        const Tap& t = columns_[x];
        const std::uint8_t* s0 = line + std::size_t{t.first} * c;
        const std::uint8_t* s1 = line + std::size_t{t.next} * c;
        for (std::uint32_t k = 0; k < c; ++k) {
            out[x * c + k] = static_cast<std::uint8_t>((s0[k] * (kOne - t.weight) + s1[k] * t.weight) >> kFractionBits);
        }
    }
}

void PlaneKernel::vertical(const std::uint8_t* __restrict h0, const std::uint8_t* __restrict h1, std::uint32_t fy) {
    std::uint8_t* __restrict out = values_.data();
    const std::uint32_t w0 = kOne - fy;
    const std::size_t n = values_.size();
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>((h0[i] * w0 + h1[i] * fy) >> kFractionBits);
}

void PlaneKernel::gather(const std::uint8_t* line) {
    const std::uint32_t c = channels_;
    for (std::size_t x = 0; x < columns_.size(); ++x) {
        const std::uint8_t* s = line + std::size_t{columns_[x].first} * c;
        for (std::uint32_t k = 0; k < c; ++k) values_[x * c + k] = s[k];
    }
}

void PlaneKernel::accumulate(const std::uint8_t* __restrict line) {
    std::uint32_t* __restrict sums = sums_.data();
    const std::size_t n = sums_.size();
    for (std::size_t i = 0; i < n; ++i) sums[i] += line[i];
}

void PlaneKernel::box_means(std::uint32_t rows) {
    const std::uint32_t c = channels_;
    for (std::size_t x = 0; x < columns_.size(); ++x) {
        const Tap& t = columns_[x];
        if (t.next <= t.first) continue;
        const std::uint64_t count = std::uint64_t{rows} * (t.next - t.first);
        for (std::uint32_t k = 0; k < c; ++k) {
            std::uint64_t sum = 0;
            for (std::uint32_t col = t.first; col < t.next; ++col) sum += sums_[std::size_t{col} * c + k];
            values_[x * c + k] = static_cast<std::uint8_t>(sum / count);
        }
    }
}

}  // namespace m3::imageproc::resize_detail
