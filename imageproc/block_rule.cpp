/*
 * Clips a block's rows to the image and derives its result code, keeping no state between blocks.
 */
#include "imageproc/block_rule.h"

namespace m3::imageproc {

std::uint32_t rows_to_do(const ImageProcParam& p) noexcept {
    // Tested first because the unsigned subtraction below would wrap.
    if (p.FirstRow >= p.TotalRows) return 0;
    const std::uint32_t left = p.TotalRows - p.FirstRow;
    return p.Rows < left ? p.Rows : left;
}

ResultCode end_of_block(std::uint32_t first_row, std::uint32_t rows, std::uint32_t total_rows,
                        std::uint8_t flags) noexcept {
    const bool last = (flags & kLastBlock) != 0;
    // Summed in 64 bits, since 0xFFFFFFF0 + 0x20 would wrap to 0x10 and look incomplete.
    const bool incomplete = std::uint64_t{first_row} + rows < total_rows;
    if (incomplete) return last ? IMGPROC_BAD_SIZE : IMGPROC_CONTINUE;
    return last ? IMGPROC_OK : IMGPROC_BAD_SIZE;
}

ResultCode end_of_block(const ImageProcParam& p) noexcept {
    return end_of_block(p.FirstRow, p.Rows, p.TotalRows, p.Flags);
}

}  // namespace m3::imageproc
