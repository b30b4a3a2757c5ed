#pragma once
// The source rows one ConvSize call can read: the block's rows and the one row carried
// over from the previous block. A row outside them is replaced by the nearest available
// one, so a record that asks for more than the block holds never reads past it.
#include <cstring>
#include <vector>

#include "common/resize_records.h"
#include "imageproc/resize_geometry.h"

namespace m3::imageproc::resize_detail {

class SourceRows {
public:
    // row_bytes: bytes of a carried row; plane_step: bytes between the line planes of a
    // block row (0 for interleaved formats), carry_plane_step the same in the carry.
    SourceRows(const ResizeSource& s, const Job& job, std::size_t stride, std::size_t row_bytes)
        : rows_(s.Rows), first_(job.first_row), end_(job.end_row), stride_(stride) {
        if (s.FirstRow > 0 && s.CarryLine != nullptr) carry_.assign(s.CarryLine, s.CarryLine + row_bytes);
    }

    // Start of source row r (plane 0); `carried` tells whether it is the carried row.
    [[nodiscard]] const std::uint8_t* row(std::uint32_t r, bool* carried = nullptr) const {
        if (carried) *carried = false;
        if (r < first_) {
            if (!carry_.empty()) {
                if (carried) *carried = true;
                return carry_.data();
            }
            r = first_;
        }
        if (r >= end_) r = end_ - 1;
        return rows_ + std::size_t{r - first_} * stride_;
    }

    [[nodiscard]] const std::uint8_t* last_row() const { return row(end_ - 1); }

private:
    const std::uint8_t* rows_;
    std::uint32_t first_, end_;
    std::size_t stride_;
    std::vector<std::uint8_t> carry_;
};

// Keeps the block's last source row for the next block (before any output is written,
// so an output that shares the source buffer cannot spoil it).
inline void carry_last_row(ResizeSource& s, const SourceRows& rows, std::size_t row_bytes,
                           std::size_t plane_step = 0, std::size_t planes = 1, std::size_t plane_bytes = 0) {
    if (std::uint64_t{s.FirstRow} + s.RowCount >= s.TotalRows || s.CarryLine == nullptr) return;
    if (planes == 1) {
        std::memmove(s.CarryLine, rows.last_row(), row_bytes);
        return;
    }
    for (std::size_t k = 0; k < planes; ++k) {
        std::memmove(s.CarryLine + k * plane_bytes, rows.last_row() + k * plane_step, plane_bytes);
    }
}

[[nodiscard]] inline ResultCode block_result(const ResizeSource& s) {
    return std::uint64_t{s.FirstRow} + s.RowCount < s.TotalRows ? IMGPROC_CONTINUE : IMGPROC_OK;
}

// The families of source format.
ResultCode resize_rgb_family(ResizeSource& s, ResizeTarget& t, const Job& job);
ResultCode resize_ycc(ResizeSource& s, ResizeTarget& t, const Job& job);
ResultCode resize_blend(ResizeSource& s, ResizeTarget& t, const Job& job);

}  // namespace m3::imageproc::resize_detail
