#include "imageproc/color/cell_statistics.h"

#include <algorithm>

#include "imageproc/ycc.h"

namespace m3::imageproc::color {

Rgb ycc_to_rgb(int y, int cb, int cr) noexcept {
    const auto d = ycc::chroma_delta(cb + 128, cr + 128);
    return {std::clamp(y + d.r, 0, 255), std::clamp(y + d.g, 0, 255), std::clamp(y + d.b, 0, 255)};
}

// The black point only moves down from 30 and the white point only up from 180: each
// goes half way from the picture's darkest (brightest) sample toward 0 (255). A picture
// without deep shadows or clean highlights is stretched, but only by half of what a full
// stretch would do, so faces and skies are not washed out and shadows not crushed.
CellSummary summarise_cells(const AnalysisGrid& grid) {
    CellSummary s;
    long long sum_y = 0;
    int sampled = 0, darkest = 255, brightest = 0;
    for (const CellStats& c : grid.cells) {
        s.cell_rgb.push_back(ycc_to_rgb(c.mean_y, c.short_cb, c.short_cr));
        s.bright_rgb.push_back(ycc_to_rgb(c.bright_y, c.bright_cb, c.bright_cr));
        s.dark_rgb.push_back(ycc_to_rgb(c.dark_y, c.dark_cb, c.dark_cr));
        if (!c.sampled) continue;
        darkest = std::min(darkest, c.dark_y);
        brightest = std::max(brightest, c.bright_y);
        sum_y += c.mean_y;
        ++sampled;
    }
    if (sampled > 0) {
        s.mean_y = static_cast<int>(sum_y / sampled);
        s.black_point = std::min(kBlackPointStart, darkest / 2);
        s.white_point = std::max(kWhitePointStart, (brightest + 256) / 2);
    }
    return s;
}

}  // namespace m3::imageproc::color
