#pragma once
// Bit order of a byte reversed: the row kernels' compare masks have the first pixel in
// bit 0, the planes in bit 7.
#include <array>
#include <cstdint>

namespace bandconv {

constexpr std::array<std::uint8_t, 256> make_reversed() {
    std::array<std::uint8_t, 256> r{};
    for (int i = 0; i < 256; ++i) {
        int v = 0;
        for (int b = 0; b < 8; ++b)
            if (i & (1 << b)) v |= 0x80 >> b;
        r[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
    }
    return r;
}
inline constexpr std::array<std::uint8_t, 256> kReversed = make_reversed();

}  // namespace bandconv
