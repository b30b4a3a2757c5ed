// The paper, its printable area and the picture inside a preview control.
#include <gtest/gtest.h>

#include "cmdlib/preview/layout.h"

namespace {

using namespace m3::cmd::preview;

// A 1000 x 1500 sheet printed with a border: printable 800 x 1200 at (100, 150).
m3::PaperInfo paper() {
    // Both blocks centre the image on the sheet: (1000 - 800) / 2 = 100 with a border, and (1000 -
    // 1040) / 2 = -20 without one, where the image is larger than the sheet.
    m3::PaperInfo p{};
    p.Bordered[m3::kPaperPhysicalSize] = {1000, 1500};
    p.Bordered[m3::kPaperImageSize] = {800, 1200};
    p.Bordered[m3::kPaperImageOffset] = {100, 150};
    p.Borderless[m3::kPaperPhysicalSize] = {1000, 1500};
    p.Borderless[m3::kPaperImageSize] = {1040, 1560};
    p.Borderless[m3::kPaperImageOffset] = {-20, -30};
    return p;
}

// The region covers the whole page unless a test narrows it. frame selects the bordered block of
// the paper, its absence the borderless one.
PageView page(int w, int h, bool landscape, bool frame) {
    PageView v;
    v.width = w;
    v.total_rows = h;
    v.region = {0, 0, w, h};
    v.landscape = landscape;
    v.frame = frame;
    return v;
}

TEST(LayoutTest, PaperFitsEightPixelsInsideKeepingItsShape) {
    // Eight pixels off each side leave 200 x 300, a scale of 1/5 for the sheet. The printable area
    // then starts at 8 + 100 / 5 = 28 and 8 + 150 / 5 = 38.
    const auto l = lay_out({0, 0, 216, 316}, paper(), page(800, 1200, false, true));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->paper, (Rect{8, 8, 200, 300}));
    EXPECT_EQ(l->printable, (Rect{28, 38, 160, 240}));
    EXPECT_EQ(l->image, (Rect{28, 38, 160, 240}));
}

TEST(LayoutTest, LandscapePaperLiesAcross) {
    const auto l = lay_out({0, 0, 316, 316}, paper(), page(800, 1200, true, true));
    ASSERT_TRUE(l);
    // The turned sheet of 1500 x 1000 scales to 300 x 200 and is centred in height: (316 - 200) /
    // 2 = 58. The offsets swap too, so the printable area starts at 8 + 30 and 58 + 20.
    EXPECT_EQ(l->paper, (Rect{8, 58, 300, 200}));
    EXPECT_EQ(l->printable, (Rect{38, 78, 240, 160}));
    EXPECT_GT(l->image.width, l->image.height);
}

// The graphics driver may hand a landscape page's record turned already: the sheet lies
// across either way, never turned back upright.
TEST(LayoutTest, ARecordTurnedAlreadyIsNotTurnedBack) {
    m3::PaperInfo turned = paper();
    for (m3::PaperPoint& p : turned.Bordered) p = {p.y, p.x};
    const auto plain = lay_out({0, 0, 316, 316}, paper(), page(800, 1200, true, true));
    const auto again = lay_out({0, 0, 316, 316}, turned, page(800, 1200, true, true));
    ASSERT_TRUE(plain && again);
    EXPECT_EQ(again->paper, plain->paper);
    EXPECT_EQ(again->printable, plain->printable);
    EXPECT_GT(again->paper.width, again->paper.height);
}

TEST(LayoutTest, ImageSidesRoundUpToFourAroundTheRegion) {
    PageView v = page(800, 1200, false, true);
    v.region = {100, 200, 590, 790};  // 118 x 158 on screen
    const auto l = lay_out({0, 0, 216, 316}, paper(), v);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->image.width % 4, 0);
    EXPECT_EQ(l->image.height % 4, 0);
    // At 1/5 the region starts at 28 + 20 = 48 and 38 + 40 = 78. Rounding 118 x 158 up to 120 x
    // 160 adds two pixels each way, and one of them goes in front.
    EXPECT_EQ(l->image, (Rect{48 - 1, 78 - 1, 120, 160}));
}

TEST(LayoutTest, BorderlessPagesUseTheirOwnBlock) {
    const auto l = lay_out({0, 0, 216, 316}, paper(), page(1040, 1560, false, false));
    ASSERT_TRUE(l);
    // The offset of -20 becomes -4 on screen, left of the sheet's edge at 8.
    EXPECT_LT(l->printable.x, l->paper.x) << "a borderless image runs past the sheet";
}

// Three separate reasons: a paper without size, a control that the margins use up (16 - 2 * 8 =
// 0), and a page without pixels.
TEST(LayoutTest, NothingToLayOutGivesNoLayout) {
    EXPECT_FALSE(lay_out({0, 0, 216, 316}, m3::PaperInfo{}, page(800, 1200, false, true)));
    EXPECT_FALSE(lay_out({0, 0, 16, 16}, paper(), page(800, 1200, false, true)));
    EXPECT_FALSE(lay_out({0, 0, 216, 316}, paper(), page(0, 0, false, true)));
}

}  // namespace
