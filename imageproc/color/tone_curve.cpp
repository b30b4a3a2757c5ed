/*
 * Builds a 256-entry table from a linear ramp between the two points, averages it and adds a
 * tabled offset. Values stay in 16 bits until the last step drops the low byte, so smoothing and
 * shaping work on fractions of an output level.
 */
#include "imageproc/color/tone_curve.h"

#include <algorithm>

#include "imageproc/color/tables/color_tables.h"

namespace m3::imageproc::color {
namespace {

constexpr int kFull16 = 65535;

int shaping_scale(int strength) {
    switch (strength) {
        case 1: return 16;
        case 2: return 32;
        default: return 0;
    }
}

}  // namespace

ToneCurve build_tone_curve(int black, int white, int strength) {
    black = std::clamp(black, 0, 254);
    // At least one above black, so the slope's divisor is never zero.
    white = std::clamp(white, black + 1, 255);

    // 1. Ramp in 16 bits.
    std::array<int, 256> ramp{};
    const int slope = kFull16 / (white - black);
    for (int i = 0; i < 256; ++i) {
        if (i <= black)
            ramp[i] = 0;
        else if (i < white)
            ramp[i] = slope * (i - black);
        else
            ramp[i] = kFull16;
    }

    // 2. Box smoothing; the window shrinks near the ends so it never leaves 0..255.
    const int n = std::max(255 - white, black) / 2;
    std::array<long long, 257> prefix{};
    for (int i = 0; i < 256; ++i) prefix[i + 1] = prefix[i] + ramp[i];
    auto mean = [&](int from, int to) { return static_cast<int>((prefix[to + 1] - prefix[from]) / (to - from + 1)); };

    // 3. Shaping.
    const int s = shaping_scale(strength);
    ToneCurve curve{};
    for (int j = 0; j < 256; ++j) {
        int v;
        // The shortened window is still centred on j: j = 3 averages 0..6, and j = 0 keeps ramp[0]
        // alone.
        if (j < n)
            v = mean(0, 2 * j);
        else if (j > 255 - n)
            v = mean(2 * j - 255, 255);
        else
            v = mean(j - n, j + n);
        // The clamp keeps the shaped value within 16 bits, so the shift below yields a full byte
        // at most.
        v = std::clamp(v + s * tables::kToneShaping[v >> 8], 0, kFull16);
        curve[j] = static_cast<std::uint8_t>(v >> 8);
    }
    return curve;
}

}  // namespace m3::imageproc::color
