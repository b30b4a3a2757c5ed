// The analysis on synthetic scenes: skin, sky and the automatic white balance.
#include <gtest/gtest.h>

#include "color_fixture.h"
#include "imageproc/color/analysis_grid.h"
#include "imageproc/color/cell_statistics.h"
#include "imageproc/color/scene_tests.h"
#include "imageproc/color/white_balance.h"

namespace m3::imageproc::color {
namespace {

using testing::Picture;
using testing::Ycc;

YccImage view(Picture& p) {
    return {p.bytes().data(), std::size_t(p.stride()), p.width(), (p.width() + 1) / 2, p.height()};
}

constexpr Ycc kGrass{90, 110, 105};
constexpr Ycc kSky{170, 165, 110};

// A skin-coloured disc whose cells grow redder as they grow less blue (the way light
// falls across a face), on grass, centred at column fraction cx.
Picture face_scene(double cx) {
    Picture pic(208, 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 208; ++x) {
            const double dx = x - cx * 208, dy = y - 80;
            if (dx * dx / (30.0 * 30.0) + dy * dy / (45.0 * 45.0) < 1) {
                const int shade = int(dx / 3);  // -10..10 across the face
                pic.set(x, y, {170, 128 - 20 - shade, 128 + 25 + shade});
            } else {
                pic.set(x, y, kGrass);
            }
        }
    return pic;
}

TEST(SkinTest, FindsAFaceInTheMiddle) {
    Picture pic = face_scene(0.5);
    EXPECT_TRUE(detect_skin(analyse_grid(view(pic))));
}

TEST(SkinTest, IgnoresSkinColoursAtTheEdgeAndFlatOrangeSurfaces) {
    Picture edge = face_scene(0.08);
    EXPECT_FALSE(detect_skin(analyse_grid(view(edge))));
    Picture wall(208, 160);
    wall.fill({170, 108, 153});  // one orange: no correlation between Cb and Cr
    EXPECT_FALSE(detect_skin(analyse_grid(view(wall))));
}

TEST(SkyTest, FindsBlueSkyAboveTheHorizon) {
    Picture pic(208, 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 208; ++x) pic.set(x, y, y < 60 ? kSky : kGrass);
    EXPECT_TRUE(detect_sky(analyse_grid(view(pic))));
}

TEST(SkyTest, NeedsBrightBlueOutsideTheLowerMiddle) {
    Picture grass(208, 160);
    grass.fill(kGrass);
    EXPECT_FALSE(detect_sky(analyse_grid(view(grass))));
    Picture night(208, 160);
    night.fill({40, 165, 110});  // blue but dark
    EXPECT_FALSE(detect_sky(analyse_grid(view(night))));
    Picture water(208, 160);  // blue only in the lower middle of a wide picture
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 208; ++x) water.set(x, y, (y > 120 && x > 60 && x < 148) ? kSky : kGrass);
    EXPECT_FALSE(detect_sky(analyse_grid(view(water))));
    Picture tall(160, 208);  // a tall picture counts every area
    for (int y = 0; y < 208; ++y)
        for (int x = 0; x < 160; ++x) tall.set(x, y, (y > 160 && x > 50 && x < 110) ? kSky : kGrass);
    EXPECT_TRUE(detect_sky(analyse_grid(view(tall))));
}

// Greys of many levels under a warm cast.
Picture cast_scene(int cb_shift, int cr_shift) {
    Picture pic(208, 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 208; ++x) pic.set(x, y, {20 + (x * 7 + y * 3) % 220, 128 + cb_shift, 128 + cr_shift});
    return pic;
}

TEST(WhiteBalance, CorrectsAWarmCast) {
    Picture pic = cast_scene(-6, 8);
    const AnalysisGrid grid = analyse_grid(view(pic));
    const WhiteGains g = estimate_white_balance(grid, summarise_cells(grid));
    EXPECT_LT(g.r, 1024);
    EXPECT_GT(g.b, 1024);
}

TEST(WhiteBalance, LeavesNeutralPicturesAlone) {
    Picture pic = cast_scene(0, 0);
    const AnalysisGrid grid = analyse_grid(view(pic));
    EXPECT_EQ(estimate_white_balance(grid, summarise_cells(grid)), WhiteGains{});
}

TEST(WhiteBalance, LeavesStronglyColouredPicturesAlone) {
    Picture pic = cast_scene(-70, 70);  // a sunset, not a cast
    const AnalysisGrid grid = analyse_grid(view(pic));
    EXPECT_EQ(estimate_white_balance(grid, summarise_cells(grid)), WhiteGains{});
}

TEST(AnalysisGrid, OrientsItsCellsAndCopesWithTinyPictures) {
    Picture wide(208, 160), tall(160, 208), tiny(3, 1);
    wide.fill(kGrass), tall.fill(kGrass), tiny.fill(kGrass);
    EXPECT_EQ(analyse_grid(view(wide)).columns, 13);
    EXPECT_EQ(analyse_grid(view(tall)).columns, 10);
    const AnalysisGrid g = analyse_grid(view(tiny));
    for (const CellStats& c : g.cells) EXPECT_FALSE(c.sampled);
    const CellSummary s = summarise_cells(g);
    EXPECT_EQ(s.mean_y, 128);
    EXPECT_EQ(s.black_point, 30);
    EXPECT_EQ(s.white_point, 180);
}

}  // namespace
}  // namespace m3::imageproc::color
