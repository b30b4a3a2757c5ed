#include "imageproc/resample.h"

#include <algorithm>

#include "imageproc/kernel_clones.h"

namespace m3::imageproc::resize_detail {
namespace {

// Means by multiplication: (sum x m) >> 32 with m = 2^32 / n + 1 equals sum / n for every
// sum up to 255 n as long as n stays below 4096 (the error 255 n / 2^32 stays below 1 / n).
constexpr std::uint32_t kMaxReciprocalCount = 4095;
constexpr int kReciprocalShift = 32;

}  // namespace

PlaneKernel::PlaneKernel(const Job& job, const std::vector<Tap>& columns, std::uint32_t channels,
                         std::uint32_t source_columns)
    : job_(job), channels_(channels), source_columns_(source_columns), samples_(columns.size() * channels) {
    values_.resize(samples_);
    first_.resize(samples_);
    written_.assign(columns.size(), 1);
    for (std::size_t x = 0; x < columns.size(); ++x) {
        for (std::uint32_t k = 0; k < channels; ++k) {
            first_[x * channels + k] = static_cast<std::int32_t>(columns[x].first * channels + k);
        }
    }
    if (job_.method == Method::Bilinear) {
        for (const Tap& t : columns) {
            column_first_.push_back(static_cast<std::int32_t>(t.first * channels));
            column_step_.push_back(static_cast<std::int32_t>((t.next - t.first) * channels));
            column_weight_.push_back(static_cast<std::int32_t>(t.weight));
        }
        cached_[0].resize(samples_);
        cached_[1].resize(samples_);
    }
    if (job_.method == Method::Box) {
        span_.resize(columns.size());
        for (std::size_t x = 0; x < columns.size(); ++x) {
            span_[x] = columns[x].next > columns[x].first ? columns[x].next - columns[x].first : 0;
            written_[x] = span_[x] != 0;
            all_written_ = all_written_ && written_[x];
        }
        sums_.resize(std::size_t{source_columns_} * channels_);
    }
}

namespace {

// One source line interpolated at every output column: C samples a pixel, the pixel's
// first source pixel at `first` (in samples) and its neighbour `step` samples on (0 where
// the neighbour is clamped to the last column).
template <std::uint32_t C>
void interpolate_line(const std::uint8_t* __restrict line, const std::int32_t* __restrict first,
                      const std::int32_t* __restrict step, const std::int32_t* __restrict weight,
                      std::size_t columns, std::uint8_t* __restrict out) {
    for (std::size_t x = 0; x < columns; ++x) {
        const std::uint8_t* a = line + first[x];
        const std::uint8_t* b = a + step[x];
        for (std::uint32_t k = 0; k < C; ++k) {
            out[x * C + k] = static_cast<std::uint8_t>(a[k] + (((b[k] - a[k]) * weight[x]) >> kFractionBits));
        }
    }
}

}  // namespace

void PlaneKernel::horizontal(const std::uint8_t* line, std::uint8_t* out) {
    const std::size_t columns = column_first_.size();
    switch (channels_) {
        case 1: return interpolate_line<1>(line, column_first_.data(), column_step_.data(), column_weight_.data(), columns, out);
        case 2: return interpolate_line<2>(line, column_first_.data(), column_step_.data(), column_weight_.data(), columns, out);
        case 3: return interpolate_line<3>(line, column_first_.data(), column_step_.data(), column_weight_.data(), columns, out);
        default: return interpolate_line<4>(line, column_first_.data(), column_step_.data(), column_weight_.data(), columns, out);
    }
}

M3_KERNEL_CLONES void PlaneKernel::vertical(const std::uint8_t* __restrict h0, const std::uint8_t* __restrict h1,
                                            std::uint32_t fy, std::uint8_t* __restrict out) const {
    const std::int32_t f = static_cast<std::int32_t>(fy);
    const std::size_t n = samples_;  // a local: stores through a byte pointer could alias a member
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>(h0[i] + (((h1[i] - h0[i]) * f) >> kFractionBits));
    }
}

void PlaneKernel::gather(const std::uint8_t* line, std::uint8_t* out) const {
    const std::int32_t* first = first_.data();
    const std::size_t n = samples_;
    for (std::size_t i = 0; i < n; ++i) out[i] = line[first[i]];
}

M3_KERNEL_CLONES void PlaneKernel::accumulate(const std::uint8_t* __restrict line) {
    std::uint32_t* __restrict sums = sums_.data();
    const std::size_t n = sums_.size();
    for (std::size_t i = 0; i < n; ++i) sums[i] += line[i];
}

const std::vector<std::uint64_t>& PlaneKernel::reciprocals(std::uint32_t rows) {
    auto [it, added] = reciprocals_.try_emplace(rows);
    if (added) {
        it->second.resize(span_.size());
        for (std::size_t x = 0; x < span_.size(); ++x) {
            const std::uint64_t count = std::uint64_t{rows} * span_[x];
            it->second[x] = count == 0 || count > kMaxReciprocalCount ? 0 : (std::uint64_t{1} << kReciprocalShift) / count + 1;
        }
    }
    return it->second;
}

void PlaneKernel::box_means(std::uint32_t rows, std::uint8_t* out) {
    const std::vector<std::uint64_t>& inverse = reciprocals(rows);
    const std::uint32_t c = channels_;
    for (std::size_t x = 0; x < span_.size(); ++x) {
        if (span_[x] == 0) continue;
        const std::uint32_t* column = &sums_[static_cast<std::size_t>(first_[x * c])];
        for (std::uint32_t k = 0; k < c; ++k) {
            std::uint64_t sum = 0;
            for (std::uint32_t j = 0; j < span_[x]; ++j) sum += column[j * c + k];
            const std::uint64_t mean = inverse[x] != 0 ? (sum * inverse[x]) >> kReciprocalShift
                                                       : sum / (std::uint64_t{rows} * span_[x]);
            out[x * c + k] = static_cast<std::uint8_t>(mean);
        }
    }
}

}  // namespace m3::imageproc::resize_detail
