#pragma once
// Decoded samples to sRGB: through the embedded ICC profile when it is one for the
// samples' colour space, otherwise RGB as it is and CMYK by the plain ink formula.
#include "raw_picture.h"
#include "rgb_image.h"

namespace picture {

// Takes the samples out of `raw`.
[[nodiscard]] RgbImage to_srgb(RawPicture& raw);

}  // namespace picture
