/*
 * Smooths luma in place, one row after another, while chroma is only read to decide how hard to
 * smooth. Each sample is first clamped to its neighbours and then blended with four of them by a
 * weight that falls as the local chroma range grows. Copies of three rows keep the input
 * unfiltered although the image is overwritten.
 */
#include "imageproc/color/noise_reduction.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace m3::imageproc::color {

int noise_weight(int a) noexcept {
    if (a <= 3) return 8;
    if (a <= 12) return 12 - a;
    return 0;
}

void apply_noise_reduction(const YccImage& image, const Region& region, bool strong) {
    if (region.empty()) return;
    const int n = strong ? 2 : 1;
    const std::size_t row_bytes = static_cast<std::size_t>(image.pairs) * 4;
    // Originals of the rows above, at and below the one being written.
    std::vector<std::uint8_t> up(row_bytes), mid(row_bytes), down(row_bytes);
    const int first = std::max(region.y0, 1), last = std::min(region.y0 + region.height, image.rows - 1);
    const int x_first = std::max(region.x0, 1), x_last = std::min(region.x0 + region.width, image.width - 1);
    if (first >= last || x_first >= x_last) return;
    std::memcpy(up.data(), image.row(first - 1), row_bytes);
    std::memcpy(mid.data(), image.row(first), row_bytes);
    for (int y = first; y < last; ++y) {
        std::memcpy(down.data(), image.row(y + 1), row_bytes);
        std::uint8_t* out = image.row(y);
        const std::uint8_t* rows[3] = {up.data(), mid.data(), down.data()};
        for (int x = x_first; x < x_last; ++x) {
            auto luma = [&](int r, int dx) { return int{rows[r][2 * (x + dx)]}; };
            int lo = 255, hi = 0, cb_lo = 255, cb_hi = 0, cr_lo = 255, cr_hi = 0;
            for (int r = 0; r < 3; ++r)
                for (int dx = -1; dx <= 1; ++dx) {
                    // Two pixels share a chroma pair: for x = 5, columns 4, 5 and 6 read pairs 2,
                    // 2 and 3.
                    const std::uint8_t* pair = rows[r] + ((x + dx) >> 1) * 4;
                    cb_lo = std::min<int>(cb_lo, pair[1]), cb_hi = std::max<int>(cb_hi, pair[1]);
                    cr_lo = std::min<int>(cr_lo, pair[3]), cr_hi = std::max<int>(cr_hi, pair[3]);
                    if (r == 1 && dx == 0) continue;
                    lo = std::min(lo, luma(r, dx)), hi = std::max(hi, luma(r, dx));
                }
            const int v = std::clamp(luma(1, 0), lo, hi);
            const int wn = noise_weight(std::max(cb_hi - cb_lo, cr_hi - cr_lo)) * n;
            const int cross = luma(0, 0) + luma(1, -1) + luma(1, 1) + luma(2, 0);
            // The weights add up to 128, so a flat area is unchanged: a chroma range of 6 in
            // strong mode gives wn = 12, hence 80 for the sample and 12 for each neighbour.
            out[2 * x] = static_cast<std::uint8_t>(((128 - 4 * wn) * v + wn * cross) >> 7);
        }
        // The old top buffer ends up in down, where it is overwritten next.
        std::swap(up, mid);
        std::swap(mid, down);
    }
}

}  // namespace m3::imageproc::color
