#include "cmdlib/band_turn.h"

#include <algorithm>
#include <cstring>

namespace m3::cmd {
namespace {

constexpr std::size_t kPixelBytes = 3;
// The turn goes in blocks of kTileRows turned rows by kTilePixels turned pixels: each
// band row is read as one run of kTileRows pixels, the block is gathered in a small
// local buffer, and each turned row receives it as one run of kTilePixels pixels, so
// both sides move whole runs instead of single pixels.
constexpr std::int32_t kTileRows = 32;
constexpr std::int32_t kTilePixels = 16;
constexpr std::int32_t kPrefetchRows = 16;

}  // namespace

void turn_rows(const BandPixels& band, std::int32_t first_row, std::int32_t rows, std::int32_t first_pixel,
               std::int32_t pixels, std::uint8_t* out, std::size_t out_stride) noexcept {
    const std::size_t band_stride = static_cast<std::size_t>(band.width) * kPixelBytes;
    std::uint8_t block[kTileRows][kTilePixels * kPixelBytes];
    for (std::int32_t tile = 0; tile < rows; tile += kTileRows) {
        const std::int32_t tile_rows = std::min(kTileRows, rows - tile);
        const std::uint8_t* column = band.bits + static_cast<std::size_t>(first_row + tile) * kPixelBytes;
        std::uint8_t* out_tile = out + static_cast<std::size_t>(tile) * out_stride;
        for (std::int32_t i0 = 0; i0 < pixels; i0 += kTilePixels) {
            const std::int32_t run = std::min(kTilePixels, pixels - i0);
            for (std::int32_t i = 0; i < run; ++i) {
                const std::int32_t band_row = band.height - 1 - (first_pixel + i0 + i);
                const std::uint8_t* source = column + static_cast<std::size_t>(band_row) * band_stride;
                // The band rows are visited upward, one cache-missing run each: ask for
                // the runs a few rows ahead early.
                if (band_row >= kPrefetchRows) {
                    const std::uint8_t* ahead = source - kPrefetchRows * band_stride;
                    __builtin_prefetch(ahead);
                    __builtin_prefetch(ahead + kTileRows * kPixelBytes - 1);
                }
                for (std::int32_t k = 0; k < tile_rows; ++k) {
                    std::memcpy(&block[k][i * kPixelBytes], source + k * kPixelBytes, kPixelBytes);
                }
            }
            for (std::int32_t k = 0; k < tile_rows; ++k) {
                std::memcpy(out_tile + static_cast<std::size_t>(k) * out_stride + static_cast<std::size_t>(i0) * kPixelBytes,
                            block[k], static_cast<std::size_t>(run) * kPixelBytes);
            }
        }
    }
}

}  // namespace m3::cmd
