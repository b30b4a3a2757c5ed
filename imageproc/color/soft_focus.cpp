/*
 * Blurs luma in place over several passes, each working on the result of the one before; chroma
 * bytes are untouched. Within a pass, line buffers slide down the region: the row above is already
 * smoothed, while the current and lower rows still hold their input, so rows must run top to
 * bottom.
 */
#include "imageproc/color/soft_focus.h"

#include <algorithm>
#include <vector>

namespace m3::imageproc::color {

int soft_focus_strength(std::uint32_t width, std::uint32_t reference_width) noexcept {
    // Covers the zero divisor and caps the result at 256; below that it is proportional, so 1200
    // against 2400 gives 128.
    if (reference_width == 0 || reference_width < width) return kFullSoftFocus;
    return static_cast<int>(static_cast<unsigned long long>(width) * kFullSoftFocus / reference_width);
}

void soft_focus_pass(const YccImage& image, const Region& region, int k) {
    // The pad pixel of an odd width's last pair is no part of the picture.
    const int w = std::min(region.width, image.width - region.x0);
    if (region.empty() || w <= 0) return;
    // Y of pixel x sits at byte 2x of its row.
    auto luma = [&](int y) { return image.row(region.y0 + y) + region.x0 * 2; };
    std::vector<int> above(static_cast<std::size_t>(w)), current(static_cast<std::size_t>(w)),
        below(static_cast<std::size_t>(w)), out(static_cast<std::size_t>(w));
    auto load = [&](std::vector<int>& line, int y) {
        const std::uint8_t* p = luma(y);
        for (int x = 0; x < w; ++x) line[static_cast<std::size_t>(x)] = p[2 * x];
    };
    load(current, 0);
    // Row 0 has nothing above it, so it stands in for its own upper neighbour.
    above = current;
    for (int y = 0; y < region.height; ++y) {
        if (y + 1 < region.height)
            load(below, y + 1);
        else
            below = current;
        for (int x = 0; x < w; ++x) {
            const auto l = static_cast<std::size_t>(std::max(x - 1, 0)), c = static_cast<std::size_t>(x),
                       r = static_cast<std::size_t>(std::min(x + 1, w - 1));
            const int v = current[c];
            // k = 256 keeps the neighbour and k = 0 replaces it with v; for v = 100, n = 140, k =
            // 128 the result is 120.
            auto move = [&](int n) { return ((n - v) * k + v * 256) >> 8; };
            const int corners[4] = {move(above[l]), move(above[r]), move(below[l]), move(below[r])};
            const int edges[4] = {move(above[c]), move(current[l]), move(current[r]), move(below[c])};
            const int lo = std::min({corners[0], corners[1], corners[2], corners[3], edges[0], edges[1], edges[2], edges[3]});
            const int hi = std::max({corners[0], corners[1], corners[2], corners[3], edges[0], edges[1], edges[2], edges[3]});
            const int centre = std::clamp(v, lo, hi);
            const int sum_corners = corners[0] + corners[1] + corners[2] + corners[3];
            const int sum_edges = edges[0] + edges[1] + edges[2] + edges[3];
            // Corners weigh 1, edges 2 and the centre 4, 16 in total, hence the shift by 4.
            out[c] = (sum_corners + 2 * sum_edges + 4 * centre) >> 4;
        }
        std::uint8_t* p = luma(y);
        for (int x = 0; x < w; ++x) p[2 * x] = static_cast<std::uint8_t>(std::clamp(out[static_cast<std::size_t>(x)], 0, 255));
        // The next row sees this one smoothed.
        above = out;
        // below was read before its row was written, so it becomes the unsmoothed current row.
        std::swap(current, below);
    }
}

void apply_soft_focus(const YccImage& image, const Region& region, int strength) {
    for (int pass = 0; pass < kSoftFocusPasses; ++pass) soft_focus_pass(image, region, strength);
}

}  // namespace m3::imageproc::color
