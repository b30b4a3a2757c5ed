/*
 * Checks the regions that clipping is built on: rectangles cut against each other, and polygons
 * turned into rectangles by the pixel centres they contain. The results are read back as
 * rectangles, bounds or single points.
 */
#include "host/draw/region.h"

#include <gtest/gtest.h>

#include "host/draw/device_context.h"
#include "host/draw/emf_player.h"
#include "host/draw/metafile.h"
#include "host/draw/text.h"

namespace host::draw {
namespace {

TEST(Region, ClipCutsARectangleToTheRegion) {
    Region r = Region(Rect{0, 0, 10, 10}).intersect(Rect{5, 5, 20, 20});
    ASSERT_EQ(r.rects().size(), 1u);
    EXPECT_EQ(r.rects()[0], (Rect{5, 5, 10, 10}));
    EXPECT_TRUE(r.clip(Rect{20, 20, 30, 30}).empty());
}

TEST(Region, PolygonCoversThePixelsWhoseCentresLieInside) {
    // A right triangle: (0,0) (8,0) (0,8). Row y has centre y+0.5; the hypotenuse at that
    // height is x = 7.5 - y, so pixel x is inside when x + 0.5 < 7.5 - y.
    std::vector<std::vector<Point>> polys{{{0, 0}, {8, 0}, {0, 8}}};
    Region r = Region::from_polygons(polys);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(r.contains({x, y}), x < 7 - y) << x << "," << y;
    // In row 7 the condition is x < 0, so that row is empty, and so is column 7; the bounds end at
    // 7, not 8.
    EXPECT_EQ(r.bounds(), (Rect{0, 0, 7, 7}));
}

TEST(Region, SquarePolygonIsOneRectangle) {
    std::vector<std::vector<Point>> polys{{{2, 3}, {12, 3}, {12, 9}, {2, 9}}};
    Region r = Region::from_polygons(polys);
    ASSERT_EQ(r.rects().size(), 1u);
    EXPECT_EQ(r.rects()[0], (Rect{2, 3, 12, 9}));
}

TEST(Region, EvenOddHoleIsOutside) {
    std::vector<std::vector<Point>> polys{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}};
    // (5, 5) lies within both outlines, an even number, and so falls outside.
    Region r = Region::from_polygons(polys);
    EXPECT_TRUE(r.contains({1, 5}));
    EXPECT_FALSE(r.contains({5, 5}));
    EXPECT_TRUE(r.contains({8, 5}));
}

}  // namespace
}  // namespace host::draw
