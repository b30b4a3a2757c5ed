#pragma once
// Noise reduction on the luminance of the region: each sample is limited to the range of
// its eight neighbours and, where the chroma around it is quiet, blended with its four
// direct neighbours. Samples on the border of the block's rows and of the image's columns
// stay as they are; flat areas stay flat.
#include "imageproc/color/color_types.h"

namespace m3::imageproc::color {

// Blend weight 0..8 for a chroma activity a (the larger range of the nine Cb and Cr).
[[nodiscard]] int noise_weight(int activity) noexcept;

void apply_noise_reduction(const YccImage& image, const Region& region, bool strong);

}  // namespace m3::imageproc::color
