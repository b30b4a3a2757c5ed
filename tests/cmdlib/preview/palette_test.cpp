// The palette's cells on its bitmap, the cell a point falls in, and the cell that matches
// the settings.
#include <gtest/gtest.h>

#include "cmdlib/preview/palette.h"

namespace {

using namespace m3::cmd::preview;

// Nine by nine cells of 20 x 14 make 180 x 126, centred at (200 - 180) / 2 = 10 and (140 - 126) /
// 2 = 7. Cell 80 lies in column 8 of row 8, at 10 + 160 and 7 + 112.
TEST(PaletteGridTest, BitmapIsCentredWhenItFitsAndCellsRunAlongRows) {
    const PaletteGrid grid(200, 140);
    EXPECT_EQ(grid.bitmap(), (Rect{10, 7, 180, 126}));
    EXPECT_EQ(grid.cell(0), (Rect{10, 7, 20, 14}));
    EXPECT_EQ(grid.cell(8), (Rect{170, 7, 20, 14}));
    EXPECT_EQ(grid.cell(9), (Rect{10, 21, 20, 14}));
    EXPECT_EQ(grid.cell(80), (Rect{170, 119, 20, 14}));
    EXPECT_TRUE(grid.cell(81).empty());
    EXPECT_TRUE(grid.cell(-1).empty());
    EXPECT_EQ(PaletteGrid(100, 200).bitmap(), (Rect{0, 0, 180, 126})) << "too narrow: from the top left";
}

// Tests opposite corners of each cell, then the first points outside: the right edge 10 + 180 =
// 190 and the bottom edge 7 + 126 = 133 no longer belong to the grid.
TEST(PaletteGridTest, HitFindsTheCellUnderAPointAndNothingOutside) {
    const PaletteGrid grid(200, 140);
    for (int i = 0; i < kPaletteCells; ++i) {
        const Rect c = grid.cell(i);
        ASSERT_EQ(grid.hit(c.x, c.y), i);
        ASSERT_EQ(grid.hit(c.x + c.width - 1, c.y + c.height - 1), i);
    }
    EXPECT_EQ(grid.hit(9, 50), std::nullopt);
    EXPECT_EQ(grid.hit(190, 50), std::nullopt);
    EXPECT_EQ(grid.hit(50, 6), std::nullopt);
    EXPECT_EQ(grid.hit(50, 133), std::nullopt);
}

// Entries 1 and 2 differ just in their fourth byte, which plays no part in the match, so the lower
// index wins. All three offsets must agree: changing green alone leaves no match.
TEST(PaletteTest, SelectedCellIsTheFirstEntryWithTheSettingsOffsets) {
    const std::vector<m3::ColorParam> palette = {
        {1, 2, 3, 0}, {static_cast<std::uint8_t>(-4), 0, 4, 0}, {static_cast<std::uint8_t>(-4), 0, 4, 9}};
    m3::ImageSettings s{};
    s.IP_Red = -4;
    s.IP_Blue = 4;
    EXPECT_EQ(matching_cell(palette, s), 1);
    s.IP_Green = 1;
    EXPECT_EQ(matching_cell(palette, s), std::nullopt);
    take_offsets(palette[0], s);
    EXPECT_EQ(matching_cell(palette, s), 0);
}

TEST(PaletteTest, NoSpecificationLibraryMeansAnEmptyPalette) {
    EXPECT_TRUE(load_palette(nullptr).empty());
}

}  // namespace
