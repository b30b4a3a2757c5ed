// The neighbourhood passes: noise reduction, soft focus and local tone correction.
#include <gtest/gtest.h>

#include "color_fixture.h"
#include "imageproc/color/block_window.h"
#include "imageproc/color/local_tone.h"
#include "imageproc/color/noise_reduction.h"
#include "imageproc/color/soft_focus.h"

namespace m3::imageproc::color {
namespace {

using testing::Picture;
using testing::Ycc;

// Runs the noise, soft focus and local tone passes directly on small pictures, without going
// through process_color. A Picture is wrapped in a YccImage that points at its own bytes, so the
// passes work in place and the tests keep a copy wherever they need the original. Flat pictures
// show that nothing drifts, single spikes and edges give values that can be worked out by hand,
// and the helpers for weights, strengths and block layout are checked on their own.
YccImage view(Picture& p) {
    return {p.bytes().data(), std::size_t(p.stride()), p.width(), (p.width() + 1) / 2, p.height()};
}
// The width is rounded up to a whole chroma pair: a picture 9 wide gives a region 10 wide.
Region whole(const Picture& p) { return {0, 0, (p.width() + 1) & ~1, p.height()}; }

TEST(NoiseReduction, LeavesFlatAreasFlat) {
    for (bool strong : {false, true})
        for (int level : {0, 77, 255}) {
            Picture pic(9, 7);
            pic.fill({level, 140, 100});
            const auto before = pic.bytes();
            apply_noise_reduction(view(pic), whole(pic), strong);
            EXPECT_EQ(pic.bytes(), before) << level << (strong ? " strong" : "");
        }
}

TEST(NoiseReduction, PullsASpikeIntoItsNeighboursRangeAndKeepsTheBorder) {
    Picture pic(8, 5);
    pic.fill({100, 128, 128});
    pic.set(3, 2, {200, 128, 128});
    pic.set(0, 2, {200, 128, 128});  // on the image border
    apply_noise_reduction(view(pic), whole(pic), false);
    // The spike is held to the range of its neighbours, all 100. Exactly 100 also shows that the
    // neighbours are read as they were: had the pixels above and to the left already been blended
    // to 106, the result would be higher.
    EXPECT_EQ(pic.luma(3, 2), 100);
    EXPECT_EQ(pic.luma(0, 2), 200);
}

TEST(NoiseReduction, BlendsWithTheFourNeighboursByTheWeight) {
    // Beside a spike of 200 in a flat 100 with quiet chroma (w = 8): normal strength gives
    // ((128 - 32) 100 + 8 (100 + 100 + 200 + 100)) >> 7 = 106, strong (n = 2) gives 112.
    for (auto [strong, expected] : {std::pair{false, 106}, {true, 112}}) {
        Picture pic(8, 5);
        pic.fill({100, 128, 128});
        pic.set(3, 2, {200, 128, 128});
        // Strong doubles the weight of each neighbour to 16 and leaves 128 - 64 = 64 for the
        // centre: (64 * 100 + 16 * 500) >> 7 = 14400 >> 7 = 112. The weights add up to 128 at
        // either strength, which is what keeps flat areas at their level.
        apply_noise_reduction(view(pic), whole(pic), strong);
        EXPECT_EQ(pic.luma(2, 2), expected) << strong;
        EXPECT_EQ(pic.luma(3, 1), expected) << strong;
    }
}

TEST(NoiseReduction, BlendsLessWhereTheChromaIsBusy) {
    EXPECT_EQ(noise_weight(0), 8);
    EXPECT_EQ(noise_weight(3), 8);
    EXPECT_EQ(noise_weight(4), 8);
    // From 12 on the neighbours have no weight, so the centre keeps all 128 parts; the weight is
    // still full at 4.
    EXPECT_EQ(noise_weight(12), 0);
    EXPECT_EQ(noise_weight(200), 0);
    // A ramp keeps its values under strong chroma activity (weight 0, only the clamp).
    Picture pic(8, 5);
    // Cb jumps by 140 from pair to pair, far beyond 12. The luma rises steadily along both axes,
    // so an inner pixel lies between its neighbours and the clamp has nothing to change.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) pic.set(x, y, {20 * x + 3 * y, (x / 2) % 2 ? 60 : 200, 128});
    const Picture before = pic;
    apply_noise_reduction(view(pic), whole(pic), true);
    EXPECT_EQ(pic.bytes(), before.bytes());
}

TEST(SoftFocus, LeavesFlatAreasFlatAndSoftensASpike) {
    for (int strength : {256, 128, 0}) {
        Picture pic(11, 6);
        pic.fill({123, 128, 128});
        const auto flat = pic.bytes();
        apply_soft_focus(view(pic), whole(pic), strength);
        EXPECT_EQ(pic.bytes(), flat) << strength;
    }
    Picture pic(11, 6);
    pic.fill({100, 128, 128});
    pic.set(5, 3, {220, 128, 128});
    apply_soft_focus(view(pic), whole(pic), 256);
    EXPECT_LT(pic.luma(5, 3), 110);  // limited to the range of its neighbours, then blurred
}

TEST(SoftFocus, BlursAnEdgeAndStaysInsideTheRegion) {
    Picture pic(12, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) pic.set(x, y, {x < 6 ? 40 : 200, 128, 128});
    const Picture before = pic;
    // Covers columns 2 to 9 and rows 1 to 6, so the edge between columns 5 and 6 lies inside, with
    // untouched pixels on all four sides.
    const Region region{2, 1, 8, 6};
    apply_soft_focus(view(pic), region, 256);
    EXPECT_GT(pic.luma(5, 3), 40);
    EXPECT_LT(pic.luma(6, 3), 200);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            if (y < 1 || y >= 7 || x < 2 || x >= 10) {
                EXPECT_EQ(pic.luma(x, y), before.luma(x, y)) << x << "," << y;
            }
}

TEST(SoftFocus, StrengthScalesWithTheReferenceWidth) {
    // The results fit 256 * first / second, capped at 256: 500 over 1000 gives 128, and 1000 over
    // 500 stays at 256 instead of 512. A second argument of 0 gives full strength.
    EXPECT_EQ(soft_focus_strength(1000, 500), 256);
    EXPECT_EQ(soft_focus_strength(500, 1000), 128);
    EXPECT_EQ(soft_focus_strength(1000, 1000), 256);
    EXPECT_EQ(soft_focus_strength(1000, 0), 256);
}

struct BlockLayoutCase {
    int width, height;
    int block_width, block_height, columns, rows;  // columns 0: skipped
};

class LocalToneLayout : public ::testing::TestWithParam<BlockLayoutCase> {};

TEST_P(LocalToneLayout, FollowsTheRegionSize) {
    const auto& c = GetParam();
    const LocalToneBlocks b = local_tone_blocks(c.width, c.height);
    EXPECT_EQ(b.columns, c.columns);
    // For a skipped size only the column count is checked, since there is no layout to compare.
    if (c.columns == 0) return;
    EXPECT_EQ(b.block_width, c.block_width);
    EXPECT_EQ(b.block_height, c.block_height);
    EXPECT_EQ(b.rows, c.rows);
}

// A partly filled last block counts as a whole one: 2480 / 38 is 65.3 and gives 66 columns, 200 /
// 3 is 66.7 and gives 67. The smallest size that passes is 35 x 23, and swapping the sides swaps
// the layout.
INSTANTIATE_TEST_SUITE_P(Sizes, LocalToneLayout,
                         ::testing::Values(BlockLayoutCase{100, 30, 1, 1, 100, 30},
                                           BlockLayoutCase{100, 22, 0, 0, 0, 0},  // shorter side below 23
                                           BlockLayoutCase{34, 30, 0, 0, 0, 0},   // longer side below 35
                                           BlockLayoutCase{30, 34, 0, 0, 0, 0},
                                           BlockLayoutCase{35, 23, 1, 1, 35, 23},
                                           BlockLayoutCase{2480, 3508, 38, 36, 66, 98},
                                           BlockLayoutCase{3508, 2480, 36, 38, 98, 66},
                                           BlockLayoutCase{200, 23, 3, 1, 67, 23},
                                           BlockLayoutCase{1, 1, 0, 0, 0, 0}));

TEST(LocalTone, SmoothingKeepsUniformMeansAndRespectsEdges) {
    const std::vector<int> uniform(30, 5000);
    EXPECT_EQ(smooth_block_means(uniform, 6, 5), uniform);
    // A bright half and a dark half far apart in value: they do not mix.
    std::vector<int> split(36);
    // Six columns by six rows, three columns at 2000 and three at 30000. Within a half the means
    // are equal, so any change in the result can only come from mixing across the boundary.
    for (int i = 0; i < 36; ++i) split[std::size_t(i)] = (i % 6) < 3 ? 2000 : 30000;
    EXPECT_EQ(smooth_block_means(split, 6, 6), split);
}

TEST(LocalTone, BlackStaysBlackWhateverItsSurroundings) {
    Picture pic(120, 60);
    // Black pixels lie on every third diagonal, among 20 in the left half and 230 in the right, so
    // they meet both dark and bright surroundings.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) pic.set(x, y, {(x + y) % 3 == 0 ? 0 : (x < 60 ? 20 : 230), 128, 128});
    const Picture before = pic;
    for (int set = 0; set < 3; ++set) {
        Picture work = before;
        apply_local_tone(view(work), whole(work), set);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x)
                if (before.luma(x, y) == 0) {
                    ASSERT_EQ(work.luma(x, y), 0) << x << "," << y << " set " << set;
                }
    }
}

TEST(LocalTone, LiftsShadowsInDarkSurroundingsMoreThanInBrightOnes) {
    Picture pic(140, 70);
    // The left half is 30 throughout; the right half is 240 with every fourth pixel 30. The same
    // input level can thus be compared in two surroundings.
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 140; ++x) pic.set(x, y, {x < 70 ? 30 : ((x + y) % 4 ? 240 : 30), 128, 128});
    apply_local_tone(view(pic), whole(pic), 0);
    const int dark_surround = pic.luma(20, 35);
    // Starting from 255 makes the comparison below fail if the loop finds no dark pixel. In row 35
    // it finds columns 113 and 117 and keeps the latter.
    int bright_surround = 255;
    for (int x = 110; x < 120; ++x)
        if ((x + 35) % 4 == 0) bright_surround = pic.luma(x, 35);
    EXPECT_GT(dark_surround, 30);
    EXPECT_GT(dark_surround, bright_surround);
    EXPECT_GE(pic.luma(111, 35), 238);  // highlights keep about their value
}

TEST(LocalTone, SkipsRegionsBelowTheBlockRule) {
    // Long enough, but 22 is one short of the 23 needed on the shorter side, so not a byte may
    // change.
    Picture pic(100, 22);
    pic.fill({30, 128, 128});
    const auto before = pic.bytes();
    apply_local_tone(view(pic), whole(pic), 0);
    EXPECT_EQ(pic.bytes(), before);
}

}  // namespace
}  // namespace m3::imageproc::color
