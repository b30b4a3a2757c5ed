/*
 * Warps a region in place and colour-corrects it in the same pass. apply_distortion walks rows and
 * pixel pairs, lens_source turns each output position into the position to read, and the colours
 * found there go through the look-up grid before being stored. The mapping and the walk belong
 * together: changing the direction in which sources move means changing the loop order too.
 */
#include "imageproc/color/distortion.h"

#include <algorithm>
#include <cstdlib>

#include "imageproc/color/pair_correction.h"

namespace m3::imageproc::color {
namespace {

// Column (or row) offset from the lens edge S for position p, lens centre c, half width s.
// 64-bit throughout: the squares of a wide region's distances do not fit in 32 bits.
long long magnify_offset(long long p, long long c, long long s) {
    // With s = 100 and p = c - 50, l is 25 and the offset is (200 - 50 - 25) / 2 = 62, so the
    // source lies 38 from the centre instead of 50.
    const long long l = (p - c) * (p - c) / s;
    if (p < c) return (2 * s + p - l - c) / 2;
    return 2 * s - (2 * s + c - l - p) / 2;
}

long long shrink_offset(long long p, long long c, long long edge, long long s) {
    // The same point, 50 from the edge, gives (25 + 100 - 50) / 2 = 37 here: the source moves
    // outward, to 63 from the centre.
    if (p < c) return ((p - edge) * (p - edge) / s + s + p - c) / 2;
    const long long f = p - 2 * s - edge;
    return 2 * s - (f * f / s + s + c - p) / 2;
}

long long lens_offset(int effect, int p, int c, int edge, int s) {
    return effect == kEffectMagnify ? magnify_offset(p, c, s) : shrink_offset(p, c, edge, s);
}

}  // namespace

// The centre is even so that no pair straddles the two halves; the radius is at least 1 because
// lens_source divides by it.
LensGeometry::LensGeometry(int region_width, int region_height) noexcept
    : width(region_width),
      height(region_height),
      cx((region_width >> 1) & ~1),
      cy((region_height >> 1) & ~1),
      radius(std::max(std::max(region_width, region_height) >> 1, 1)) {}

Position lens_source(const LensGeometry& lens, int effect, int x, int y) noexcept {
    Position src{x, y};
    const int r = lens.radius, cx = lens.cx, cy = lens.cy;
    const bool in_lens = std::abs(y - cy) <= r && std::abs(x - cx) <= r;
    if (!in_lens) return src;
    const long long dy = y - cy, dx = x - cx;
    // The lens outline is a parabola: in a 640 x 480 region, a row 160 from the centre gives a =
    // 25600 / 320 + 320 - 320 = 80, so columns 80 to 560 are bent.
    const int a = static_cast<int>(std::clamp<long long>(dy * dy / r + cx - r, 0, 2 * cx));
    const int h = cx - a;
    // A zero half width must stop here, since the offset formulas divide by it.
    if (h > 0 && a <= x && x <= 2 * cx - a) {
        const long long u = lens_offset(effect, x, cx, a, h);
        if (u >= 0) src.x = static_cast<int>(std::clamp<long long>(a + u, 0, 2 * cx - 1));
    }
    const int b = static_cast<int>(std::clamp<long long>(dx * dx / r + cy - r, 0, 2 * cy));
    const int k = cy - b;
    if (k > 0 && b <= y && y <= 2 * cy - b) {
        const long long u = lens_offset(effect, y, cy, b, k);
        if (u >= 0) src.y = static_cast<int>(std::clamp<long long>(b + u, 0, 2 * cy - 1));
    }
    return src;
}

void apply_distortion(const YccImage& image, const Region& region, const LookupGrid& grid, int effect) {
    if (region.empty()) return;
    const LensGeometry lens(region.width, region.height);
    auto at = [&](Position p) { return image.row(region.y0 + p.y) + (region.x0 + p.x) * 2; };
    auto rebuild_pair = [&](int x, int y) {
        const Position s0 = lens_source(lens, effect, x, y);
        const Position s1 = lens_source(lens, effect, x + 1, y);
        const std::uint8_t* src0 = at(s0);
        // Both output pixels share the chroma of the first one's source pair; only Y is fetched
        // separately for each.
        const std::uint8_t* pair0 = at({s0.x & ~1, s0.y});
        const int y0 = src0[0];
        const int y1 = at(s1)[0];
        const auto d = ycc::chroma_delta(pair0[1], pair0[3]);
        store_pair(at({x, y}), grid.lookup(y0 + d.r, y0 + d.g, y0 + d.b), grid.lookup(y1 + d.r, y1 + d.g, y1 + d.b));
    };
    auto do_row = [&](int y) {
        // Magnifying reads from nearer the centre, so the walk closes in from the outer edges;
        // shrinking reads from farther out, so it starts at the centre.
        if (effect == kEffectMagnify) {
            for (int x = 0; x <= lens.cx - 2; x += 2) rebuild_pair(x, y);
            for (int x = lens.width - 2; x >= lens.cx; x -= 2) rebuild_pair(x, y);
        } else {
            for (int x = lens.cx - 2; x >= 0; x -= 2) rebuild_pair(x, y);
            for (int x = lens.cx; x <= lens.width - 2; x += 2) rebuild_pair(x, y);
        }
    };
    if (effect == kEffectMagnify) {
        for (int y = 0; y < lens.cy; ++y) do_row(y);
        for (int y = lens.height - 1; y >= lens.cy; --y) do_row(y);
    } else {
        for (int y = lens.cy - 1; y >= 0; --y) do_row(y);
        for (int y = lens.cy; y < lens.height; ++y) do_row(y);
    }
}

}  // namespace m3::imageproc::color
