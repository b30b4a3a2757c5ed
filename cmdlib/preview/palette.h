#pragma once
// The colour-balance palette of the adjustment dialog: a 9 x 9 grid of cells over the
// palette bitmap, one cell per palette entry of the model. A cell gives the red, green
// and blue offsets of its entry.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cmdlib/preview/geometry.h"
#include "common/color_param.h"
#include "common/image_settings.h"
#include "host/modules.h"

namespace m3::cmd::preview {

inline constexpr int kPaletteColumns = 9;
inline constexpr int kPaletteRows = 9;
inline constexpr int kPaletteCells = kPaletteColumns * kPaletteRows;
inline constexpr int kCellWidth = 20;
inline constexpr int kCellHeight = 14;
// The bitmap the grid is drawn on is exactly the grid.
inline constexpr int kPaletteBitmapWidth = kPaletteColumns * kCellWidth;
inline constexpr int kPaletteBitmapHeight = kPaletteRows * kCellHeight;

class PaletteGrid {
public:
    // The bitmap centred in a control of this size when it fits, else at the top left.
    PaletteGrid(int control_width, int control_height) noexcept;

    Rect bitmap() const noexcept { return bitmap_; }
    // Cell 0 is the top left; cells run along the rows. Out-of-range cells are empty.
    Rect cell(int index) const noexcept;
    // The cell under a point of the control; nullopt outside every cell.
    std::optional<int> hit(int x, int y) const noexcept;

private:
    Rect bitmap_;
};

// The first entry whose offsets equal the settings' IP_Red, IP_Green and IP_Blue.
std::optional<int> matching_cell(std::span<const ColorParam> palette, const ImageSettings& settings) noexcept;
// Takes an entry's offsets into the settings.
void take_offsets(const ColorParam& entry, ImageSettings& settings) noexcept;

// The model's palette from a bound specification library: at most 81 entries, none
// when the library or its exports are missing or fail.
std::vector<ColorParam> load_palette(host::ModuleHandle spec_library);

}  // namespace m3::cmd::preview
