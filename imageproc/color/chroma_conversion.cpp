#include "imageproc/color/chroma_conversion.h"

#include <algorithm>

namespace m3::imageproc::color {

// Second-order polynomial in (Cb', Cr'): the quadratic terms are scaled by 2^18, the
// linear ones by 2^10. With |Cb'|, |Cr'| <= 128 every product stays below 2^23.
Chroma uncalibrated_to_printer(int cb, int cr) noexcept {
    const int b = cb - 128;
    const int r = cr - 128;
    const int new_cb = ((((r * (255 * r + 108 * b) - 117 * b * b) >> 8) + 1090 * b - 113 * r) >> 10) + 128;
    const int new_cr = ((((-26 * b * b - r * (707 * r + 166 * b)) >> 8) + 1467 * r + 64 * b) >> 10) + 128;
    return {std::clamp(new_cb, 0, 255), std::clamp(new_cr, 0, 255)};
}

void convert_uncalibrated_chroma(const YccImage& image) noexcept {
    for (int y = 0; y < image.rows; ++y) {
        std::uint8_t* pair = image.row(y);
        for (int i = 0; i < image.pairs; ++i, pair += 4) {
            const Chroma c = uncalibrated_to_printer(pair[1], pair[3]);
            pair[1] = static_cast<std::uint8_t>(c.cb);
            pair[3] = static_cast<std::uint8_t>(c.cr);
        }
    }
}

}  // namespace m3::imageproc::color
