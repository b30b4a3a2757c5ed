#pragma once
// One plane of the size conversion: `channels` interleaved samples a column, sampled at
// the given column taps and at the job's row taps. A row is built into the kernel's own
// buffer from source lines that a callback supplies, so the same kernel serves the
// interleaved, line-plane and YCbCr layouts.
//
// The per-column taps are spread into per-sample tables once, so the row loops are flat.
// Interpolation uses the difference form of the weighted mean, which is the same value:
// (a x (65536 - f) + b x f) >> 16 == a + (((b - a) x f) >> 16), the shift arithmetic.
#include <cstdint>
#include <map>
#include <vector>

#include "imageproc/resize_geometry.h"

namespace m3::imageproc::resize_detail {

inline constexpr std::uint32_t kMaxNarrowRows = 0xFFFF / 255;  // rows whose column sums fit 16 bits

class PlaneKernel {
public:
    PlaneKernel(const Job& job, const std::vector<Tap>& columns, std::uint32_t channels,
                std::uint32_t source_columns);

    // Builds output row y into `out` (columns x channels bytes; by default the kernel's own
    // buffer, values()); false when the row has no source rows (box only), in which case
    // nothing of it is written. `line(r)` returns source line r, valid until the next call.
    template <typename LineFn>
    bool build_row(std::uint32_t y, LineFn&& line, std::uint8_t* out = nullptr);

    [[nodiscard]] const std::uint8_t* values() const { return values_.data(); }
    // Whether output column x has a sample (box columns may be empty).
    [[nodiscard]] bool column_written(std::uint32_t x) const { return written_[x] != 0; }
    [[nodiscard]] bool all_columns_written() const { return all_written_; }

private:
    void horizontal(const std::uint8_t* line, std::uint8_t* out);
    void vertical(const std::uint8_t* h0, const std::uint8_t* h1, std::uint32_t fy, std::uint8_t* out) const;
    void gather(const std::uint8_t* line, std::uint8_t* out) const;
    void start_sums(const std::uint8_t* line);
    void accumulate(const std::uint8_t* line);
    void box_means(std::uint32_t rows, std::uint8_t* out);
    struct Reciprocals;
    const Reciprocals& reciprocals(std::uint32_t rows);
    template <typename Sum>
    void box_means_of(const Sum* sums, std::uint32_t rows, std::uint8_t* out);

    const Job& job_;
    std::uint32_t channels_;
    std::uint32_t source_columns_;
    std::size_t samples_;                     // output samples a row: columns x channels
    std::vector<std::int32_t> first_;         // per sample: index of its first source sample
    // Bilinear, per column: first source sample, distance to the neighbour's, its weight.
    std::vector<std::int32_t> column_first_, column_step_, column_weight_;
    std::vector<std::int16_t> weight_lanes_;  // the weights as the wide kernel loads them
    std::size_t wide_columns_ = 0;            // leading columns the wide kernel takes
    std::vector<std::uint32_t> span_;         // per column (box): source columns in its range
    std::vector<std::uint8_t> written_;       // per column
    bool all_written_ = true;
    std::vector<std::uint8_t> values_;
    // Bilinear: two source rows already interpolated horizontally.
    std::vector<std::uint8_t> cached_[2];
    std::int64_t cached_row_[2] = {-1, -1};
    // Box: column sums over the row range, their sums over each output column's range,
    // and per output sample the factor m of mean_by_factor as m = whole x 2^32 + low
    // (whole is 0 or 1, kept as a mask), by the number of rows in the range.
    // The column sums are 16-bit where no range can pass 257 rows (255 x 257 < 65536).
    std::vector<std::uint32_t> sums_, window_;
    std::vector<std::uint16_t> narrow_sums_;
    bool narrow_ = false;
    std::size_t sum_count_ = 0;               // sums past these are zero slack for the wide kernel
    std::uint32_t max_span_ = 0;
    std::size_t box_wide_columns_ = 0;        // leading columns the wide kernel takes
    std::vector<std::int32_t> box_first_;     // per column (wide): index of its first sum
    std::vector<std::uint32_t> span_slots_;   // per column (wide): its span, kSlots times
    struct Reciprocals {
        std::vector<std::uint32_t> low, whole_mask;         // per output sample
        std::vector<std::uint32_t> low_slots, whole_slots;  // per column, kSlots times (wide)
    };
    std::map<std::uint32_t, Reciprocals> reciprocals_;
};

template <typename LineFn>
bool PlaneKernel::build_row(std::uint32_t y, LineFn&& line, std::uint8_t* out) {
    if (out == nullptr) out = values_.data();
    const Tap t = job_.row_tap(y);
    switch (job_.method) {
        case Method::Copy:
            gather(line(t.first), out);
            return true;
        case Method::Bilinear: {
            auto find = [&](std::uint32_t r) { return cached_row_[0] == r ? 0 : cached_row_[1] == r ? 1 : -1; };
            auto fill = [&](int slot, std::uint32_t r) {
                horizontal(line(r), cached_[slot].data());
                cached_row_[slot] = r;
            };
            int s0 = find(t.first);
            if (s0 < 0) {
                s0 = find(t.next) == 0 ? 1 : 0;
                fill(s0, t.first);
            }
            int s1 = find(t.next);
            if (s1 < 0) {
                s1 = 1 - s0;
                fill(s1, t.next);
            }
            vertical(cached_[s0].data(), cached_[s1].data(), t.weight, out);
            return true;
        }
        case Method::Box: {
            if (t.next <= t.first) return false;
            start_sums(line(t.first));
            for (std::uint32_t r = t.first + 1; r < t.next; ++r) accumulate(line(r));
            box_means(t.next - t.first, out);
            return true;
        }
    }
    return false;
}

}  // namespace m3::imageproc::resize_detail
