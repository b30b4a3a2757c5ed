#pragma once
// One pixel pair through the look-up grid: YCbCr to RGB without clamping, the grid, and
// back with Y from each pixel and the chroma from the first.
#include <cstdint>

#include "imageproc/color/lookup_grid.h"
#include "imageproc/ycc.h"

namespace m3::imageproc::color {

// Writes Y0', Cb', Y1', Cr' for two looked-up pixels.
inline void store_pair(std::uint8_t* out, Rgb p0, Rgb p1) noexcept {
    out[0] = ycc::clamp_sample(ycc::luma(p0.r, p0.g, p0.b));
    out[1] = ycc::clamp_sample(ycc::chroma_blue(p0.r, p0.g, p0.b));
    out[2] = ycc::clamp_sample(ycc::luma(p1.r, p1.g, p1.b));
    out[3] = ycc::clamp_sample(ycc::chroma_red(p0.r, p0.g, p0.b));
}

// The pair's two pixels in RGB, offset by `texture` on every component.
inline void correct_pair(std::uint8_t* pair, const LookupGrid& grid, int texture0 = 0, int texture1 = 0) noexcept {
    const auto d = ycc::chroma_delta(pair[1], pair[3]);
    const int y0 = pair[0] + texture0, y1 = pair[2] + texture1;
    store_pair(pair, grid.lookup(y0 + d.r, y0 + d.g, y0 + d.b), grid.lookup(y1 + d.r, y1 + d.g, y1 + d.b));
}

}  // namespace m3::imageproc::color
