#pragma once
// The thresholds of one band: for each ink, 96 rows of the matrix laid out along the
// band width, so the conversion reads a row's thresholds straight, with no modulo.
//
// The rows are built once per width, for the origin of the first band, with 96 + 64
// extra columns that repeat the matrix. A later origin of the same width only moves the
// view: rows are taken from another start row and each row from another start column,
// which gives exactly matrix[(y0 + y) mod 96][(x0 + x) mod 96] for every band width.
#include <cstdint>
#include <vector>

#include "bandconv/ink_tables.h"

namespace bandconv {

class DitherPlanes {
public:
    // Prepares the planes for a band; false when memory is short (the planes are then empty).
    bool prepare(std::int32_t width, std::int64_t x0, std::int64_t y0);

    // The thresholds of `ink` for band row `y` (any row, taken mod 96), from band column 0;
    // at least width + 64 bytes are readable.
    const std::uint8_t* row(int ink, std::int64_t y) const {
        const std::size_t r = static_cast<std::size_t>((row_shift_ + y % kMatrixSize) % kMatrixSize);
        return planes_[static_cast<std::size_t>(ink)].data() + r * row_bytes_ + column_shift_;
    }

    bool built() const { return row_bytes_ != 0; }
    std::int32_t width() const { return width_; }
    void release();

private:
    std::int32_t width_ = 0;
    std::size_t row_bytes_ = 0;
    std::int64_t built_x0_ = 0, built_y0_ = 0;
    std::size_t column_shift_ = 0;
    std::int64_t row_shift_ = 0;
    std::vector<std::uint8_t> planes_[kInks];
};

}  // namespace bandconv
