#include "imageproc/resample.h"

#include <algorithm>

#include "imageproc/kernel_clones.h"
#include "imageproc/resample_wide.h"

namespace m3::imageproc::resize_detail {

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
            weight_lanes_.insert(weight_lanes_.end(), kSlots, weight_lane(t.weight));
        }
        if (channels_ <= kSlots && wide_kernels_available()) {
            // The wide kernel reads a word holding both source pixels: only where the
            // neighbour is the next pixel and the word fits the line (the leading columns).
            const std::int64_t line_bytes = std::int64_t{source_columns_} * channels_;
            while (wide_columns_ < columns.size() && column_step_[wide_columns_] == std::int32_t(channels_) &&
                   std::int64_t{column_first_[wide_columns_]} + kWordBytes <= line_bytes) {
                ++wide_columns_;
            }
            wide_columns_ -= wide_columns_ % kWidePixels;
        }
        cached_[0].resize(samples_ + kWideSlack);
        cached_[1].resize(samples_ + kWideSlack);
    }
    if (job_.method == Method::Box) {
        span_.resize(columns.size());
        for (std::size_t x = 0; x < columns.size(); ++x) {
            span_[x] = columns[x].next > columns[x].first ? columns[x].next - columns[x].first : 0;
            written_[x] = span_[x] != 0;
            all_written_ = all_written_ && written_[x];
        }
        max_span_ = span_.empty() ? 0 : *std::max_element(span_.begin(), span_.end());
        sum_count_ = std::size_t{source_columns_} * channels_;
        window_.resize(samples_);
        if (channels_ <= kSlots && max_span_ <= kMaxWideSpan && wide_kernels_available()) {
            // Each wide store writes 32 bytes: only groups whose store stays inside the row.
            const std::size_t row_bytes = samples_;
            while (box_wide_columns_ + kWidePixels <= columns.size() &&
                   box_wide_columns_ * channels_ + kWideSlack <= row_bytes) {
                box_wide_columns_ += kWidePixels;
            }
            for (std::size_t x = 0; x < columns.size(); ++x) {
                box_first_.push_back(first_[x * channels_]);
                span_slots_.insert(span_slots_.end(), kSlots, span_[x]);
            }
        }
        // The wide kernel reads kSlots sums at each of max_span pixels from a column's first.
        const std::size_t sums_size = sum_count_ + std::size_t{max_span_} * channels_ + kSlots;
        narrow_ = (job_.sy >> kFractionBits) + 1 <= kMaxNarrowRows;  // rows a range can hold
        if (narrow_) {
            narrow_sums_.resize(sums_size);
        } else {
            sums_.resize(sums_size);
        }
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
    const std::size_t done = wide_columns_;
    if (done > 0) {
        interpolate_line_wide(channels_, line, column_first_.data(), weight_lanes_.data(), done, out);
    }
    const std::size_t columns = column_first_.size() - done;
    const std::int32_t* first = column_first_.data() + done;
    const std::int32_t* step = column_step_.data() + done;
    const std::int32_t* weight = column_weight_.data() + done;
    out += done * channels_;
    switch (channels_) {
        case 1: return interpolate_line<1>(line, first, step, weight, columns, out);
        case 2: return interpolate_line<2>(line, first, step, weight, columns, out);
        case 3: return interpolate_line<3>(line, first, step, weight, columns, out);
        default: return interpolate_line<4>(line, first, step, weight, columns, out);
    }
}

// h0 + (((h1 - h0) x fy) >> 16) in 16-bit lanes, which the vectoriser turns into a
// high-half multiply: for fy >= 32768 the same value is h1 + (((h1 - h0) x (fy - 65536)) >> 16),
// so the weight always fits a signed 16-bit number.
M3_KERNEL_CLONES void PlaneKernel::vertical(const std::uint8_t* __restrict h0, const std::uint8_t* __restrict h1,
                                            std::uint32_t fy, std::uint8_t* __restrict out) const {
    const bool upper_half = fy >= kOne / 2;
    const std::int16_t w = static_cast<std::int16_t>(upper_half ? std::int32_t(fy) - std::int32_t(kOne) : std::int32_t(fy));
    const std::uint8_t* __restrict base = upper_half ? h1 : h0;
    const std::size_t n = samples_;  // a local: stores through a byte pointer could alias a member
    for (std::size_t i = 0; i < n; ++i) {
        const std::int16_t d = static_cast<std::int16_t>(h1[i] - h0[i]);
        const std::int16_t high = static_cast<std::int16_t>((std::int32_t{d} * w) >> kFractionBits);
        out[i] = static_cast<std::uint8_t>(base[i] + high);
    }
}

void PlaneKernel::gather(const std::uint8_t* line, std::uint8_t* out) const {
    const std::int32_t* first = first_.data();
    const std::size_t n = samples_;
    for (std::size_t i = 0; i < n; ++i) out[i] = line[first[i]];
}

}  // namespace m3::imageproc::resize_detail
