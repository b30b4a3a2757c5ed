#pragma once
// The printer's RGB <-> YCbCr conversion in fixed point. Forward factors are scaled by
// 1024 (they sum to 1024 for Y, so Y stays in 0..255); the backward factors by 256 with
// the 128 chroma offset folded into one constant each. Every shift is arithmetic
// (toward minus infinity); only the backward results need clamping.
#include <algorithm>
#include <cstdint>

namespace m3::imageproc::ycc {

inline constexpr int kForwardShift = 10;
inline constexpr int kChromaOffset = 128;

[[nodiscard]] constexpr int luma(int r, int g, int b) noexcept {
    return (306 * r + 601 * g + 117 * b) >> kForwardShift;
}
[[nodiscard]] constexpr int chroma_blue(int r, int g, int b) noexcept {
    return ((512 * b - 339 * g - 173 * r) >> kForwardShift) + kChromaOffset;
}
[[nodiscard]] constexpr int chroma_red(int r, int g, int b) noexcept {
    return ((512 * r - 429 * g - 83 * b) >> kForwardShift) + kChromaOffset;
}

inline constexpr int kBackwardShift = 8;

// What a pair's chroma adds to each of its two Y values.
struct ChromaDelta {
    int r, g, b;
};

[[nodiscard]] constexpr ChromaDelta chroma_delta(int cb, int cr) noexcept {
    return {(359 * cr - 359 * kChromaOffset) >> kBackwardShift,
            -((183 * cr + 88 * cb - 271 * kChromaOffset) >> kBackwardShift),
            (454 * cb - 454 * kChromaOffset) >> kBackwardShift};
}

[[nodiscard]] constexpr std::uint8_t clamp_sample(int v) noexcept {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace m3::imageproc::ycc
