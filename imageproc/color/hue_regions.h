#pragma once
// The hue-region rendering: a 17 x 17 x 17 colour grid applied to the reddish, bluish and
// greenish points of the look-up grid, each region by its own mode.
#include "imageproc/color/color_steps.h"
#include "imageproc/color/decisions.h"

namespace m3::imageproc::color {

enum class HueRegion { kReddish, kBluish, kGreenish };

[[nodiscard]] HueRegion hue_region_of(Rgb c) noexcept;

// The colour grid's value at c (0..255 each), trilinear, rounded.
[[nodiscard]] Rgb render_hue(Rgb c) noexcept;

// Applies the region's mode to one grid point; points with a negative component pass.
[[nodiscard]] Rgb apply_hue_regions(Rgb c, const Decisions& d) noexcept;

}  // namespace m3::imageproc::color
