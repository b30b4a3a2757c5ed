#pragma once
// The edge filter's row kernel: one interior row of sharpened Y samples from the three
// unsharpened rows around it. A wide build (16 samples a step in 16-bit lanes) is
// chosen when the library loads if the processor has it; every build gives the same
// bytes as the per-sample rule.
#include <cstdint>

#include "imageproc/edge_table.h"

namespace m3::imageproc {

// Where a row's results go: into YCbCr pairs (out[2x] = Y; out already holds a copy of
// `mid`, whose chroma stays), or as one byte a column (out[x]).
enum class EdgeOut { Pairs, Columns };

// Sharpens Y columns [x_begin, x_end) of `mid` (1 <= x_begin; x_end below the row's
// width). `out` shares no bytes with the three rows.
using EdgeRowKernel = void (*)(const EdgeTable& t, const std::uint8_t* up, const std::uint8_t* mid,
                               const std::uint8_t* down, std::uint8_t* out, std::uint32_t x_begin,
                               std::uint32_t x_end, EdgeOut mode);

void edge_row_plain(const EdgeTable& t, const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down,
                    std::uint8_t* out, std::uint32_t x_begin, std::uint32_t x_end, EdgeOut mode);
// The wide build, or nullptr where the processor lacks it.
EdgeRowKernel edge_row_wide();
// The best kernel this processor runs.
EdgeRowKernel edge_row_kernel();

// Stores Y results kept one a column (results[x]) back into a row's pairs (row[2x]) for
// columns [x_begin, x_end), leaving the chroma bytes.
using EdgeStoreKernel = void (*)(const std::uint8_t* results, std::uint8_t* row, std::uint32_t x_begin,
                                 std::uint32_t x_end);
void edge_store_plain(const std::uint8_t* results, std::uint8_t* row, std::uint32_t x_begin, std::uint32_t x_end);
EdgeStoreKernel edge_store_kernel();

}  // namespace m3::imageproc
