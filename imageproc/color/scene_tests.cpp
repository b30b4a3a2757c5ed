#include "imageproc/color/scene_tests.h"

#include <cstdlib>

namespace m3::imageproc::color {
namespace {

constexpr int kMinSkinCells = 3;
// Faces are neither in deep shadow nor burnt out, and their hue stays between the
// orange and the pink side: Cr' between half and four times |Cb'|.
constexpr int kSkinMinY = 64, kSkinMaxY = 235;
constexpr int kSkyMinY = 65;

bool in_skin_range(const CellStats& c) {
    return c.sampled && c.mean_cr >= kSkinCrMin && c.mean_cr <= kSkinCrMax && c.mean_cb >= kSkinCbMin &&
           c.mean_cb <= kSkinCbMax;
}

}  // namespace

bool detect_skin(const AnalysisGrid& grid) {
    long long n = 0, sum_cb = 0, sum_cr = 0, sum_cbcr = 0, sum_col = 0, sum_y = 0;
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
            const CellStats& cell = grid.at(c, r);
            if (!in_skin_range(cell)) continue;
            ++n;
            sum_cb += cell.mean_cb;
            sum_cr += cell.mean_cr;
            sum_cbcr += static_cast<long long>(cell.mean_cb) * cell.mean_cr;
            sum_col += c;
            sum_y += cell.mean_y;
        }
    }
    if (n < kMinSkinCells) return false;
    // Negative covariance: the candidates go redder as they go less blue, the way skin
    // varies with light, rather than one flat orange surface.
    const long long covariance = n * sum_cbcr - sum_cb * sum_cr;
    if (covariance >= 0) return false;
    // A face at the very edge of the picture is more likely a wall or a piece of wood.
    const long long mean_col_x2 = 2 * sum_col / n;  // in half cells
    if (mean_col_x2 < 2 * 2 || mean_col_x2 > 2 * (grid.columns - 1 - 2)) return false;
    const long long mean_y = sum_y / n;
    const long long mean_cb = std::llabs(sum_cb / n), mean_cr = sum_cr / n;
    if (mean_y < kSkinMinY || mean_y > kSkinMaxY) return false;
    return 2 * mean_cr >= mean_cb && mean_cr <= 4 * mean_cb;
}

// Folds the grid into 4 x 3 coarse areas (3 x 4 for a tall picture) and asks whether one
// is blue and bright enough for sky: B above R and above G in the printer's conversion.
bool detect_sky(const AnalysisGrid& grid) {
    const bool wide = grid.columns > grid.rows;
    const int area_cols = wide ? 4 : 3, area_rows = wide ? 3 : 4;
    long long sum_y[4][4] = {}, sum_cb[4][4] = {}, sum_cr[4][4] = {}, n[4][4] = {};
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
            const CellStats& cell = grid.at(c, r);
            if (!cell.sampled) continue;
            const int ac = c * area_cols / grid.columns, ar = r * area_rows / grid.rows;
            sum_y[ar][ac] += cell.mean_y;
            sum_cb[ar][ac] += cell.mean_cb;
            sum_cr[ar][ac] += cell.mean_cr;
            ++n[ar][ac];
        }
    }
    for (int ar = 0; ar < area_rows; ++ar) {
        for (int ac = 0; ac < area_cols; ++ac) {
            if (n[ar][ac] == 0) continue;
            // The lower middle of a wide picture is ground or water, not sky.
            if (wide && ar == area_rows - 1 && (ac == 1 || ac == 2)) continue;
            const long long y = sum_y[ar][ac] / n[ar][ac];
            const long long cb = sum_cb[ar][ac] / n[ar][ac];
            const long long cr = sum_cr[ar][ac] / n[ar][ac];
            if (359 * cr < 454 * cb && -88 * cb - 183 * cr < 454 * cb && y > kSkyMinY) return true;
        }
    }
    return false;
}

}  // namespace m3::imageproc::color
