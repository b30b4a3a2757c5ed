#pragma once
// DoConvertBand: dithers a band of B, G, R pixels into the page's four ink planes and
// hands each plane's rows to the codec.
#include <cstdint>

#include "bandconv/band_state.h"

namespace bandconv {

// Rows of a stripe, and of the blank runs that open a plane started late.
inline constexpr std::int64_t kStripeRows = 9999;
inline constexpr std::int64_t kBlankChunkRows = 320;

bool convert_band(BandProc& state, std::int64_t stride, std::int32_t width, std::int32_t height,
                  std::int64_t x0, std::int64_t y0, const std::uint8_t* pixels);

// The inks of one pixel as C | M << 8 | Y << 16 | K << 24.
std::uint32_t pixel_inks(const BandProc& state, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2);

}  // namespace bandconv
