/*
 * Corrects pixels straight from the settings, without the look-up grid. The per-channel work is
 * done once into tables covering every possible luminance plus chroma delta, and each pixel then
 * needs three look-ups, followed by saturation and contrast when the channels must be mixed.
 * direct_correct performs the same steps on a single colour, so a change to the order or
 * arithmetic in one must be made in the other.
 */
#include "imageproc/color/direct_path.h"

#include <array>

#include "imageproc/color/color_steps.h"
#include "imageproc/color/pair_correction.h"

namespace m3::imageproc::color {
namespace {

// Y + a chroma delta lies in -227..480; the channel tables cover -256..511.
constexpr int kTableOffset = 256;
constexpr int kTableSize = 768;

// Gains are fixed point with 1024 as 1.0, and adding 512 rounds to nearest: gain 1536 on 3 gives
// 5120 >> 10 = 5.
int apply_gain(int gain, int v) { return (gain * v + 512) >> 10; }

// The per-channel steps folded into one table per channel. Saturation mixes the channels,
// so with a saturation setting the tables stop before it and contrast runs after it.
struct ChannelTables {
    std::array<std::array<int, kTableSize>, 3> before{};
    bool mixes_channels = false;  // a saturation setting

    ChannelTables(const Settings& s, const WhiteGains& g, int pivot) {
        mixes_channels = s.saturation != 0;
        const int gains[3] = {g.r, g.g, g.b};
        const int offsets[3] = {s.red, s.green, s.blue};
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < kTableSize; ++i) {
                // Entries are not clamped, so values outside 0..255 carry on into saturation and
                // contrast.
                int x = brighten(apply_gain(gains[ch], i - kTableOffset), s.brightness) + offsets[ch];
                // Halving truncates toward zero, so a setting of 1 or -1 has no effect.
                if (!mixes_channels && s.contrast != 0) x = contrast(x, s.contrast / 2, pivot);
                before[static_cast<std::size_t>(ch)][static_cast<std::size_t>(i)] = x;
            }
    }

    // The indices are not checked: y must be a byte and d must come from byte chroma to stay
    // inside the tables.
    [[nodiscard]] Rgb apply(int y, const ycc::ChromaDelta& d, const Settings& s, int pivot) const {
        Rgb c{before[0][static_cast<std::size_t>(y + d.r + kTableOffset)],
              before[1][static_cast<std::size_t>(y + d.g + kTableOffset)],
              before[2][static_cast<std::size_t>(y + d.b + kTableOffset)]};
        if (mixes_channels) {
            c = saturate(c, s.saturation / 2);
            if (s.contrast != 0) c = contrast(c, s.contrast / 2, pivot);
        }
        return c;
    }
};

}  // namespace

// Any non-zero white setting counts, since the gains may then differ from neutral. Effect, edge
// and noise have no part in this path.
bool direct_path_changes(const Settings& s) noexcept {
    return s.white != 0 || s.brightness != 0 || s.saturation != 0 || s.contrast != 0 || s.red != 0 || s.green != 0 ||
           s.blue != 0;
}

Rgb direct_correct(Rgb c, const Settings& s, const WhiteGains& g, int pivot) noexcept {
    Rgb x{apply_gain(g.r, c.r), apply_gain(g.g, c.g), apply_gain(g.b, c.b)};
    x = brighten(x, s.brightness);
    x = {x.r + s.red, x.g + s.green, x.b + s.blue};
    if (s.saturation != 0) x = saturate(x, s.saturation / 2);
    if (s.contrast != 0) x = contrast(x, s.contrast / 2, pivot);
    return x;
}

void apply_direct_path(const YccImage& image, const Region& region, const Settings& s, const WhiteGains& gains,
                       int pivot) {
    // Returning here leaves the pixels untouched and saves building 2304 table entries.
    if (region.empty() || !direct_path_changes(s)) return;
    const ChannelTables tables(s, gains, pivot);
    for (int y = region.y0; y < region.y0 + region.height; ++y) {
        // x0 is even, so two bytes per pixel land on the start of a pair: x0 = 6 gives byte 12,
        // which is pair 3.
        std::uint8_t* pair = image.row(y) + region.x0 * 2;
        for (int x = 0; x < region.width; x += 2, pair += 4) {
            const auto d = ycc::chroma_delta(pair[1], pair[3]);
            // Both pixels share one chroma delta, and both colours are computed before store_pair
            // receives the pair.
            store_pair(pair, tables.apply(pair[0], d, s, pivot), tables.apply(pair[2], d, s, pivot));
        }
    }
}

}  // namespace m3::imageproc::color
