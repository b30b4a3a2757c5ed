#pragma once
// Texture overlays (canvas, watercolour paper, laid paper): a 128 x 128 tile repeated over
// the picture, its value - 127 added to R, G and B.
#include <cstdint>
#include <optional>
#include <vector>

namespace m3::imageproc::color {

class TextureOverlay {
public:
    // For effect types 7, 8 and 9; nullopt for any other.
    // width: the image's Width; reference_width: 0 means width; orientation: 0, 90, 180, 270.
    [[nodiscard]] static std::optional<TextureOverlay> for_effect(int effect, std::uint32_t width,
                                                                std::uint32_t reference_width, int orientation);

    [[nodiscard]] int cell() const noexcept { return cell_; }

    // Tile coordinate (0..127) of an image column or row.
    [[nodiscard]] int tile_coordinate(long long position) const noexcept;

    // The offset at tile coordinates (u across, v down), with the page orientation applied.
    [[nodiscard]] int offset(int u, int v) const noexcept;

private:
    TextureOverlay(int tile, int cell, bool full_span, int orientation) noexcept
        : tile_(tile), cell_(cell), full_span_(full_span), orientation_(orientation) {}

    int tile_;
    int cell_;        // pixels a tile covers
    bool full_span_;  // coordinates reach 127 at the cell's last pixel (x 127 / (cell - 1))
    int orientation_;
};

}  // namespace m3::imageproc::color
