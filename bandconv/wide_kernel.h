#pragma once
// The row kernel for processors with 512-bit byte permutes (AVX-512 VBMI): 64 pixels at
// a time, the ink curves looked up with two-table permutes. It gives exactly the dots of
// the scalar kernel; a colour costs less to compute here than to look up, so this kernel
// has no colour cache, and every pixel that is neither white nor black counts as computed.
#include <array>
#include <cstdint>

namespace bandconv {

struct WideRow {
    const std::uint8_t* px;                    // B, G, R of logical column 0
    std::array<const std::uint8_t*, 4> thr;    // thresholds of column 0
    std::array<std::uint8_t*, 4> out;          // bit 7 of byte 0 is column 0
    std::int64_t from, to;                     // columns to write, from a multiple of 8, to a multiple of 8
    std::int64_t ink_from, ink_to;             // columns that may carry ink
};

struct WideCounts {
    std::uint64_t white = 0, black = 0, computed = 0;
    std::uint8_t occurred = 0;  // 8 C, 4 M, 2 Y, 1 K
};

bool wide_kernel_available();
// curves: C, M, Y, K, 256 bytes each.
void wide_convert_row(const WideRow& row, const std::array<std::array<std::uint8_t, 256>, 4>& curves, WideCounts& counts);

}  // namespace bandconv
