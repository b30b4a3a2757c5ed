/*
 * Ties the model's colour entries to a fixed grid of cells. An entry's index is also its cell
 * number, so the order in which the library lists the entries must be kept, and entries past
 * kPaletteCells have no place.
 */
#include "cmdlib/preview/palette.h"

#include <algorithm>

namespace m3::cmd::preview {

PaletteGrid::PaletteGrid(int control_width, int control_height) noexcept {
    bitmap_ = {0, 0, kPaletteBitmapWidth, kPaletteBitmapHeight};
    // Both sides must fit before either is centred. A control of 200 x 140 puts the 180 x 126
    // bitmap at (10, 7).
    if (control_width >= kPaletteBitmapWidth && control_height >= kPaletteBitmapHeight) {
        bitmap_.x = (control_width - kPaletteBitmapWidth) / 2;
        bitmap_.y = (control_height - kPaletteBitmapHeight) / 2;
    }
}

Rect PaletteGrid::cell(int index) const noexcept {
    if (index < 0 || index >= kPaletteCells) {
        return {};
    }
    return {bitmap_.x + (index % kPaletteColumns) * kCellWidth, bitmap_.y + (index / kPaletteColumns) * kCellHeight,
            kCellWidth, kCellHeight};
}

std::optional<int> PaletteGrid::hit(int x, int y) const noexcept {
    // This test must come before the division, which would round a point just left of the bitmap
    // into column 0. The result can still lie past the end of a shorter palette.
    if (!bitmap_.contains(x, y)) {
        return std::nullopt;
    }
    // At 95 across and 20 down in the bitmap, the row is 1 and the column 4, which gives cell 13.
    return (y - bitmap_.y) / kCellHeight * kPaletteColumns + (x - bitmap_.x) / kCellWidth;
}

std::optional<int> matching_cell(std::span<const ColorParam> palette, const ImageSettings& s) noexcept {
    for (std::size_t i = 0; i < palette.size() && i < kPaletteCells; ++i) {
        const ColorParam& e = palette[i];
        // The entry's bytes are read as signed, so 246 stands for -10. Where entries repeat, the
        // lowest index wins.
        if (static_cast<std::int8_t>(e.Red) == s.IP_Red && static_cast<std::int8_t>(e.Green) == s.IP_Green &&
            static_cast<std::int8_t>(e.Blue) == s.IP_Blue) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

void take_offsets(const ColorParam& entry, ImageSettings& s) noexcept {
    s.IP_Red = static_cast<std::int8_t>(entry.Red);
    s.IP_Green = static_cast<std::int8_t>(entry.Green);
    s.IP_Blue = static_cast<std::int8_t>(entry.Blue);
}

std::vector<ColorParam> load_palette(host::ModuleHandle spec_library) {
    const auto count_fn = host::find_export_as<GetColorSettingFn>(spec_library, "GetColorSetting");
    const auto enum_fn = host::find_export_as<EnumColorParamFn>(spec_library, "EnumColorParam");
    if (count_fn == nullptr || enum_fn == nullptr) {
        return {};
    }
    std::int16_t count = 0;
    if (count_fn(&count) != 0 || count <= 0) {
        return {};
    }
    std::vector<ColorParam> entries(static_cast<std::size_t>(count));
    if (enum_fn(count, entries.data()) != 0) {
        return {};
    }
    // Cut down only after the call, because the library was told to fill count entries and needs
    // room for them all.
    entries.resize(std::min<std::size_t>(entries.size(), kPaletteCells));
    return entries;
}

}  // namespace m3::cmd::preview
