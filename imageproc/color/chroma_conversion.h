#pragma once
// Photos tagged with an uncalibrated colour space carry a wider chroma; this maps their
// Cb and Cr into the printer's space before anything else looks at them.
#include "imageproc/color/color_types.h"

namespace m3::imageproc::color {

// Converts the chroma of every pair of every row of the block (not only the region).
void convert_uncalibrated_chroma(const YccImage& image) noexcept;

// The conversion of one pair's chroma, centred values in, bytes out.
struct Chroma {
    int cb, cr;
};
[[nodiscard]] Chroma uncalibrated_to_printer(int cb, int cr) noexcept;

}  // namespace m3::imageproc::color
