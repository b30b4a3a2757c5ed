#pragma once
// Scene tests on the analysis grid: is there a face (skin), is there sky.
#include "imageproc/color/analysis_grid.h"

namespace m3::imageproc::color {

// Skin range of a cell's mean chroma (centred).
inline constexpr int kSkinCrMin = 8, kSkinCrMax = 64;
inline constexpr int kSkinCbMin = -63, kSkinCbMax = -8;

[[nodiscard]] bool detect_skin(const AnalysisGrid& grid);
[[nodiscard]] bool detect_sky(const AnalysisGrid& grid);

}  // namespace m3::imageproc::color
