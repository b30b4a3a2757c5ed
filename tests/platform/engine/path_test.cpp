// Paths: Bézier flattening, fill rules on a star, exact pixel coverage of filled
// rectangles, cosmetic and wide strokes, line drawing and clipping.
#include <cmath>
#include <limits>

#include "engine_fixture.h"

namespace {

using engtest::Bitmap;
using engtest::Brush;
using engtest::fix;
using engtest::Path;
using engtest::polygon;

TEST(Flatten, CurveStaysNearTheTrueCubicAndEndsOnItsEndPoint) {
    Path p(EngCreatePath());
    const double P[4][2] = {{0, 0}, {10, 40}, {50, 40}, {60, 0}};
    PATHOBJ_bMoveTo(p.get(), fix(P[0][0], P[0][1]));
    const EngPointFix ctrl[] = {fix(P[1][0], P[1][1]), fix(P[2][0], P[2][1]), fix(P[3][0], P[3][1])};
    ASSERT_TRUE(PATHOBJ_bPolyBezierTo(p.get(), ctrl, 3));
    EXPECT_EQ(p->flags & PO_BEZIERS, uint32_t(PO_BEZIERS));
    // Called twice: a null buffer only returns the number of points, then the second call fills a
    // buffer of that size.
    std::vector<EngPointFix> pts(PATHOBJ_cFlatten(p.get(), nullptr, 0));
    ASSERT_GT(pts.size(), 8u);
    PATHOBJ_cFlatten(p.get(), pts.data(), uint32_t(pts.size()));
    // Path coordinates count sixteenths of a pixel, so x = 60 is stored as 960. The end point must
    // be hit exactly, or the next segment would not join.
    EXPECT_EQ(pts.back().x, 60 * ENG_FIX_ONE);
    EXPECT_EQ(pts.back().y, 0);
    // Evaluates the cubic directly from its four control points, as a reference that does not
    // depend on the engine's flattening.
    auto curve = [&](double t, int axis) {
        const double u = 1 - t;
        return u * u * u * P[0][axis] + 3 * u * u * t * P[1][axis] + 3 * u * t * t * P[2][axis] + t * t * t * P[3][axis];
    };
    // Every point of the curve lies within a quarter pixel (and rounding) of the polyline.
    for (double t = 0; t <= 1.0; t += 0.01) {
        const double cx = curve(t, 0), cy = curve(t, 1);
        double best = 1e9;
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const double ax = pts[i].x / 16.0, ay = pts[i].y / 16.0, bx = pts[i + 1].x / 16.0, by = pts[i + 1].y / 16.0;
            const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
            // Projects the curve point onto the segment and clamps to its ends, so the distance is
            // to the segment and not to the endless line. A segment of zero length takes s = 0 to
            // avoid dividing by zero.
            const double s = len2 ? std::clamp(((cx - ax) * dx + (cy - ay) * dy) / len2, 0.0, 1.0) : 0;
            best = std::min(best, std::hypot(ax + s * dx - cx, ay + s * dy - cy));
        }
        ASSERT_LE(best, 0.25 + 0.1) << "t=" << t;
    }
    // Bounds hold the control points; the flattened points keep inside them.
    EngRectFix b;
    // The bounds come from the control points and so reach y = 40, while the curve itself peaks at
    // t = 0.5 with 0.375 * 40 + 0.375 * 40 = 30. The extra 1 below allows a sixteenth of a pixel
    // for rounding.
    PATHOBJ_vGetBounds(p.get(), &b);
    EXPECT_EQ(b.bottom, 40 * ENG_FIX_ONE);
    for (const EngPointFix& q : pts) EXPECT_LE(q.y, 30 * ENG_FIX_ONE + 1);  // the curve peaks at 30
}

TEST(Flatten, CountOfThreeIsRequiredForCurves) {
    Path p(EngCreatePath());
    // A cubic segment takes three points, two controls and an end, so two cannot form one.
    const EngPointFix two[] = {fix(1, 1), fix(2, 2)};
    EXPECT_FALSE(PATHOBJ_bPolyBezierTo(p.get(), two, 2));
}

// A five-pointed star drawn in one stroke: the centre pentagon has winding number 2.
Path star(double cx, double cy, double r) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 5; ++i) {
        // Starts at the top, as y grows downwards, and steps 144 degrees, which visits every
        // second point of a regular pentagon. Five steps make two full turns, hence the winding
        // number of 2 in the centre.
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return polygon(pts);
}

struct FillRuleCase {
    uint32_t mode;
    bool centre_filled;
};

class StarFill : public ::testing::TestWithParam<FillRuleCase> {};

TEST_P(StarFill, CentreDependsOnTheRuleAndPointsAreAlwaysFilled) {
    Bitmap dst(100, 100, ENG_FORMAT_24BPP);
    Brush red(EngCreateSolidBrush(engtest::kRed));
    Path p = star(50, 50, 45);
    ASSERT_TRUE(EngFillPath(dst.so(), p.get(), nullptr, red.get(), nullptr, engtest::kCopyPen, GetParam().mode));
    // Winding number 2 is even, so the alternate rule leaves the centre empty, and non-zero, so
    // the winding rule fills it.
    EXPECT_EQ(dst.get(50, 50) == engtest::kRed, GetParam().centre_filled);
    // The tip itself is at (50, 5); five pixels lower the arm is wide enough to cover a whole
    // pixel.
    EXPECT_EQ(dst.get(50, 10), engtest::kRed);  // the top point
    EXPECT_EQ(dst.get(2, 2), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rules, StarFill,
                         ::testing::Values(FillRuleCase{FP_ALTERNATEMODE, false}, FillRuleCase{FP_WINDINGMODE, true}));

TEST(Fill, RectangleCoversExactlyItsPixels) {
    Bitmap dst(20, 20, ENG_FORMAT_8BPP);
    Brush white(EngCreateSolidBrush(engtest::kWhite));
    // Right and bottom edges are exclusive: columns 2 to 11 and rows 3 to 7 give 10 * 5 = 50
    // pixels.
    Path p = polygon({{2, 3}, {12, 3}, {12, 8}, {2, 8}});
    ASSERT_TRUE(EngFillPath(dst.so(), p.get(), nullptr, white.get(), nullptr, engtest::kCopyPen, FP_ALTERNATEMODE));
    EXPECT_EQ(dst.count(255), 50);
    // The same total inside the rectangle as on the whole bitmap means that no pixel was painted
    // outside it.
    EXPECT_EQ(dst.count(255, 2, 3, 12, 8), 50);
}

TEST(Fill, MixAndRuleAreChecked) {
    Bitmap dst(4, 4, ENG_FORMAT_24BPP);
    Path p = polygon({{0, 0}, {4, 0}, {4, 4}});
    // A mix holds a number from 1 to 16 in each of its two bytes, so 0 is not a mix.
    EXPECT_FALSE(EngFillPath(dst.so(), p.get(), nullptr, nullptr, nullptr, 0, FP_ALTERNATEMODE));
    EXPECT_FALSE(EngFillPath(dst.so(), p.get(), nullptr, nullptr, nullptr, engtest::kCopyPen, 7));
    // Mix 16 (white) needs no brush at all.
    EXPECT_TRUE(EngFillPath(dst.so(), p.get(), nullptr, nullptr, nullptr, 0x1010, FP_WINDINGMODE));
    EXPECT_GT(dst.count(engtest::kWhite), 0);
}

TEST(Fill, HugeCoordinatesAreCutToTheSurface) {
    Bitmap dst(10, 10, ENG_FORMAT_24BPP);
    Brush red(EngCreateSolidBrush(engtest::kRed));
    // In sixteenths each corner is 1.6 billion, which still fits in 32 bits, but the 3.2 billion
    // between two corners does not. Edge arithmetic has to be wider than the coordinates.
    Path p = polygon({{-100000000, -100000000}, {100000000, -100000000}, {100000000, 100000000}, {-100000000, 100000000}});
    ASSERT_TRUE(EngFillPath(dst.so(), p.get(), nullptr, red.get(), nullptr, engtest::kCopyPen, FP_WINDINGMODE));
    EXPECT_EQ(dst.count(engtest::kRed), 100);
}

struct LineCase {
    const char* name;
    int x1, y1, x2, y2;
    int pixels;
};

class LineTo : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTo, DrawsUpToButNotIncludingTheEnd) {
    const LineCase c = GetParam();
    Bitmap dst(130, 130, ENG_FORMAT_24BPP);
    Brush red(EngCreateSolidBrush(engtest::kRed));
    ASSERT_TRUE(EngLineTo(dst.so(), nullptr, red.get(), c.x1, c.y1, c.x2, c.y2, nullptr, engtest::kCopyPen));
    EXPECT_EQ(dst.count(engtest::kRed), c.pixels);
    // Skips the start pixel for the empty line and for the line that starts off the surface.
    if (c.pixels && c.x1 >= 0) {
        EXPECT_EQ(dst.get(c.x1, c.y1), engtest::kRed);
    }
    // The end pixel stays black, so that joined lines do not paint a shared point twice, which
    // would show with an inverting mix.
    if (c.x2 >= 0 && c.x2 < 130 && c.y2 >= 0 && c.y2 < 130) {
        EXPECT_EQ(dst.get(c.x2, c.y2), 0u);
    }
}

// A line paints one pixel per step along its longer axis: 100 for the shallow one, although it
// also moves 7 rows. The far line is 2,000,000,020 long, so doubling its length overflows 32 bits;
// only x = 0 to 19 lies on the surface.
INSTANTIATE_TEST_SUITE_P(Cases, LineTo,
                         ::testing::Values(LineCase{"horizontal", 10, 20, 110, 20, 100},
                                           LineCase{"vertical_up", 5, 100, 5, 40, 60},
                                           LineCase{"diagonal", 0, 0, 50, 50, 50},
                                           LineCase{"shallow", 0, 0, 100, 7, 100},
                                           LineCase{"point", 3, 3, 3, 3, 0},
                                           LineCase{"from_far_away", -2000000000, 10, 20, 10, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineTo, ClipAndMixApply) {
    Bitmap dst(20, 1, ENG_FORMAT_24BPP);
    dst.fill(engtest::kRed);
    const EngRect visible{5, 0, 10, 1};
    engtest::Clip clip(EngCreateClip(&visible, 1));
    // Inverting red 0x0000FF gives 0xFFFF00. The line spans all 20 pixels, but the clip lets
    // through only x = 5 to 9.
    ASSERT_TRUE(EngLineTo(dst.so(), clip.get(), nullptr, 0, 0, 20, 0, nullptr, 0x0606));  // 6: invert
    EXPECT_EQ(dst.count(0xFFFF00), 5);
    EXPECT_EQ(dst.count(engtest::kRed), 15);
}

TEST(Stroke, CosmeticPolylineIsOnePixelWide) {
    Bitmap dst(40, 40, ENG_FORMAT_24BPP);
    Brush red(EngCreateSolidBrush(engtest::kRed));
    Path p = polygon({{5, 5}, {30, 5}, {30, 30}, {5, 30}});  // closed square outline
    LINEATTRS line{0, 0, 1};
    ASSERT_TRUE(EngStrokePath(dst.so(), p.get(), nullptr, nullptr, red.get(), nullptr, &line, engtest::kCopyPen));
    // Each side paints its start and leaves its end to the next side, so every corner is counted
    // once.
    EXPECT_EQ(dst.count(engtest::kRed), 4 * 25);
    EXPECT_EQ(dst.get(17, 17), 0u);
}

TEST(Stroke, WideGeometricLineCoversItsWidthThroughTheTransform) {
    Bitmap dst(60, 40, ENG_FORMAT_24BPP);
    Brush red(EngCreateSolidBrush(engtest::kRed));
    Path p(EngCreatePath());
    PATHOBJ_bMoveTo(p.get(), fix(10, 20));
    const EngPointFix end = fix(50, 20);
    PATHOBJ_bPolyLineTo(p.get(), &end, 1);
    // The transform scales the pen and not the path, whose points are already in device pixels:
    // the line stays at y = 20 from x = 10 to 50, while the width of 3 becomes 6.
    const EngXform doubled{2, 0, 0, 2, 0, 0};
    XFORMOBJ* xo = EngCreateXform(&doubled);
    LINEATTRS line{LA_GEOMETRIC, 3.0f, 0};  // 6 pixels on the device
    ASSERT_TRUE(EngStrokePath(dst.so(), p.get(), nullptr, xo, red.get(), nullptr, &line, engtest::kCopyPen));
    EngDeleteXform(xo);
    // Half the width on either side of y = 20 gives rows 17 to 22. The round cap has radius 3 and
    // reaches back to x = 7, so x = 8 is painted and x = 5 is not.
    for (int y = 17; y < 23; ++y) EXPECT_EQ(dst.get(30, y), engtest::kRed) << y;
    EXPECT_EQ(dst.get(30, 16), 0u);
    EXPECT_EQ(dst.get(30, 23), 0u);
    EXPECT_EQ(dst.get(8, 20), engtest::kRed);  // round cap beyond the end point
    EXPECT_EQ(dst.get(5, 20), 0u);
    // The union is painted once: exclusive or leaves no hole where pieces overlap.
    Bitmap x(60, 40, ENG_FORMAT_24BPP);
    // Without a transform the width is given directly in device pixels, the same 6 as before.
    line.geometric_width = 6.0f;
    // Mix 6 inverts, so black painted once turns white and painted twice turns black again. The
    // end points are checked because cap and body overlap there.
    ASSERT_TRUE(EngStrokePath(x.so(), p.get(), nullptr, nullptr, nullptr, nullptr, &line, 0x0606));
    EXPECT_EQ(x.get(10, 20), engtest::kWhite);
    EXPECT_EQ(x.get(50, 20), engtest::kWhite);
}

TEST(Stroke, WidthThatIsNotAPositiveNumberDrawsTheThinnestLine) {
    // NaN needs its own case because every ordered comparison with it is false, so a test for
    // width <= 0 alone would let it through.
    for (float width : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -4.0f}) {
        Bitmap dst(20, 10, ENG_FORMAT_24BPP);
        Path p(EngCreatePath());
        PATHOBJ_bMoveTo(p.get(), fix(2, 5));
        const EngPointFix end = fix(12, 5);
        PATHOBJ_bPolyLineTo(p.get(), &end, 1);
        LINEATTRS line{LA_GEOMETRIC, width, 0};
        ASSERT_TRUE(EngStrokePath(dst.so(), p.get(), nullptr, nullptr, nullptr, nullptr, &line, 0x1010));
        // Ten pixels from x = 2 to 11, as for a cosmetic line: no round caps and no end pixel.
        EXPECT_EQ(dst.count(engtest::kWhite), 10) << width;
    }
}

TEST(Path, OffsetMovesEveryPoint) {
    Path p = polygon({{1, 1}, {3, 1}, {3, 4}});
    // The offset is in whole pixels while the path stores sixteenths, so it must be scaled: left 1
    // - 1 = 0, top 1 + 2 = 3, right 3 - 1 = 2, bottom 4 + 2 = 6.
    PATHOBJ_vOffset(p.get(), EngPoint{-1, 2});
    EngRectFix b;
    PATHOBJ_vGetBounds(p.get(), &b);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 3 * ENG_FIX_ONE);
    EXPECT_EQ(b.right, 2 * ENG_FIX_ONE);
    EXPECT_EQ(b.bottom, 6 * ENG_FIX_ONE);
}

}  // namespace
