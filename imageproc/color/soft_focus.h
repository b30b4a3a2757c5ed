#pragma once
// Soft focus on the luminance of the region: each pass pulls the eight neighbours toward
// the sample by the strength, limits the sample to their range and applies a 3 x 3
// binomial blur. Flat areas stay exactly flat.
#include "imageproc/color/color_types.h"

namespace m3::imageproc::color {

inline constexpr int kSoftFocusPasses = 4;
inline constexpr int kFullSoftFocus = 256;

// The strength for a picture of `width` pixels printed against `reference_width`.
[[nodiscard]] int soft_focus_strength(std::uint32_t width, std::uint32_t reference_width) noexcept;

// One pass; samples outside the region repeat the region's nearest sample.
void soft_focus_pass(const YccImage& image, const Region& region, int strength);

void apply_soft_focus(const YccImage& image, const Region& region, int strength);

}  // namespace m3::imageproc::color
