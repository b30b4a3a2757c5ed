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
    // R, G, B and a spare lane, so a corner is one 16-byte load.
    using Lanes = std::int32_t __attribute__((vector_size(16)));

public:
    // One grid point's colour, before it is stored (exposed for testing the formulas).
    [[nodiscard]] static Rgb correct_point(Rgb level, const GridInputs& in) noexcept;

    void build(const GridInputs& in) noexcept;

    // Trilinear look-up; components below -48 count as -48. The eight corners are summed
    // in three rounds of lerps, which keeps the exact weighted sum of the corners
    // (weights up to 16 x 16 x 16 = 4096; node values below 2^9, so the sums fit in 32 bits).
    [[nodiscard]] Rgb lookup(int r, int g, int b) const noexcept {
        const Axis ar = axis(r), ag = axis(g), ab = axis(b);
        const Lanes* n = &nodes_[static_cast<std::size_t>((ar.i * kGridLevels + ag.i) * kGridLevels + ab.i)];
        constexpr std::size_t kG = kGridLevels, kR = kGridLevels * kGridLevels;
        auto lerp = [](Lanes lo, Lanes hi, int f) { return lo * (kGridFractionOne - f) + hi * f; };
        const Lanes c00 = lerp(n[0], n[1], ab.f);
        const Lanes c01 = lerp(n[kG], n[kG + 1], ab.f);
        const Lanes c10 = lerp(n[kR], n[kR + 1], ab.f);
        const Lanes c11 = lerp(n[kR + kG], n[kR + kG + 1], ab.f);
        const Lanes v = lerp(lerp(c00, c01, ag.f), lerp(c10, c11, ag.f), ar.f) >> kGridWeightShift;
        return {v[0], v[1], v[2]};
    }

    // The grid again for the wide look-up: at each node, that node and its neighbour along
    // B as 16-bit pairs, channel by channel (r, r', g, g', b, b', 0, 0), so one multiply-add
    // of pairs weighs both. Valid when every node value fits 16 bits (`pairs_fit()`).
    using BPair = std::array<std::int16_t, 8>;
    [[nodiscard]] const BPair* b_pairs() const noexcept { return b_pairs_.data(); }
    [[nodiscard]] bool pairs_fit() const noexcept { return pairs_fit_; }

    [[nodiscard]] Rgb node(int ir, int ig, int ib) const noexcept {
        const Lanes& n = nodes_[static_cast<std::size_t>((ir * kGridLevels + ig) * kGridLevels + ib)];
        return {n[0], n[1], n[2]};
    }

    // A component's cell on its axis and its fraction there.
    struct Axis {
        int i, f;
    };
    [[nodiscard]] static Axis axis(int x) noexcept {
        if (x >= kGridMax) return {kGridLevels - 2, kGridFractionOne};
        if (x < kGridMin) x = kGridMin;
        return {(x >> kGridFractionBits) + 3, x & (kGridFractionOne - 1)};
    }

private:
    std::array<Lanes, kGridLevels * kGridLevels * kGridLevels> nodes_{};
    alignas(16) std::array<BPair, kGridLevels * kGridLevels * kGridLevels> b_pairs_{};
    bool pairs_fit_ = false;
};

}  // namespace m3::imageproc::color
