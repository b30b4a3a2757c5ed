/*
 * Tiles each ink's threshold matrix into wide rows, then serves later band origins by shifting the
 * view. prepare must succeed before row is used. Only a new width or a release forces a rebuild.
 */
#include "bandconv/dither_planes.h"

#include <new>

namespace bandconv {
namespace {

// The % operator keeps the dividend's sign, so -1 stays -1 and becomes 95 here.
std::int64_t positive_mod(std::int64_t v) {
    const std::int64_t r = v % kMatrixSize;
    return r < 0 ? r + kMatrixSize : r;
}

}  // namespace

bool DitherPlanes::prepare(std::int32_t width, std::int64_t x0, std::int64_t y0) {
    if (!built() || width != width_) {
        release();
        const std::size_t row_bytes = static_cast<std::size_t>(width) + kMatrixSize + 64;
        try {
            for (auto& plane : planes_) plane.resize(row_bytes * kMatrixSize);
        } catch (const std::bad_alloc&) {
            release();
            return false;
        }
        const auto& matrices = ink_matrices();
        const std::int64_t mx = positive_mod(x0), my = positive_mod(y0);
        for (int ink = 0; ink < kInks; ++ink) {
            std::uint8_t* out = planes_[ink].data();
            for (std::int64_t y = 0; y < kMatrixSize; ++y) {
                const std::uint8_t* source = matrices[static_cast<std::size_t>(ink)] + ((my + y) % kMatrixSize) * kMatrixSize;
                for (std::size_t x = 0; x < row_bytes; ++x) *out++ = source[(static_cast<std::size_t>(mx) + x) % kMatrixSize];
            }
        }
        width_ = width;
        row_bytes_ = row_bytes;
        built_x0_ = x0;
        built_y0_ = y0;
    }
    // Built at x0 = 10 and asked for 4, the shift is 90, so column 0 reads matrix column (10 + 90)
    // mod 96 = 4.
    column_shift_ = static_cast<std::size_t>(positive_mod(x0 - built_x0_));
    row_shift_ = positive_mod(y0 - built_y0_);
    return true;
}

void DitherPlanes::release() {
    // Swapping with an empty vector frees the memory; clear would keep the capacity.
    for (auto& plane : planes_) std::vector<std::uint8_t>().swap(plane);
    width_ = 0;
    row_bytes_ = 0;
    column_shift_ = 0;
    row_shift_ = 0;
}

}  // namespace bandconv
