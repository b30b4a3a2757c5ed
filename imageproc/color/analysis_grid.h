#pragma once
// The picture analysis: a coarse grid of cells (13 x 10 for a wide picture, 10 x 13 for a
// tall one), each summarised from at most 8 x 8 samples.
#include <array>
#include <vector>

#include "imageproc/color/color_types.h"

namespace m3::imageproc::color {

enum class CellClass { kNormal, kDark, kBright };

struct CellStats {
    bool sampled = false;
    int mean_y = 128;
    // Mean chroma (centred) with every vector longer than sqrt(77) shortened first, so a
    // few vivid samples do not dominate the cell's cast.
    int short_cb = 0;
    int short_cr = 0;
    // Plain mean chroma (centred), for the scene tests.
    int mean_cb = 0;
    int mean_cr = 0;
    // Darkest and brightest sample, with their chroma (centred).
    int dark_y = 128, dark_cb = 0, dark_cr = 0;
    int bright_y = 128, bright_cb = 0, bright_cr = 0;
    CellClass cell_class = CellClass::kNormal;
};

struct AnalysisGrid {
    int columns = 0;
    int rows = 0;
    std::vector<CellStats> cells;  // row-major

    [[nodiscard]] const CellStats& at(int column, int row) const noexcept {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
};

// Luminance classes of a sample.
inline constexpr int kDarkBelow = 48;
inline constexpr int kBrightAbove = 160;
// Chroma vectors at least this long (squared) are shortened before averaging.
inline constexpr int kLongChroma = 77;

[[nodiscard]] AnalysisGrid analyse_grid(const YccImage& image);

}  // namespace m3::imageproc::color
