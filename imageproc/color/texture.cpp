/*
 * Maps a pixel position to a signed offset read from a repeating tile. The effect and image width
 * fix the tile's size in pixels once; after that tile_coordinate turns a column or row into a tile
 * coordinate, and offset takes one of each, rotates them and reads the table.
 */
#include "imageproc/color/texture.h"

#include <algorithm>

#include "imageproc/color/color_types.h"
#include "imageproc/color/tables/color_tables.h"

namespace m3::imageproc::color {
namespace {

constexpr int kTile = tables::kTextureSize;
constexpr int kTileLast = kTile - 1;
// Two is the least that keeps the divisor cell_ - 1 in tile_coordinate above zero.
constexpr int kMinCell = 2;
constexpr int kNoChange = 127;

}  // namespace

std::optional<TextureOverlay> TextureOverlay::for_effect(int effect, std::uint32_t width, std::uint32_t reference_width,
                                                         int orientation) {
    const long long w = width;
    const long long ref = reference_width == 0 ? w : reference_width;
    long long cell = 0;
    switch (effect) {
        case kEffectCanvas:  // the weave keeps its size on paper whatever the resolution
            // A width of 1200 against 2400 makes the 128-sample tile cover 64 pixels.
            cell = std::max<long long>(kMinCell, w * kTile / ref);
            break;
        case kEffectWatercolour:
            cell = w < 16 ? kMinCell : std::max<long long>(kMinCell, w / 4);
            break;
        case kEffectLaidPaper:
            cell = w < 16 ? kMinCell : std::max<long long>(kMinCell, w / 8);
            break;
        default: return std::nullopt;
    }
    cell = std::min<long long>(cell, 1 << 30);
    return TextureOverlay(effect - kEffectCanvas, static_cast<int>(cell), effect != kEffectCanvas, orientation);
}

int TextureOverlay::tile_coordinate(long long position) const noexcept {
    const long long in_cell = position % cell_;
    // With cell_ = 100, position 99 gives 127 at full span and 126 otherwise.
    return static_cast<int>(full_span_ ? in_cell * kTileLast / (cell_ - 1) : in_cell * kTile / cell_);
}

int TextureOverlay::offset(int u, int v) const noexcept {
    int col = u, row = v;
    switch (orientation_) {
        // At 90 degrees, u = 0 and v = 0 read the first sample of the tile's last row.
        case 90: col = v, row = kTileLast - u; break;
        case 180: col = kTileLast - u, row = kTileLast - v; break;
        case 270: col = kTileLast - v, row = u; break;
        default: break;
    }
    return tables::kTextureTiles[tile_][row * kTile + col] - kNoChange;
}

}  // namespace m3::imageproc::color
