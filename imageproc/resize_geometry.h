#pragma once
// Positions of the size conversion in 16.16 fixed point: a source coordinate is
// step x output coordinate, its integer part the first source sample and its fraction
// the weight of the next one. Sizes stay below 65536, so every product fits 32 bits.
#include <cstdint>
#include <vector>

#include "common/resize_records.h"
#include "imageproc/operations.h"

namespace m3::imageproc::resize_detail {

inline constexpr int kFractionBits = 16;
inline constexpr std::uint32_t kOne = 1u << kFractionBits;
inline constexpr std::uint32_t kFractionMask = kOne - 1;
inline constexpr std::uint32_t kMaxSize = 0xFFFF;  // the largest width or height the 16.16 positions hold

enum class Method { Copy, Bilinear, Box };

// Box means by multiplication: (sum x m) >> 32 with m = 2^32 / n + 1 equals sum / n for
// every sum up to 255 n as long as n stays below 4096 (the error, below 255 n / 2^32,
// stays below 1 / n). Larger counts divide.
inline constexpr std::uint32_t kMaxReciprocalCount = 4095;
[[nodiscard]] constexpr std::uint64_t mean_factor(std::uint64_t count) noexcept { return (std::uint64_t{1} << 32) / count + 1; }
[[nodiscard]] constexpr std::uint64_t mean_by_factor(std::uint64_t sum, std::uint64_t factor) noexcept {
    return (sum * factor) >> 32;
}

// Bytes a pixel as the planning counts them; 0 for a format the resizer does not take.
[[nodiscard]] std::uint32_t planned_bytes_per_pixel(std::uint8_t format) noexcept;

[[nodiscard]] Method choose_method(std::uint32_t sw, std::uint32_t sh, std::uint32_t tw, std::uint32_t th) noexcept;

// Step from one output sample to the next, in source samples.
[[nodiscard]] constexpr std::uint32_t step(std::uint32_t source_size, std::uint32_t target_size) noexcept {
    return (source_size << kFractionBits) / target_size;
}

// Where one output sample reads: bilinear uses first/next/weight, box the range
// [first, next) (empty when next <= first), copy only first.
struct Tap {
    std::uint32_t first;
    std::uint32_t next;
    std::uint32_t weight;
};

// Taps of output positions start .. start + count - 1 along one axis of `size` samples.
// For the box, `limit` is the exclusive bound the range may reach (besides size - 1).
[[nodiscard]] std::vector<Tap> taps(Method m, std::uint32_t step, std::uint32_t start, std::uint32_t count,
                                    std::uint32_t size);

// The same for the chroma of YCbCr 4:2:2 pairs: output pair m samples pixel column
// 2m + start; the chroma is read in pair units (half the pixel position).
[[nodiscard]] std::vector<Tap> chroma_taps(Method m, std::uint32_t step, std::uint32_t start, std::uint32_t pairs,
                                           std::uint32_t source_pairs);

// One validated ConvSize call: sizes, steps, the block's rows and the rows to produce.
struct Job {
    std::uint32_t sw, sh, tw, th;
    std::uint32_t sx, sy;
    Method method;
    std::uint32_t first_row, end_row;  // source rows [first_row, end_row) are in the block
    std::uint32_t y0, y1;              // output rows [y0, y1) are produced
    std::uint32_t start_x, span_x;
    bool backward_rows;                // the output grows vertically: last row first

    // Source rows of output row y (bilinear: first/next/weight; box: [first, next)).
    [[nodiscard]] Tap row_tap(std::uint32_t y) const noexcept;
};

// Checks the records and fills a Job; IMGPROC_OK or the error code.
[[nodiscard]] ResultCode make_job(const ResizeSource& s, const ResizeTarget& t, Job& job);

}  // namespace m3::imageproc::resize_detail
