// The constant tables keep the values they must, and the look-up grid, the tone curve and
// the colour steps behave at their ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "imageproc/color/color_steps.h"
#include "imageproc/color/hue_regions.h"
#include "imageproc/color/lookup_grid.h"
#include "imageproc/color/tables/color_tables.h"
#include "imageproc/color/texture.h"
#include "imageproc/color/tone_curve.h"
#include "imageproc/color/white_balance.h"

namespace m3::imageproc::color {
namespace {

// Pins single values of the constant tables, then checks the code that turns them into colours:
// hue regions, tone curve, colour steps, look-up grid, white gains and texture cells. The grid
// tests build a LookupGrid from a neutral set of inputs, changed where a test needs it, and read
// it back by node and by look-up. A plain eight-corner sum serves as the reference for the
// look-up. Most other checks fix end points, neutral input and the direction of a change, not
// complete outputs.
TEST(Tables, BrightnessAnchors) {
    struct Anchor {
        int b, value;
    };
    // Settings from -7 to 7 have no effect. The two sides mirror each other at 64, but the ends
    // differ: 72 at 127 and -74 at -128.
    for (const Anchor a : {Anchor{1, 0}, {7, 0}, {8, 1}, {64, 21}, {127, 72}, {-1, 0}, {-7, 0}, {-64, -21}, {-128, -74}})
        EXPECT_EQ(brightness_strength(a.b), a.value) << a.b;
    // Stops at 126 because each step also reads b + 1.
    for (int b = -128; b < 127; ++b) EXPECT_LE(brightness_strength(b), brightness_strength(b + 1)) << b;
}

TEST(Tables, LocalToneRowsAndPeaks) {
    const int peaks[3] = {16184, 11740, 8192};
    for (int set = 0; set < 3; ++set) {
        // The table is flat and stored row by row, so entry (row, c) is at row * kLocalToneColumns
        // + c. Rows 0 and 64 hold 4096 in every column.
        const auto* t = tables::kLocalToneGains[set];
        for (int c = 0; c < tables::kLocalToneColumns; ++c) {
            EXPECT_EQ(t[c], 4096);
            EXPECT_EQ(t[64 * tables::kLocalToneColumns + c], 4096);
        }
        EXPECT_EQ(*std::max_element(t, t + tables::kLocalToneRows * tables::kLocalToneColumns), peaks[set]);
    }
}

TEST(Tables, ShapingAndSquareRoot) {
    EXPECT_EQ(tables::kToneShaping[0], 0);
    EXPECT_EQ(tables::kToneShaping[30], 0);
    EXPECT_EQ(tables::kToneShaping[255], 0);
    // Below 30 the shaping is allowed to go slightly negative, down to -4, though it is 0 at both
    // 0 and 30.
    EXPECT_EQ(*std::min_element(tables::kToneShaping, tables::kToneShaping + 30), -4);
    EXPECT_EQ(tables::kToneShaping[128], 44);
    EXPECT_EQ(tables::kToneShaping[141], 44);
    EXPECT_EQ(tables::kSqrt[0], 0);
    // Fits 255 * sqrt(i / 255) rounded: 64 gives 127.7 and is stored as 128.
    EXPECT_EQ(tables::kSqrt[64], 128);
    EXPECT_EQ(tables::kSqrt[255], 255);
}

TEST(HueGrid, KeepsNeutralsNeutral) {
    for (int v = 0; v < 256; v += 5) {
        const Rgb r = render_hue({v, v, v});
        EXPECT_EQ(r.r, r.g) << v;
        EXPECT_EQ(r.g, r.b) << v;
        // The top cell spans 240..255 in 16 steps, so values inside it may come out one lower.
        EXPECT_NEAR(r.r, v, v > 240 ? 1 : 0) << v;
    }
}

TEST(HueGrid, RegionsAndModes) {
    EXPECT_EQ(hue_region_of({80, 140, 60}), HueRegion::kGreenish);
    EXPECT_EQ(hue_region_of({100, 150, 230}), HueRegion::kBluish);
    EXPECT_EQ(hue_region_of({220, 170, 140}), HueRegion::kReddish);
    // Grey has no leading channel and falls to the reddish region, so the reddish mode also
    // decides what happens to neutrals.
    EXPECT_EQ(hue_region_of({128, 128, 128}), HueRegion::kReddish);
    Decisions d;
    d.reddish = HueMode::kNone;
    const Rgb skin{220, 170, 140};
    EXPECT_EQ(apply_hue_regions(skin, d).r, 220);
    d.reddish = HueMode::kHalf;
    const Rgb half = apply_hue_regions(skin, d);
    const Rgb full = render_hue(skin);
    // Half mode is the mean of the input and the full rendering, with the odd half dropped by the
    // shift.
    EXPECT_EQ(half.g, (skin.g + full.g) >> 1);
    d.reddish = HueMode::kFull;
    const Rgb negative{-20, 10, 5};
    // A colour with a channel below 0 keeps its red of -20 even in full mode.
    EXPECT_EQ(apply_hue_regions(negative, d).r, -20);
}

TEST(ToneCurve, FullRangeWithoutShapingIsTheIdentity) {
    const ToneCurve c = build_tone_curve(0, 255, 0);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(c[std::size_t(i)], i) << i;
}

TEST(ToneCurve, StretchesAndShapes) {
    const ToneCurve c = build_tone_curve(30, 180, 0);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[255], 255);
    // 105 is the middle of 30..180, so stretching takes it to about (105 - 30) * 255 / 150 = 127.
    EXPECT_GT(c[105], 105);
    for (int i = 1; i < 256; ++i) EXPECT_GE(c[std::size_t(i)], c[std::size_t(i - 1)]);
    const ToneCurve plain = build_tone_curve(0, 255, 0), strong = build_tone_curve(0, 255, 2),
                    normal = build_tone_curve(0, 255, 1);
    // 135 lies between 128 and 141, where the shaping table reads 44, so the three strengths are
    // well apart there. At 255 the shaping is 0 and the end stays put.
    EXPECT_GT(strong[135], normal[135]);
    EXPECT_GT(normal[135], plain[135]);
    EXPECT_EQ(strong[255], 255);
}

// Gives the grid tests a common start: default settings and the tone curve that maps each level to
// itself. A test then changes only the fields it is about.
GridInputs neutral_inputs() {
    GridInputs in;
    in.decisions = decide({false, true}, {}, in.settings);
    in.tone_curve = build_tone_curve(0, 255, 0);
    return in;
}

TEST(LookupGrid, InterpolatesBetweenNodesAndClampsBeyondTheRange) {
    LookupGrid grid;
    grid.build(neutral_inputs());
    // On a node the look-up returns it.
    const Rgb node = grid.node(11, 11, 11);  // level 128
    // Node i stands for level 16 * (i - 3), so 128 is node 11, node 0 is -48 and node 19 is 256.
    const Rgb at = grid.lookup(128, 128, 128);
    EXPECT_EQ(at.r, node.r);
    EXPECT_EQ(at.b, node.b);
    // 255 and above take the top node; far below -48 counts as -48.
    const Rgb top = grid.node(19, 19, 19);
    // 255 does not blend the nodes at 240 and 256 but takes the upper one whole, as do all higher
    // values.
    for (int v : {255, 300, 480}) EXPECT_EQ(grid.lookup(v, v, v).g, top.g) << v;
    const Rgb bottom = grid.node(0, 0, 0);
    for (int v : {-48, -100, -230}) EXPECT_EQ(grid.lookup(v, v, v).g, bottom.g) << v;
    // Half way between two nodes along one axis.
    const Rgb a = grid.node(11, 11, 11), b = grid.node(11, 11, 12);
    // 136 is 8 of 16 steps past the node at 128 on the blue axis, and the other two axes sit on a
    // node, so only two corners count.
    EXPECT_EQ(grid.lookup(128, 128, 136).b, (a.b * 8 + b.b * 8) >> 4);
}

// The weighted sum of the eight corners, written out the plain way.
Rgb reference_lookup(const LookupGrid& grid, int r, int g, int b) {
    // Splits a level into its cell and a fraction in sixteenths: 136 gives cell 11 and fraction 8,
    // -1 gives cell 2 and fraction 15. From 255 on, cell 18 with fraction 16 puts the whole weight
    // on node 19.
    auto axis = [](int x, int& i, int& f) {
        x = std::max(x, kGridMin);
        if (x >= 255) i = 18, f = 16;
        else i = (x >> 4) + 3, f = x & 15;
    };
    int ir, fr, ig, fg, ib, fb;
    axis(r, ir, fr), axis(g, ig, fg), axis(b, ib, fb);
    int sum[3] = {};
    for (int dr = 0; dr < 2; ++dr)
        for (int dg = 0; dg < 2; ++dg)
            for (int db = 0; db < 2; ++db) {
                // The eight weights add up to 16 * 16 * 16 = 4096, which the shift by 12 below
                // divides out. The shift rounds down for negative sums too, and the look-up has to
                // round the same way to match.
                const int w = (dr ? fr : 16 - fr) * (dg ? fg : 16 - fg) * (db ? fb : 16 - fb);
                const Rgb n = grid.node(std::min(ir + dr, 19), std::min(ig + dg, 19), std::min(ib + db, 19));
                sum[0] += w * n.r, sum[1] += w * n.g, sum[2] += w * n.b;
            }
    return {sum[0] >> 12, sum[1] >> 12, sum[2] >> 12};
}

TEST(LookupGrid, EqualsThePlainWeightedSumOfTheCorners) {
    GridInputs in = neutral_inputs();
    // These settings bend the colours unequally, so the nodes differ between channels and a
    // swapped axis or corner would show.
    in.settings.vivid_tone = 1;
    in.settings.effect = 4;
    in.decisions.saturation_boost = true;
    LookupGrid grid;
    grid.build(in);
    // A fixed seed gives the same 20000 colours in every run, so a failure can be repeated.
    unsigned seed = 5;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Each channel falls in -230..469, which reaches past both ends of the grid as well as
        // inside it.
        const int r = int(seed >> 8) % 700 - 230, g = int(seed >> 12) % 700 - 230, b = int(seed >> 4) % 700 - 230;
        const Rgb got = grid.lookup(r, g, b), want = reference_lookup(grid, r, g, b);
        ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b) << r << "," << g << "," << b;
    }
}

TEST(LookupGrid, StaysInsideTheGridRange) {
    GridInputs in = neutral_inputs();
    in.settings.vivid_tone = 3;
    in.settings.brightness = 127;
    in.settings.contrast = 127;
    in.settings.saturation = 127;
    in.gains = {1400, 700, 1100};
    LookupGrid grid;
    grid.build(in);
    // A look-up is an average of nodes with weights that are never negative, so bounding the nodes
    // bounds every look-up as well.
    for (int i = 0; i < kGridLevels; ++i)
        for (int j = 0; j < kGridLevels; ++j)
            for (int k = 0; k < kGridLevels; ++k) {
                const Rgb n = grid.node(i, j, k);
                ASSERT_TRUE(n.r >= kGridMin && n.r <= kGridMax && n.g >= kGridMin && n.g <= kGridMax &&
                            n.b >= kGridMin && n.b <= kGridMax);
            }
}

TEST(ColorSteps, SaturationKeepsGreyAndNeverPassesTheEnds) {
    for (int k : {-64, -10, 10, 63}) {
        const Rgb grey = saturate({90, 90, 90}, k);
        EXPECT_EQ(grey.r, 90);
        EXPECT_EQ(grey.b, 90);
        const Rgb vivid = saturate({250, 120, 30}, k);
        EXPECT_LE(std::max({vivid.r, vivid.g, vivid.b}), 255) << k;
        EXPECT_GE(std::min({vivid.r, vivid.g, vivid.b}), 0) << k;
    }
    const Rgb more = saturate({200, 120, 100}, 40);
    // The input's red and blue are 100 apart, and a positive amount must widen that.
    EXPECT_GT(more.r - more.b, 100);
    EXPECT_EQ(contrast(100, 0, 128), 100);
    // 100 lies below the pivot of 128: a positive amount pushes it farther down, a negative one
    // pulls it up toward the pivot.
    EXPECT_LT(contrast(100, 60, 128), 100);
    EXPECT_GT(contrast(100, -60, 128), 100);
}

TEST(WhiteBalance, GainsTurnTheWhiteGreyWithinTheirLimit) {
    const WhiteGains none = gains_for_white({200, 200, 200}, 1024);
    EXPECT_EQ(none, WhiteGains{});
    const WhiteGains warm = gains_for_white({215, 200, 185}, 1024);
    EXPECT_LT(warm.r, 1024);
    EXPECT_GT(warm.b, 1024);
    // 1024 stands for 1.0 in the gains and for full strength in the second argument; half strength
    // must land between no correction and the full one.
    const WhiteGains half = gains_for_white({215, 200, 185}, 512);
    EXPECT_LT(half.b, warm.b);
    EXPECT_GT(half.b, 1024);
    const WhiteGains extreme = gains_for_white({255, 128, 20}, 1024);
    // Raising blue from 20 to the green's 128 would take a gain of about 6550, far beyond this
    // bound.
    EXPECT_LT(extreme.b, 1024 + 400);  // pulled back toward 1.0
}

TEST(Texture, CellSizesAndCoordinates) {
    auto canvas = TextureOverlay::for_effect(7, 1000, 2000, 0);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->cell(), 64);
    // A cell of 64 pixels spans a tile of 128 steps, so pixel 63 reads step 126 and pixel 64
    // starts the tile again.
    EXPECT_EQ(canvas->tile_coordinate(63), 126);
    EXPECT_EQ(canvas->tile_coordinate(64), 0);
    EXPECT_EQ(TextureOverlay::for_effect(7, 10, 10000, 0)->cell(), 2);
    EXPECT_EQ(TextureOverlay::for_effect(8, 400, 0, 0)->cell(), 100);
    EXPECT_EQ(TextureOverlay::for_effect(9, 400, 0, 0)->cell(), 50);
    // An eighth of 400 is 50, but an eighth of 15 would be 1; the cell does not go below 2 here.
    EXPECT_EQ(TextureOverlay::for_effect(9, 15, 0, 0)->cell(), 2);
    // 99 * 128 / 100 is 126.7, so the coordinate is rounded and not cut off, which would give 126.
    EXPECT_EQ(TextureOverlay::for_effect(8, 400, 0, 0)->tile_coordinate(99), 127);
    EXPECT_FALSE(TextureOverlay::for_effect(6, 400, 0, 0));
    // Turning the page turns the tile.
    auto turned = TextureOverlay::for_effect(9, 400, 0, 180);
    auto upright = TextureOverlay::for_effect(9, 400, 0, 0);
    EXPECT_EQ(turned->offset(0, 0), upright->offset(127, 127));
    // A quarter turn makes (x, y) read (y, 127 - x): (5, 9) becomes (9, 122). The half turn above
    // mirrors both coordinates.
    EXPECT_EQ(TextureOverlay::for_effect(9, 400, 0, 90)->offset(5, 9), upright->offset(9, 122));
}

}  // namespace
}  // namespace m3::imageproc::color
