// Box averaging of one plane: column sums over the output row's source rows, their sums
// over each output column's source columns, and the truncated means.
#include "imageproc/kernel_clones.h"
#include "imageproc/resample.h"
#include "imageproc/resample_wide.h"

namespace m3::imageproc::resize_detail {

namespace {

// The body is always inlined into the non-template wrappers below, so one source line serves both
// sum widths. It overwrites sums, which is why no clearing is needed before the first line of an
// output row.
template <typename Sum>
M3_ALWAYS_INLINE inline void assign_line(const std::uint8_t* __restrict line, std::size_t n, Sum* __restrict sums) {
    for (std::size_t i = 0; i < n; ++i) sums[i] = line[i];
}

template <typename Sum>
M3_ALWAYS_INLINE inline void add_line(const std::uint8_t* __restrict line, std::size_t n, Sum* __restrict sums) {
    // The addition is done in int, so the cast brings it back to Sum. A 16-bit sum has room for
    // 257 lines of 255 (65535); one more could wrap.
    for (std::size_t i = 0; i < n; ++i) sums[i] = static_cast<Sum>(sums[i] + line[i]);
}

M3_KERNEL_CLONES void assign_narrow(const std::uint8_t* line, std::size_t n, std::uint16_t* sums) { assign_line(line, n, sums); }
M3_KERNEL_CLONES void assign_wide(const std::uint8_t* line, std::size_t n, std::uint32_t* sums) { assign_line(line, n, sums); }
M3_KERNEL_CLONES void add_narrow(const std::uint8_t* line, std::size_t n, std::uint16_t* sums) { add_line(line, n, sums); }
M3_KERNEL_CLONES void add_wide(const std::uint8_t* line, std::size_t n, std::uint32_t* sums) { add_line(line, n, sums); }

}  // namespace

// Begins a new output row: the line replaces whatever the previous row left. narrow_ picks the
// buffer here, in accumulate and in box_means, so it must not change between these calls.
void PlaneKernel::start_sums(const std::uint8_t* line) {
    if (narrow_) return assign_narrow(line, sum_count_, narrow_sums_.data());
    assign_wide(line, sum_count_, sums_.data());
}

void PlaneKernel::accumulate(const std::uint8_t* line) {
    if (narrow_) return add_narrow(line, sum_count_, narrow_sums_.data());
    add_wide(line, sum_count_, sums_.data());
}

// Builds the factor tables for a row count on first use and returns the stored ones afterwards.
// Rows alone can be the key because the spans are the kernel's own.
const PlaneKernel::Reciprocals& PlaneKernel::reciprocals(std::uint32_t rows) {
    auto [it, added] = reciprocals_.try_emplace(rows);
    if (added) {
        Reciprocals& r = it->second;
        r.low.resize(samples_);
        r.whole_mask.resize(samples_);
        for (std::size_t x = 0; x < span_.size(); ++x) {
            const std::uint64_t count = std::uint64_t{rows} * span_[x];
            const std::uint64_t factor = count == 0 ? 0 : mean_factor(count);  // empty columns: 0, never copied out
            // A count of one needs a factor of 2^32, one bit more than a 32-bit lane holds. The
            // factor is therefore split into its low word and a mask that later adds the sum
            // itself.
            const std::uint32_t low = static_cast<std::uint32_t>(factor);
            const std::uint32_t whole_mask = (factor >> 32) != 0 ? 0xFFFFFFFFu : 0u;
            for (std::uint32_t k = 0; k < channels_; ++k) {
                r.low[x * channels_ + k] = low;
                r.whole_mask[x * channels_ + k] = whole_mask;
            }
            // The wide kernel wants kSlots entries a column whatever the channel count. With 3
            // channels, column 5 starts at entry 15 in low but at entry 20 in low_slots.
            if (box_wide_columns_ > 0) {
                r.low_slots.insert(r.low_slots.end(), kSlots, low);
                r.whole_slots.insert(r.whole_slots.end(), kSlots, whole_mask);
            }
        }
    }
    return it->second;
}

namespace {

// The sums of each output column's source columns [c, c + span), C samples a pixel.
template <std::uint32_t C, typename Sum>
void window_sums(const Sum* __restrict sums, const std::int32_t* __restrict first,
                 const std::uint32_t* __restrict span, std::size_t columns, std::uint32_t* __restrict window) {
    for (std::size_t x = 0; x < columns; ++x) {
        // first has C entries a column here, so the column's channel 0 entry is taken and the
        // other channels follow from p. box_first_, used by the wide kernel, is indexed by column
        // instead.
        const Sum* p = sums + first[x * C];
        std::uint32_t total[C] = {};
        for (std::uint32_t j = 0; j < span[x]; ++j) {
            for (std::uint32_t k = 0; k < C; ++k) total[k] += p[j * C + k];
        }
        for (std::uint32_t k = 0; k < C; ++k) window[x * C + k] = total[k];
    }
}

// (sum x m) >> 32 with m = whole x 2^32 + low is ((sum x low) >> 32) + whole x sum.
M3_KERNEL_CLONES void means_by_factor(const std::uint32_t* __restrict window, const std::uint32_t* __restrict low,
                                      const std::uint32_t* __restrict whole_mask, std::size_t n,
                                      std::uint8_t* __restrict out) {
    for (std::size_t i = 0; i < n; ++i) {
        // The product needs 64 bits before the shift. For example, sum 7 with low 2^31 gives 7 x
        // 2^31 >> 32 = 3, the truncated half.
        const std::uint32_t part = static_cast<std::uint32_t>((std::uint64_t{window[i]} * low[i]) >> 32);
        out[i] = static_cast<std::uint8_t>(part + (window[i] & whole_mask[i]));
    }
}

}  // namespace

// rows must be the number of lines summed since start_sums, because it scales every divisor.
void PlaneKernel::box_means(std::uint32_t rows, std::uint8_t* out) {
    if (narrow_) return box_means_of(narrow_sums_.data(), rows, out);
    box_means_of(sums_.data(), rows, out);
}

template <typename Sum>
void PlaneKernel::box_means_of(const Sum* sums, std::uint32_t rows, std::uint8_t* out) {
    const std::uint32_t c = channels_;
    const std::size_t columns = span_.size();
    std::uint32_t* window = window_.data();
    // Sums the windows from column `from` to the end. The switch turns the channel count into a
    // template constant, giving the inner loops a fixed length.
    auto sum_windows = [&](std::size_t from) {
        const std::int32_t* first = first_.data() + from * c;
        const std::uint32_t* span = span_.data() + from;
        switch (c) {
            case 1: return window_sums<1>(sums, first, span, columns - from, window + from * c);
            case 2: return window_sums<2>(sums, first, span, columns - from, window + from * c);
            case 3: return window_sums<3>(sums, first, span, columns - from, window + from * c);
            default: return window_sums<4>(sums, first, span, columns - from, window + from * c);
        }
    };
    if (std::uint64_t{rows} * max_span_ > kMaxReciprocalCount) {  // means too large to divide by multiplying
        sum_windows(0);
        for (std::size_t x = 0; x < columns; ++x) {
            // An empty span would divide by zero; its output bytes are left as they were.
            if (span_[x] == 0) continue;
            for (std::uint32_t k = 0; k < c; ++k) {
                out[x * c + k] = static_cast<std::uint8_t>(window[x * c + k] / (std::uint64_t{rows} * span_[x]));
            }
        }
        return;
    }
    const Reciprocals& r = reciprocals(rows);
    const std::size_t done = box_wide_columns_;
    if (done > 0) {
        const std::uint32_t* whole = rows == 1 ? r.whole_slots.data() : nullptr;  // a count of one needs rows == 1
        box_means_wide(c, sums, box_first_.data(), span_slots_.data(), r.low_slots.data(), whole, max_span_, done,
                       out);
    }
    // This must follow the wide call, whose last store may spill past its pixels; the plain loop
    // then writes the right values there. With 16 wide columns of 3 channels, it resumes at sample
    // 48.
    sum_windows(done);
    const std::size_t from = done * c;
    means_by_factor(window + from, r.low.data() + from, r.whole_mask.data() + from, samples_ - from, out + from);
}

}  // namespace m3::imageproc::resize_detail
