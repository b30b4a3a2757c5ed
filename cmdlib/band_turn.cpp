#include "cmdlib/band_turn.h"

#include <algorithm>
#include <cstring>

namespace m3::cmd {
namespace {

constexpr std::size_t kPixelBytes = 3;
// Turned rows done together: every band row is then read as one run of this many
// pixels, which keeps the gather of columns cache-friendly.
constexpr std::int32_t kTileRows = 32;

}  // namespace

void turn_rows(const BandPixels& band, std::int32_t first_row, std::int32_t rows, std::int32_t first_pixel,
               std::int32_t pixels, std::uint8_t* out, std::size_t out_stride) noexcept {
    const std::size_t band_stride = static_cast<std::size_t>(band.width) * kPixelBytes;
    for (std::int32_t tile = 0; tile < rows; tile += kTileRows) {
        const std::int32_t tile_rows = std::min(kTileRows, rows - tile);
        const std::uint8_t* column = band.bits + static_cast<std::size_t>(first_row + tile) * kPixelBytes;
        std::uint8_t* out_tile = out + static_cast<std::size_t>(tile) * out_stride;
        for (std::int32_t i = 0; i < pixels; ++i) {
            const std::int32_t band_row = band.height - 1 - (first_pixel + i);
            const std::uint8_t* run = column + static_cast<std::size_t>(band_row) * band_stride;
            std::uint8_t* target = out_tile + static_cast<std::size_t>(i) * kPixelBytes;
            for (std::int32_t k = 0; k < tile_rows; ++k) {
                std::memcpy(target + static_cast<std::size_t>(k) * out_stride, run + k * kPixelBytes, kPixelBytes);
            }
        }
    }
}

}  // namespace m3::cmd
