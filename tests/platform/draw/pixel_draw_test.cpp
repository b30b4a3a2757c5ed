// Drawing onto pixels: frames, edges, pens, clipping, gradients and the window case of
// an origin with an update region.
#include <gtest/gtest.h>

#include "draw_fixtures.h"
#include "host/draw/device_context.h"

namespace host::draw {
namespace {

using testing::ink_box;
using testing::ink_count;
using testing::kWhite;

// Both colours differ from the white that a new bitmap starts with, so whatever is drawn in them
// counts as ink.
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

// A bitmap with a target drawing into it. The bitmap is declared first because members are built
// in that order and the target's constructor takes it.
struct Canvas {
    explicit Canvas(int w = 40, int h = 30) : bitmap(w, h), target(bitmap) {}
    Bitmap bitmap;
    PixelTarget target;
};

TEST(PixelDraw, FillAndFrameCoverExactlyTheirRectangle) {
    Canvas c;
    DeviceContext dc(c.target);
    dc.fill_rect({2, 3, 12, 8}, kRed);
    EXPECT_EQ(ink_box(c.bitmap), (Rect{2, 3, 12, 8}));
    // Right and bottom edges are exclusive: 12 - 2 = 10 columns and 8 - 3 = 5 rows.
    EXPECT_EQ(ink_count(c.bitmap, c.bitmap.bounds()), 10 * 5);

    Canvas f;
    DeviceContext fdc(f.target);
    fdc.frame_rect({5, 5, 15, 11}, kBlue);
    EXPECT_EQ(ink_box(f.bitmap), (Rect{5, 5, 15, 11}));
    EXPECT_EQ(ink_count(f.bitmap, {6, 6, 14, 10}), 0) << "a frame leaves its inside alone";
    // The frame is 10 wide and 6 high: two full rows of 10, and two columns of 4 once the corners,
    // already counted in the rows, are left out.
    EXPECT_EQ(ink_count(f.bitmap, f.bitmap.bounds()), 2 * 10 + 2 * 4);
}

TEST(PixelDraw, WindowOriginAndUpdateRegionBoundEverything) {
    // A child window at (10, 5) of its top-level bitmap whose update region is part of it.
    Canvas c;
    const Rect update{12, 6, 30, 20};
    // The region is given in device coordinates, while drawing calls use logical ones that are
    // moved by the origin. The fill below therefore starts at device (10, 5) and is cut to the
    // update region.
    DeviceContext dc(c.target, {10, 5}, Region(update));
    dc.fill_rect({0, 0, 100, 100}, kRed);
    EXPECT_EQ(ink_box(c.bitmap), update);

    // Selecting or resetting the clip never reaches outside the update region.
    Canvas c2;
    DeviceContext dc2(c2.target, {10, 5}, Region(update));
    // Far larger than the window on purpose: a selected clip is combined with the update region
    // and cannot replace it.
    dc2.select_clip({-50, -50, 500, 500});
    dc2.fill_rect({-10, -10, 100, 100}, kRed);
    EXPECT_EQ(ink_box(c2.bitmap), update);
    dc2.reset_clip();
    // The clip box is reported in logical coordinates, so the device rectangle {12, 6, 30, 20}
    // comes back as {2, 1, 20, 15}.
    EXPECT_EQ(dc2.clip_box(), (update.offset(-10, -5)));
    dc2.fill_rect({0, 0, 1, 1}, kBlue);  // logical (0,0) is device (10,5): outside
    EXPECT_EQ(c2.bitmap.rgb(10, 5), (Rgb{255, 255, 255}));
}

TEST(PixelDraw, BorrowedPixelsKeepTheirStride) {
    // A frame buffer of 10 x 4 pixels, 16 a row: the six padding pixels of each row are
    // never written, whatever is drawn.
    std::vector<std::uint32_t> buffer(16 * 4, 0x00123456u);
    PixelTarget t(PixelView(buffer.data(), 10, 4, 16));
    DeviceContext dc(t);
    // Overshoots all four sides, so both the clipping and the step from row to row are put to the
    // test.
    dc.fill_rect({-5, -5, 50, 50}, kRed);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(buffer[y * 16 + x], x < 10 ? pack(kRed) : 0x00123456u) << x << "," << y;
    // A buffer kept as 0x00RRGGBB gets its colours in that form, from every kind of call.
    std::vector<std::uint32_t> xrgb(8 * 8, 0);
    // The last argument is 0 here, and the expected values have a zero top byte. Fills, lines and
    // stretched bitmaps are each tried, as each has to store that form.
    PixelTarget xt(PixelView(xrgb.data(), 8, 8, 8, 0));
    DeviceContext xdc(xt);
    xdc.fill_rect({0, 0, 8, 2}, kRed);
    xdc.set_pen({PenStyle::Solid, kBlue, 1});
    xdc.move_to({0, 3});
    xdc.line_to({8, 3});
    const auto dib = Dib::from_bitmap(Bitmap(2, 2, pack(kRed)), {0, 0, 2, 2});
    xdc.stretch_dib({0, 5, 8, 8}, dib.view());
    // Indices are row * 8 + column: the fill at (0, 0), the line at (2, 3) and the stretched
    // bitmap at (4, 6).
    EXPECT_EQ(xrgb[0], 0x00FF0000u);
    EXPECT_EQ(xrgb[3 * 8 + 2], 0x000000FFu);
    EXPECT_EQ(xrgb[6 * 8 + 4], 0x00FF0000u);
    // A view that cannot be right draws nothing.
    PixelTarget bad(PixelView(buffer.data(), 20, 4, 16));
    EXPECT_EQ(bad.extent(), (Size{0, 0}));
}

TEST(PixelDraw, ClipRectanglesAndPathsLimitDrawing) {
    Canvas c;
    DeviceContext dc(c.target);
    dc.intersect_clip({0, 0, 20, 20});
    // A second intersect narrows the first: {0, 0, 20, 20} and {10, 10, 40, 40} leave {10, 10, 20,
    // 20}.
    dc.intersect_clip({10, 10, 40, 40});
    dc.fill_rect(c.bitmap.bounds(), kRed);
    EXPECT_EQ(ink_box(c.bitmap), (Rect{10, 10, 20, 20}));

    Canvas p;
    DeviceContext pdc(p.target);
    const std::vector<std::vector<Point>> triangle{{{0, 0}, {20, 0}, {0, 20}}};
    // The hypotenuse runs along x + y = 20, so (1, 1) is inside and (15, 15), with a sum of 30, is
    // well outside.
    pdc.select_clip_path(triangle);
    pdc.fill_rect(p.bitmap.bounds(), kRed);
    EXPECT_EQ(p.bitmap.rgb(1, 1), kRed);
    EXPECT_EQ(p.bitmap.rgb(15, 15), (Rgb{255, 255, 255})) << "below the hypotenuse";
    EXPECT_EQ(p.bitmap.rgb(25, 2), (Rgb{255, 255, 255}));

    // The same triangle combined with a clip rectangle keeps only their common part.
    Canvas q;
    DeviceContext qdc(q.target);
    qdc.select_clip({0, 0, 10, 30});
    // With true the path is combined with the current clip. (15, 2) fails the rectangle because 15
    // >= 10, and (5, 18) fails the triangle because 5 + 18 > 20.
    qdc.select_clip_path(triangle, true);
    qdc.fill_rect(q.bitmap.bounds(), kRed);
    EXPECT_EQ(q.bitmap.rgb(1, 1), kRed);
    EXPECT_EQ(q.bitmap.rgb(15, 2), (Rgb{255, 255, 255})) << "in the triangle, outside the rectangle";
    EXPECT_EQ(q.bitmap.rgb(5, 18), (Rgb{255, 255, 255})) << "in the rectangle, outside the triangle";

    // Save and restore bring the earlier clip back.
    Canvas s;
    DeviceContext sdc(s.target);
    sdc.save();
    sdc.select_clip({0, 0, 5, 5});
    ASSERT_TRUE(sdc.restore());
    // One save allows one restore; a further one reports failure, and the fill below shows that
    // the full clip is still in force.
    EXPECT_FALSE(sdc.restore());
    sdc.fill_rect({0, 0, 10, 10}, kRed);
    EXPECT_EQ(ink_box(s.bitmap), (Rect{0, 0, 10, 10}));
}

// One line to draw, with sample pixels that must be inked or must stay white; pixels in neither
// list are not checked. The name becomes part of the test's name, so it has to be unique and made
// of letters, digits or underscores.
struct PenCase {
    const char* name;
    PenStyle style;
    Point from, to;
    std::vector<Point> on;
    std::vector<Point> off;
};

class Pens : public ::testing::TestWithParam<PenCase> {};

TEST_P(Pens, DrawTheirPattern) {
    const PenCase& pc = GetParam();
    Canvas c;
    DeviceContext dc(c.target);
    dc.set_pen({pc.style, kRed, 1});
    dc.move_to(pc.from);
    dc.line_to(pc.to);
    // The position moves to the end point even though that pixel is left unpainted, and even with
    // a null pen. Joined lines depend on this: the next one starts there and paints it.
    EXPECT_EQ(dc.position(), pc.to);
    for (Point p : pc.on) EXPECT_EQ(c.bitmap.rgb(p.x, p.y), kRed) << p.x << "," << p.y;
    for (Point p : pc.off) EXPECT_EQ(c.bitmap.rgb(p.x, p.y), (Rgb{255, 255, 255})) << p.x << "," << p.y;
}

// Dots count from the start point, so offsets 0, 2, 4 are inked whichever way the line runs. In
// the last case the ends are 4,000,000,000 apart, more than a 32-bit int holds, and the line still
// has to reach both columns 0 and 39 of the canvas.
INSTANTIATE_TEST_SUITE_P(
    Lines, Pens,
    ::testing::Values(
        PenCase{"SolidLeavesTheEndPoint", PenStyle::Solid, {2, 4}, {8, 4}, {{2, 4}, {5, 4}, {7, 4}}, {{8, 4}, {1, 4}}},
        PenCase{"DottedEveryOtherPixel", PenStyle::Dot, {0, 1}, {10, 1}, {{0, 1}, {2, 1}, {4, 1}, {6, 1}, {8, 1}},
                {{1, 1}, {3, 1}, {5, 1}, {7, 1}, {9, 1}, {10, 1}}},
        PenCase{"DottedVertical", PenStyle::Dot, {3, 0}, {3, 6}, {{3, 0}, {3, 2}, {3, 4}}, {{3, 1}, {3, 3}, {3, 5}}},
        PenCase{"Diagonal", PenStyle::Solid, {0, 0}, {5, 5}, {{0, 0}, {2, 2}, {4, 4}}, {{5, 5}, {1, 0}}},
        PenCase{"NullDrawsNothing", PenStyle::Null, {0, 0}, {10, 0}, {}, {{0, 0}, {5, 0}}},
        PenCase{"FarOutsideStillDrawsTheVisiblePart", PenStyle::Solid, {-2000000000, 3}, {2000000000, 3},
                {{0, 3}, {39, 3}}, {{0, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Colours for the two rings of an edge, outer and inner, each split into its top-left and
// bottom-right sides. The order of the fields is the order of the initialisers further down.
struct EdgeCase {
    const char* name;
    unsigned edge;
    SysColor outer_top_left, outer_bottom_right, inner_top_left, inner_bottom_right;
};

class Edges : public ::testing::TestWithParam<EdgeCase> {};

// For {4, 4, 20, 16} the outer ring lies on rows 4 and 15 and columns 4 and 19, the inner one on
// rows 5 and 14. The samples sit in mid-side, away from the corners where two colours meet.
TEST_P(Edges, UseTheSystemColoursOfEachRing) {
    const EdgeCase& ec = GetParam();
    Canvas c;
    DeviceContext dc(c.target);
    Rect r{4, 4, 20, 16};
    dc.draw_edge(r, ec.edge, BorderRect | BorderAdjust);
    EXPECT_EQ(r, (Rect{6, 6, 18, 14})) << "two rings drawn, two pixels taken";
    EXPECT_EQ(c.bitmap.rgb(10, 4), system_color(ec.outer_top_left));
    EXPECT_EQ(c.bitmap.rgb(4, 10), system_color(ec.outer_top_left));
    EXPECT_EQ(c.bitmap.rgb(10, 15), system_color(ec.outer_bottom_right));
    EXPECT_EQ(c.bitmap.rgb(19, 10), system_color(ec.outer_bottom_right));
    EXPECT_EQ(c.bitmap.rgb(10, 5), system_color(ec.inner_top_left));
    EXPECT_EQ(c.bitmap.rgb(10, 14), system_color(ec.inner_bottom_right));
    // By now r has been shrunk by draw_edge, so this looks at the area within both rings, which
    // has to stay untouched.
    EXPECT_EQ(ink_count(c.bitmap, r), 0);
}

// Etched pairs the outer ring of Sunken with the inner ring of Raised, which reads as a groove.
INSTANTIATE_TEST_SUITE_P(
    ThreeD, Edges,
    ::testing::Values(EdgeCase{"Raised", EdgeRaised, SysColor::Light3D, SysColor::DarkShadow3D, SysColor::ButtonHighlight,
                               SysColor::ButtonShadow},
                      EdgeCase{"Sunken", EdgeSunken, SysColor::ButtonShadow, SysColor::ButtonHighlight,
                               SysColor::DarkShadow3D, SysColor::Light3D},
                      EdgeCase{"Etched", EdgeEtched, SysColor::ButtonShadow, SysColor::ButtonHighlight,
                               SysColor::ButtonHighlight, SysColor::ButtonShadow}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PixelDraw, OneSidedEdgeDrawsOnlyThatSide) {
    Canvas c;
    DeviceContext dc(c.target);
    Rect r{4, 4, 20, 16};
    // One ring and one side give a single row, y = 4, over the full width from 4 to 20.
    dc.draw_edge(r, EdgeSunkenOuter, BorderTop);
    EXPECT_EQ(r, (Rect{4, 4, 20, 16})) << "without BorderAdjust the rectangle stays";
    EXPECT_EQ(ink_box(c.bitmap), (Rect{4, 4, 20, 5}));
}

TEST(PixelDraw, FocusRectangleIsDottedOnTheBorder) {
    Canvas c;
    DeviceContext dc(c.target);
    dc.focus_rect({2, 2, 12, 9});
    // The ink reaches columns 2 to 11 and rows 2 to 8, so none of the four sides may be missing
    // even though only every other pixel is drawn.
    EXPECT_EQ(ink_box(c.bitmap), (Rect{2, 2, 12, 9}));
    EXPECT_NE(c.bitmap.pixel(2, 2), kWhite);
    EXPECT_EQ(c.bitmap.pixel(3, 2), kWhite);
    EXPECT_NE(c.bitmap.pixel(4, 2), kWhite);
    EXPECT_EQ(ink_count(c.bitmap, {3, 3, 11, 8}), 0);
}

TEST(PixelDraw, PolygonFillsWithTheBrushAndOutlinesWithThePen) {
    Canvas c;
    DeviceContext dc(c.target);
    dc.set_brush(kBlue);
    dc.set_pen({PenStyle::Solid, kRed, 1});
    const std::vector<Point> square{{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    dc.polygon(square);
    EXPECT_EQ(c.bitmap.rgb(10, 10), kBlue);
    EXPECT_EQ(c.bitmap.rgb(5, 5), kRed);
    // The outline passes through the corner points themselves, so column 15 is painted, whereas a
    // filled rectangle ending at 15 would stop at column 14.
    EXPECT_EQ(c.bitmap.rgb(15, 10), kRed);
    EXPECT_EQ(c.bitmap.rgb(20, 20), (Rgb{255, 255, 255}));
}

TEST(PixelDraw, EllipseStaysInsideItsRectangle) {
    Canvas c;
    DeviceContext dc(c.target);
    dc.set_brush(kBlue);
    dc.set_pen({PenStyle::Solid, kRed, 1});
    dc.ellipse({4, 4, 36, 26});
    // The exact curve is left open; what is fixed is that neither pen nor brush crosses the
    // rectangle. The point (20, 15) tested below is its centre.
    const Rect ink = ink_box(c.bitmap);
    EXPECT_GE(ink.left, 4);
    EXPECT_GE(ink.top, 4);
    EXPECT_LE(ink.right, 36);
    EXPECT_LE(ink.bottom, 26);
    EXPECT_EQ(c.bitmap.rgb(20, 15), kBlue) << "the middle is filled";
    EXPECT_EQ(c.bitmap.pixel(5, 5), kWhite) << "the corners are not";
    EXPECT_EQ(c.bitmap.pixel(35, 25), kWhite);
}

TEST(PixelDraw, HorizontalGradientRunsFromFirstToSecondColour) {
    Canvas c(64, 8);
    DeviceContext dc(c.target);
    // Channels are 16 bits wide, and 0xFF00 / 256 = 255 is full strength. Over 64 columns one step
    // is about 4, so a limit of 5 allows for sampling at a pixel's edge or at its centre.
    const GradientVertex v[] = {{0, 0, 0xFF00, 0, 0, 0}, {64, 8, 0, 0, 0xFF00, 0}};
    const GradientRect r[] = {{0, 1}};
    dc.gradient_fill(v, r, false);
    const Rgb left = c.bitmap.rgb(0, 4), right = c.bitmap.rgb(63, 4);
    EXPECT_GE(left.r, 250);
    EXPECT_LE(left.b, 5);
    EXPECT_GE(right.b, 250);
    EXPECT_LE(right.r, 5);
    // Red may stay level between neighbours but never rise, which rules out banding that jumps
    // back.
    for (int x = 1; x < 64; ++x) EXPECT_LE(c.bitmap.rgb(x, 4).r, c.bitmap.rgb(x - 1, 4).r);
    EXPECT_EQ(c.bitmap.rgb(30, 0), c.bitmap.rgb(30, 7)) << "constant down a column";
}

TEST(PixelDraw, VerticalAndTriangleGradients) {
    Canvas c(8, 64);
    DeviceContext dc(c.target);
    const GradientVertex v[] = {{0, 0, 0, 0xFF00, 0, 0}, {8, 64, 0, 0, 0, 0}};
    const GradientRect r[] = {{0, 1}};
    dc.gradient_fill(v, r, true);
    EXPECT_GE(c.bitmap.rgb(4, 0).g, 250);
    EXPECT_LE(c.bitmap.rgb(4, 63).g, 5);

    Canvas t(40, 40);
    DeviceContext tdc(t.target);
    const GradientVertex tv[] = {{0, 0, 0xFF00, 0, 0, 0}, {40, 0, 0, 0xFF00, 0, 0}, {0, 40, 0, 0, 0xFF00, 0}};
    const GradientTriangle tri[] = {{0, 1, 2}};
    tdc.gradient_fill(tv, tri);
    EXPECT_GE(t.bitmap.rgb(0, 0).r, 240);
    // The corner pixels themselves are not hit exactly: at x = 38 of 40 the green is about 95
    // percent, some 242, so the limits are looser than for the rectangles.
    EXPECT_GE(t.bitmap.rgb(38, 0).g, 220);
    EXPECT_GE(t.bitmap.rgb(0, 38).b, 220);
    EXPECT_EQ(t.bitmap.pixel(35, 35), kWhite) << "outside the triangle";
    // Indices past the vertices are skipped, not read.
    const GradientTriangle bad[] = {{0, 1, 7}};
    Canvas u(10, 10);
    DeviceContext udc(u.target);
    udc.gradient_fill(tv, bad);
    EXPECT_EQ(ink_count(u.bitmap, u.bitmap.bounds()), 0);
}

}  // namespace
}  // namespace host::draw
