#include "imageproc/color/lookup_grid.h"

#include <algorithm>

#include "imageproc/color/hue_regions.h"

namespace m3::imageproc::color {
namespace {

// Y16, Cb16, Cr16 are the printer's forward conversion scaled by 16 (shift 6 instead of 10).
constexpr int kY16Max = 4095;
constexpr int kSaturationPlain = 256, kSaturationAuto = 282, kSaturationBoost = 320;
// The bias turns over at this Y16 (about 204 in 8 bits).
constexpr int kBiasKnee = 3264;
constexpr int kSoftBrightness = 40, kSoftSaturation = 20, kWatercolourSaturation = 50;

int saturation_gain(const GridInputs& in) {
    if (in.settings.vivid_tone == 0) return kSaturationPlain;
    return in.decisions.saturation_boost ? kSaturationBoost : kSaturationAuto;
}

}  // namespace

Rgb LookupGrid::correct_point(Rgb c, const GridInputs& in) noexcept {
    const Settings& s = in.settings;
    // 1. Tone curve.
    if (s.vivid_tone != 0) {
        auto tone = [&](int x) { return x > 0 ? int{in.tone_curve[static_cast<std::size_t>(std::min(x, 255))]} : x; };
        c = {tone(c.r), tone(c.g), tone(c.b)};
    }
    // 2. To luminance and chroma, 16ths of a level.
    const int y16 = std::min((601 * c.g + 306 * c.r + 117 * c.b) >> 6, kY16Max);
    const int cb16 = (512 * c.b - 339 * c.g - 173 * c.r) >> 6;
    const int cr16 = (512 * c.r - 429 * c.g - 83 * c.b) >> 6;
    // 3. Saturation.
    const int k = saturation_gain(in);
    int m = (k * cb16) >> 8;
    int o = (k * cr16) >> 8;
    // 4. Tints.
    switch (s.effect) {
        case 1: m = -16, o = 80; break;
        case 2: m = 80, o = -16; break;
        case 3: m = -192, o = 192; break;
        case 4: o += 80; break;
        case 5: m += 80; break;
        default: break;
    }
    // 5. Luminance-dependent colour bias: a touch of blue in the mid tones, fading out
    // toward white.
    o += y16 < kBiasKnee ? (-17 * y16) >> 12 : (68 * y16 - 277440) >> 12;
    m += y16 >= kBiasKnee ? (1656480 - 406 * y16) >> 12 : (102 * y16) >> 12;
    // 6. Back to channel offsets; near white the chroma is scaled down so the largest
    // channel does not pass 4095.
    const int dg = -((183 * o + 88 * m) >> 8);
    const int dr = (359 * o) >> 8;
    const int db = (454 * m) >> 8;
    const int half = std::max({dr, dg, db}) >> 1;
    const int a = y16 + half >= 4096 ? ((kY16Max - y16) << 12) / half : 4096;
    // 7. White balance, back to 8 bits.
    Rgb x{(in.gains.r * (y16 + ((dr * a) >> 12)) + 512) >> 14, (in.gains.g * (y16 + ((dg * a) >> 12)) + 512) >> 14,
          (in.gains.b * (y16 + ((db * a) >> 12)) + 512) >> 14};
    // 8. Brightness.
    x = brighten(x, s.brightness);
    // 9. The user's colour adjustments, or the effect's own.
    if (s.effect == kEffectNone) {
        x = {x.r + s.red, x.g + s.green, x.b + s.blue};
        if (s.saturation != 0) x = saturate(x, s.saturation / 2);
        if (s.contrast != 0) x = contrast(x, s.contrast / 2, in.pivot);
    } else if (s.effect == kEffectSoftBright) {
        x = saturate(brighten(x, kSoftBrightness), kSoftSaturation);
    } else if (s.effect == kEffectWatercolour) {
        x = saturate(x, kWatercolourSaturation);
    }
    // 10. Clamp to the grid's range.
    x = {std::clamp(x.r, kGridMin, kGridMax), std::clamp(x.g, kGridMin, kGridMax), std::clamp(x.b, kGridMin, kGridMax)};
    // 11. Hue regions.
    return apply_hue_regions(x, in.decisions);
}

void LookupGrid::build(const GridInputs& in) noexcept {
    for (int ir = 0; ir < kGridLevels; ++ir)
        for (int ig = 0; ig < kGridLevels; ++ig)
            for (int ib = 0; ib < kGridLevels; ++ib) {
                const Rgb v = correct_point({grid_level(ir), grid_level(ig), grid_level(ib)}, in);
                nodes_[static_cast<std::size_t>((ir * kGridLevels + ig) * kGridLevels + ib)] = Lanes{v.r, v.g, v.b, 0};
            }
    pairs_fit_ = true;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        // The last node along B has no neighbour; its weight there is always 0.
        const bool last_b = i % kGridLevels == kGridLevels - 1;
        const Lanes a = nodes_[i], b = last_b ? Lanes{0, 0, 0, 0} : nodes_[i + 1];
        for (int k = 0; k < 3; ++k) {
            pairs_fit_ = pairs_fit_ && a[k] >= INT16_MIN && a[k] <= INT16_MAX;
            b_pairs_[i][2 * k] = static_cast<std::int16_t>(a[k]);
            b_pairs_[i][2 * k + 1] = static_cast<std::int16_t>(b[k]);
        }
        b_pairs_[i][6] = b_pairs_[i][7] = 0;
    }
}

}  // namespace m3::imageproc::color
