#pragma once
// Automatic white balance: gains for R, G and B (1024 = 1.0) from the analysis grid.
#include "imageproc/color/analysis_grid.h"
#include "imageproc/color/cell_statistics.h"

namespace m3::imageproc::color {

inline constexpr int kUnityGain = 1024;

struct WhiteGains {
    int r = kUnityGain, g = kUnityGain, b = kUnityGain;
    friend bool operator==(const WhiteGains&, const WhiteGains&) = default;
};

// Gains that turn the estimated white (R, G, B) grey, with strength s (1024 = full), then
// pulled toward 1.0 so none leaves roughly 0.9..1.1 by much.
[[nodiscard]] WhiteGains gains_for_white(Rgb white, int strength) noexcept;

[[nodiscard]] WhiteGains estimate_white_balance(const AnalysisGrid& grid, const CellSummary& summary);

}  // namespace m3::imageproc::color
