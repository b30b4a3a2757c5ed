#pragma once
// The per-channel colour steps shared by the look-up grid and the direct path: brightness,
// saturation about the mid grey of the pixel, contrast about the picture's mean luminance.
#include <algorithm>

#include "imageproc/color/tables/color_tables.h"

namespace m3::imageproc::color {

struct Rgb {
    int r, g, b;
};

// Strength of a brightness setting, -128..127.
[[nodiscard]] inline int brightness_strength(int b) noexcept { return tables::kBrightness[std::clamp(b, -128, 127) + 128]; }

// Positive settings move the channel toward 255 by Tb/128 of the distance; negative ones
// scale it down by (Tb + 128)/128.
[[nodiscard]] inline int brighten(int x, int b) noexcept {
    if (b > 0) return x + (((255 - x) * brightness_strength(b)) >> 7);
    if (b < 0) return ((brightness_strength(b) + 128) * x) >> 7;
    return x;
}

[[nodiscard]] inline Rgb brighten(Rgb c, int b) noexcept { return {brighten(c.r, b), brighten(c.g, b), brighten(c.b, b)}; }

// Saturation about d, the middle of the pixel's largest and smallest channel. A boost that
// would push a channel past 255 (or below 0) is turned into a stretch that ends there.
[[nodiscard]] inline Rgb saturate(Rgb c, int k) noexcept {
    if (k == 0) return c;
    const int hi = std::min(std::max({c.r, c.g, c.b}), 255);
    const int lo = std::max(std::min({c.r, c.g, c.b}), 0);
    const int d = (hi + lo) >> 1;
    auto each = [&](auto f) { return Rgb{f(c.r), f(c.g), f(c.b)}; };
    if (k < 0) return each([&](int x) { return d + (((x - d) * (k + 128)) >> 7); });
    const int f = 128 - k;
    if (hi + lo > 255 && d + (hi - d) * 128 / f > 255)
        return each([&](int x) { return (x - hi) * (255 - d) / (hi - d) + 255; });
    if (hi + lo <= 255 && d + ((lo - d) * 128) / f < 0)
        return each([&](int x) { return (x - lo) * d / (d - lo); });
    return each([&](int x) { return d + ((x - d) * 128) / f; });
}

// Contrast about the pivot p.
[[nodiscard]] inline int contrast(int x, int k, int p) noexcept {
    if (k < 0) return p + (((x - p) * (k + 128)) >> 7);
    if (k > 0) return p + ((x - p) * 128) / (128 - k);
    return x;
}

[[nodiscard]] inline Rgb contrast(Rgb c, int k, int p) noexcept {
    return {contrast(c.r, k, p), contrast(c.g, k, p), contrast(c.b, k, p)};
}

}  // namespace m3::imageproc::color
