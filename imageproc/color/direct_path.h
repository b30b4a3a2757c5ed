#pragma once
// The direct path, for pictures with no automatic correction and no effect: white-balance
// gains, brightness, colour balance, saturation and contrast straight on every pixel.
#include "imageproc/color/color_types.h"
#include "imageproc/color/white_balance.h"

namespace m3::imageproc::color {

// Whether the settings ask the direct path for any change at all.
[[nodiscard]] bool direct_path_changes(const Settings& s) noexcept;

// One pixel (Y with its pair's centred chroma deltas already added) through the steps.
[[nodiscard]] Rgb direct_correct(Rgb c, const Settings& s, const WhiteGains& gains, int pivot) noexcept;

void apply_direct_path(const YccImage& image, const Region& region, const Settings& s, const WhiteGains& gains,
                       int pivot);

}  // namespace m3::imageproc::color
