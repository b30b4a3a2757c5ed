#pragma once
// Pictures are the picture library's RGB images; the contact sheet's thumbnails are
// box-filtered reductions of them.
#include "rgb_image.h"

namespace colorlab {

using picture::RgbImage;

// Box-filtered reduction to `width` pixels (height in proportion); no change if narrower.
[[nodiscard]] RgbImage shrink_to_width(const RgbImage& image, int width);

}  // namespace colorlab
