#pragma once
// The horizontal interpolation of a source line, eight output pixels at a time with
// AVX2 where the processor has it. A pixel's two source pixels are neighbours (C <= 4
// samples each) and are read as one 8-byte word, so a column is taken only where its
// neighbour is not clamped and 8 bytes from its first sample lie inside the line; the
// caller finishes the rest with the plain loop.
//
// The weights stay exact 16.16 values. a + ((d x w) >> 16) with d = b - a and w < 65536
// is computed in 16-bit lanes: with w' = w - 65536 where w >= 32768 (w as a signed
// 16-bit number), d x w = d x w' + 65536 d, so (d x w) >> 16 = high16(d x w') + d there.
#include <cstddef>
#include <cstdint>

namespace m3::imageproc::resize_detail {

inline constexpr std::size_t kWidePixels = 8;     // output pixels a wide step
inline constexpr std::size_t kWideSlack = 32;     // bytes a wide store may write past its pixels
inline constexpr std::uint32_t kWordBytes = 8;    // bytes read at each output pixel
inline constexpr std::uint32_t kSlots = 4;        // 16-bit lanes a pixel takes, C of them used

[[nodiscard]] bool wide_kernels_available() noexcept;

// A column's weight as the wide kernel's 16-bit lanes hold it (w - 65536 from 32768 on).
[[nodiscard]] constexpr std::int16_t weight_lane(std::uint32_t weight) noexcept {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(weight));
}

// Interpolates columns [0, columns) (a multiple of kWidePixels) of C samples a pixel:
// out[x C + k] = a + (((b - a) x w) >> 16) with a = line[first[x] + k], b = a's neighbour
// line[first[x] + C + k] and w the weight of column x, repeated kSlots times in
// `weight_lanes` (weight_lane(w)). Writes up to kWideSlack bytes past the last pixel.
void interpolate_line_wide(std::uint32_t channels, const std::uint8_t* line, const std::int32_t* first,
                           const std::int16_t* weight_lanes, std::size_t columns, std::uint8_t* out);

// Box means of columns [0, columns) (a multiple of kWidePixels) of C samples a pixel:
// out[x C + k] = mean_by_factor(sum of sums[first[x] + j C + k] for j < span[x], m) with
// m = whole x 2^32 + low. span, low and whole_mask (0 or all ones) are given kSlots
// times a column; whole_slots may be null where no count is one (whole is then 0). Reads kSlots words at every first[x] + j C for j < max_span (the caller
// keeps that inside `sums`); writes up to kWideSlack bytes past the last pixel.
inline constexpr std::uint32_t kMaxWideSpan = 4;
void box_means_wide(std::uint32_t channels, const std::uint32_t* sums, const std::int32_t* first,
                    const std::uint32_t* span_slots, const std::uint32_t* low_slots, const std::uint32_t* whole_slots,
                    std::uint32_t max_span, std::size_t columns, std::uint8_t* out);
// The same from 16-bit column sums.
void box_means_wide(std::uint32_t channels, const std::uint16_t* sums, const std::int32_t* first,
                    const std::uint32_t* span_slots, const std::uint32_t* low_slots, const std::uint32_t* whole_slots,
                    std::uint32_t max_span, std::size_t columns, std::uint8_t* out);

}  // namespace m3::imageproc::resize_detail
