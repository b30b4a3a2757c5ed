/*
 * Sorts a colour into one of three hue regions and replaces it, wholly or half way, with a value
 * interpolated from a colour table. apply_hue_regions picks the mode from the decisions for the
 * region of the incoming colour, and calls render_hue only when that mode asks for a change.
 */
#include "imageproc/color/hue_regions.h"

#include <algorithm>

#include "imageproc/color/tables/color_tables.h"

namespace m3::imageproc::color {
namespace {

constexpr int kNodes = tables::kHueGridNodes;

struct Axis {
    int i, f;
};
// 16 steps a cell; 255 is the end of the top cell.
Axis axis(int x) { return x >= 255 ? Axis{kNodes - 2, 16} : Axis{x >> 4, x & 15}; }

int node(int r, int g, int b, int ch) {
    return tables::kHueGrid[static_cast<std::size_t>(((r * kNodes + g) * kNodes + b) * 3 + ch)];
}

}  // namespace

HueRegion hue_region_of(Rgb c) noexcept {
    // Green may fall slightly short of red: with r = 100, g = 95 passes (24200 < 24320) and g = 94
    // does not. Greys fail b < g and end up reddish.
    if (242 * c.r < 256 * c.g && c.b < c.g) return HueRegion::kGreenish;
    if (c.r < c.b) return HueRegion::kBluish;
    return HueRegion::kReddish;
}

Rgb render_hue(Rgb c) noexcept {
    const Axis ar = axis(std::clamp(c.r, 0, 255)), ag = axis(std::clamp(c.g, 0, 255)), ab = axis(std::clamp(c.b, 0, 255));
    int out[3];
    for (int ch = 0; ch < 3; ++ch) {
        int sum = 0;
        for (int dr = 0; dr < 2; ++dr)
            for (int dg = 0; dg < 2; ++dg)
                for (int db = 0; db < 2; ++db) {
                    const int w = (dr ? ar.f : 16 - ar.f) * (dg ? ag.f : 16 - ag.f) * (db ? ab.f : 16 - ab.f);
                    if (w) sum += w * node(ar.i + dr, ag.i + dg, ab.i + db, ch);
                }
        // The eight weights add up to 16 x 16 x 16 = 4096, hence the shift by 12; 2048 rounds to
        // nearest.
        out[ch] = (sum + 2048) >> 12;
    }
    return {out[0], out[1], out[2]};
}

Rgb apply_hue_regions(Rgb c, const Decisions& d) noexcept {
    if (c.r < 0 || c.g < 0 || c.b < 0) return c;
    HueMode mode = HueMode::kNone;
    switch (hue_region_of(c)) {
        case HueRegion::kReddish: mode = d.reddish; break;
        case HueRegion::kBluish: mode = d.bluish; break;
        case HueRegion::kGreenish: mode = d.greenish; break;
    }
    if (mode == HueMode::kNone) return c;
    const Rgb rendered = render_hue(c);
    if (mode == HueMode::kFull) return rendered;
    // Any remaining mode takes the midpoint, rounded down.
    return {(c.r + rendered.r) >> 1, (c.g + rendered.g) >> 1, (c.b + rendered.b) >> 1};
}

}  // namespace m3::imageproc::color
