#pragma once
// What the later steps read from the analysis grid: the black and white points of the
// tone curve, the mean luminance (the contrast pivot) and each cell's colour in RGB.
#include <vector>

#include "imageproc/color/analysis_grid.h"
#include "imageproc/color/color_steps.h"

namespace m3::imageproc::color {

inline constexpr int kBlackPointStart = 30;
inline constexpr int kWhitePointStart = 180;
inline constexpr int kNeutralPivot = 128;

struct CellSummary {
    int black_point = kBlackPointStart;
    int white_point = kWhitePointStart;
    int mean_y = kNeutralPivot;
    // Per cell: the mean colour (from the shortened chroma), and the colours of its
    // brightest and darkest samples.
    std::vector<Rgb> cell_rgb;
    std::vector<Rgb> bright_rgb;
    std::vector<Rgb> dark_rgb;
};

[[nodiscard]] CellSummary summarise_cells(const AnalysisGrid& grid);

// Y and centred chroma to RGB with the printer's backward conversion, clamped.
[[nodiscard]] Rgb ycc_to_rgb(int y, int cb, int cr) noexcept;

}  // namespace m3::imageproc::color
