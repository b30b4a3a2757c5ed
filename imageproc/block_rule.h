#pragma once
// What every operation on an ImageProcParam block shares: how many rows it may touch and
// which result the block's flags and row counts give.
#include <cstdint>

#include "common/image_proc_param.h"
#include "imageproc/operations.h"

namespace m3::imageproc {

// Rows of the block that lie inside the image: Rows, at most TotalRows - FirstRow.
[[nodiscard]] std::uint32_t rows_to_do(const ImageProcParam& p) noexcept;

// The result of a processed block: CONTINUE while rows are missing and LastBlock is clear,
// OK once the image is complete and LastBlock is set, BAD_SIZE when the flag contradicts
// the counts.
[[nodiscard]] ResultCode end_of_block(std::uint32_t first_row, std::uint32_t rows, std::uint32_t total_rows,
                                      std::uint8_t flags) noexcept;
[[nodiscard]] ResultCode end_of_block(const ImageProcParam& p) noexcept;

[[nodiscard]] constexpr std::uint32_t round_up_even(std::uint32_t n) noexcept { return n + (n & 1u); }

}  // namespace m3::imageproc
