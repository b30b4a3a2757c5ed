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

// The same values with every intermediate inside 16 bits, so that vectorised loops take
// twice as many samples a step. They equal the forms above for every input.
//
// Forward: a factor f = 4q + m splits a sum into A = sum(q v) and B = sum(m v); then
// sum(f v) >> 10 == (A + (B >> 2)) >> 8, and A + B / 4 stays below 65536. Chroma first
// makes its negative terms positive through 255 - v: its factors add up to 512, so
// ((512 b - 339 g - 173 r) >> 10) + 128 == (512 b + 339 (255 - g) + 173 (255 - r) + 512) >> 10.
namespace lanes {

using u16 = std::uint16_t;
using i16 = std::int16_t;

[[nodiscard]] constexpr u16 luma(u16 r, u16 g, u16 b) noexcept {
    const u16 a = static_cast<u16>(76 * r + 150 * g + 29 * b);  // 306 = 4 x 76 + 2, 601 = 4 x 150 + 1, 117 = 4 x 29 + 1
    const u16 rest = static_cast<u16>(2 * r + g + b);
    return static_cast<u16>(static_cast<u16>(a + (rest >> 2)) >> 8);
}
[[nodiscard]] constexpr u16 chroma_blue(u16 r, u16 g, u16 b) noexcept {
    const u16 gi = static_cast<u16>(255 - g), ri = static_cast<u16>(255 - r);
    const u16 a = static_cast<u16>(128 * b + 84 * gi + 43 * ri);  // 339 = 4 x 84 + 3, 173 = 4 x 43 + 1
    const u16 rest = static_cast<u16>(3 * gi + ri + 512);
    return static_cast<u16>(static_cast<u16>(a + (rest >> 2)) >> 8);
}
[[nodiscard]] constexpr u16 chroma_red(u16 r, u16 g, u16 b) noexcept {
    const u16 gi = static_cast<u16>(255 - g), bi = static_cast<u16>(255 - b);
    const u16 a = static_cast<u16>(128 * r + 107 * gi + 20 * bi);  // 429 = 4 x 107 + 1, 83 = 4 x 20 + 3
    const u16 rest = static_cast<u16>(gi + 3 * bi + 512);
    return static_cast<u16>(static_cast<u16>(a + (rest >> 2)) >> 8);
}

// Backward, with c = chroma - 128: (359 c) >> 8 == c + ((103 c) >> 8) and
// (454 c) >> 8 == c + ((198 c) >> 8); the green sum is halved first,
// (183 cr + 88 cb) >> 8 == (91 cr + 44 cb + (cr >> 1)) >> 7.
[[nodiscard]] constexpr i16 red_delta(i16 cr) noexcept {
    const i16 c = static_cast<i16>(cr - kChromaOffset);
    return static_cast<i16>(c + (static_cast<i16>(103 * c) >> 8));
}
[[nodiscard]] constexpr i16 green_delta(i16 cb, i16 cr) noexcept {
    const i16 u = static_cast<i16>(cb - kChromaOffset), v = static_cast<i16>(cr - kChromaOffset);
    return static_cast<i16>(-(static_cast<i16>(91 * v + 44 * u + (v >> 1)) >> 7));
}
[[nodiscard]] constexpr i16 blue_delta(i16 cb) noexcept {
    const i16 c = static_cast<i16>(cb - kChromaOffset);
    return static_cast<i16>(c + (static_cast<i16>(198 * c) >> 8));
}
[[nodiscard]] constexpr std::uint8_t clamp_sample(i16 v) noexcept {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace lanes

}  // namespace m3::imageproc::ycc
