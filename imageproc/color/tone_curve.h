#pragma once
// The tone curve of the automatic correction: a stretch from the black point to the white
// point, smoothed, with an S-shaped lift of the mid tones.
#include <array>
#include <cstdint>

namespace m3::imageproc::color {

using ToneCurve = std::array<std::uint8_t, 256>;

// strength: 0 none, 1 normal, 2 strong S-shape. black < white, both 0..255.
[[nodiscard]] ToneCurve build_tone_curve(int black, int white, int strength);

}  // namespace m3::imageproc::color
