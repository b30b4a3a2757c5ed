#pragma once
// A mix's two-operand code (1 black .. 11 leave .. 13 copy pen .. 16 white) as a
// three-operand operation: on pattern and destination (painting a brush), or on
// source and destination (copying a bitmap made from the brush).
#include <cstdint>

namespace m3::gdrv {

// The code's truth table over (first operand, destination), index 2 x first + destination.
inline std::uint8_t mix_table(std::uint32_t rop2) { return static_cast<std::uint8_t>((rop2 - 1) & 0xF); }

inline std::uint8_t pattern_rop_of_mix(std::uint32_t rop2) {
    const std::uint8_t t = mix_table(rop2);
    return static_cast<std::uint8_t>((t & 0x3) * 0x05 | (t >> 2) * 0x50);
}

inline std::uint8_t source_rop_of_mix(std::uint32_t rop2) {
    return static_cast<std::uint8_t>(mix_table(rop2) * 0x11);
}

inline constexpr std::uint8_t kLeaveDestination = 0xAA;

}  // namespace m3::gdrv
