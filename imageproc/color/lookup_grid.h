#pragma once
// The 20 x 20 x 20 RGB look-up grid into which every point correction is folded, and its
// trilinear look-up. Levels on each axis: -48, -32, ..., 240 and 255; a value x lies in
// cell (x >> 4) + 3 at fraction x & 15 (16 steps a cell), 255 and above at the top node.
#include <array>
#include <cstdint>

#include "imageproc/color/color_steps.h"
#include "imageproc/color/color_types.h"
#include "imageproc/color/decisions.h"
#include "imageproc/color/tone_curve.h"
#include "imageproc/color/white_balance.h"

namespace m3::imageproc::color {

inline constexpr int kGridLevels = 20;
inline constexpr int kGridMin = -48;
inline constexpr int kGridMax = 255;
inline constexpr int kGridFractionBits = 4;
inline constexpr int kGridFractionOne = 1 << kGridFractionBits;
// Three fractions of 16 steps multiply to 4096.
inline constexpr int kGridWeightShift = 3 * kGridFractionBits;

[[nodiscard]] constexpr int grid_level(int i) noexcept { return i == kGridLevels - 1 ? kGridMax : kGridMin + 16 * i; }

struct GridInputs {
    Settings settings;
    Decisions decisions;
    ToneCurve tone_curve{};
    WhiteGains gains;
    int pivot = 128;  // mean luminance, the contrast pivot
};

class LookupGrid {
public:
    // One grid point's colour, before it is stored (exposed for testing the formulas).
    [[nodiscard]] static Rgb correct_point(Rgb level, const GridInputs& in) noexcept;

    void build(const GridInputs& in) noexcept;

    // Trilinear look-up; components below -48 count as -48.
    [[nodiscard]] Rgb lookup(int r, int g, int b) const noexcept {
        using V = int __attribute__((vector_size(16)));
        const Axis ar = axis(r), ag = axis(g), ab = axis(b);
        auto node = [&](int ir, int ig, int ib) {
            const auto& n = nodes_[static_cast<std::size_t>((ir * kGridLevels + ig) * kGridLevels + ib)];
            return V{n[0], n[1], n[2], 0};
        };
        auto lerp = [](V lo, V hi, int f) { return lo * (kGridFractionOne - f) + hi * f; };
        const V c00 = lerp(node(ar.i, ag.i, ab.i), node(ar.i, ag.i, ab.i + 1), ab.f);
        const V c01 = lerp(node(ar.i, ag.i + 1, ab.i), node(ar.i, ag.i + 1, ab.i + 1), ab.f);
        const V c10 = lerp(node(ar.i + 1, ag.i, ab.i), node(ar.i + 1, ag.i, ab.i + 1), ab.f);
        const V c11 = lerp(node(ar.i + 1, ag.i + 1, ab.i), node(ar.i + 1, ag.i + 1, ab.i + 1), ab.f);
        const V v = lerp(lerp(c00, c01, ag.f), lerp(c10, c11, ag.f), ar.f) >> kGridWeightShift;
        return {v[0], v[1], v[2]};
    }

    [[nodiscard]] Rgb node(int ir, int ig, int ib) const noexcept {
        const auto& n = nodes_[static_cast<std::size_t>((ir * kGridLevels + ig) * kGridLevels + ib)];
        return {n[0], n[1], n[2]};
    }

private:
    struct Axis {
        int i, f;
    };
    [[nodiscard]] static Axis axis(int x) noexcept {
        if (x >= kGridMax) return {kGridLevels - 2, kGridFractionOne};
        if (x < kGridMin) x = kGridMin;
        return {(x >> kGridFractionBits) + 3, x & (kGridFractionOne - 1)};
    }

    std::array<std::array<std::int16_t, 4>, kGridLevels * kGridLevels * kGridLevels> nodes_{};
};

}  // namespace m3::imageproc::color
