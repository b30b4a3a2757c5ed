#pragma once
// The vector row kernels: 64 pixels at a time with 512-bit byte permutes (AVX-512 VBMI),
// the ink curves looked up with two-table permutes; or 32 at a time with AVX2, the curves
// looked up sixteen entries per shuffle. Both give exactly the dots of the scalar kernel;
// a colour costs less to compute here than to look up, so they have no colour cache, and
// every pixel that is neither white nor black counts as computed.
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

enum class RowKernel { Scalar, Avx2, Avx512 };
// The fastest kernel this processor runs.
RowKernel best_row_kernel();
bool kernel_available(RowKernel kernel);

using Curves = std::array<std::array<std::uint8_t, 256>, 4>;  // C, M, Y, K
// Thresholds must be readable 64 bytes beyond `to`.
void wide_convert_row(const WideRow& row, const Curves& curves, WideCounts& counts);  // Avx512
void avx2_convert_row(const WideRow& row, const Curves& curves, WideCounts& counts);

}  // namespace bandconv
