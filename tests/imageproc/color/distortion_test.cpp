// The lens distortions: their geometry on small grids, and that the in-place order
// reads no pixel it has already rewritten.
#include "imageproc/color/distortion.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "color_fixture.h"
#include "imageproc/color/color_processing.h"

namespace m3::imageproc::color {
namespace {

using testing::Job;
using testing::Picture;

// Checks the lens effects 10 and 11 at two levels: lens_source as plain geometry, from an output
// position to the position it reads, and process_color on whole pictures. The geometry tests use
// hand-worked positions first and then bounds over a full grid. The picture tests compare a run
// into a separate buffer with a run in place, and measure what magnifying does to a stripe.
struct SourceCase {
    int effect, width, height, x, y;
    Position expected;
};

class LensSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(LensSource, MapsOutputToSource) {
    const auto& c = GetParam();
    EXPECT_EQ(lens_source(LensGeometry(c.width, c.height), c.effect, c.x, c.y), c.expected);
}

// Worked by hand for a 16 x 16 region: centre (8, 8), radius 8.
INSTANTIATE_TEST_SUITE_P(
    Grid16, LensSource,
    ::testing::Values(SourceCase{10, 16, 16, 8, 8, {8, 8}},    // the centre stays
                      SourceCase{11, 16, 16, 8, 8, {8, 8}},
                      SourceCase{10, 16, 16, 4, 8, {5, 8}},    // magnified: reads nearer the centre
                      SourceCase{11, 16, 16, 4, 8, {3, 8}},    // shrunk: reads farther out
                      SourceCase{10, 16, 16, 0, 8, {0, 8}},    // the lens edge stays
                      SourceCase{10, 16, 16, 8, 4, {8, 5}},    // the same vertically
                      SourceCase{11, 16, 16, 8, 4, {8, 3}},
                      SourceCase{10, 16, 16, 0, 0, {0, 0}}));  // a corner stays

TEST(LensGeometry, CentreIsEvenAndRadiusAtLeastOne) {
    const LensGeometry g(7, 5);
    // Half of 7 is 3, yet the centre comes out as 2, the even value below it.
    EXPECT_EQ(g.cx, 2);
    EXPECT_EQ(g.cy, 2);
    EXPECT_EQ(g.radius, 3);
    // A single pixel would halve to a radius of 0; the geometry has to give 1 instead.
    EXPECT_EQ(LensGeometry(1, 1).radius, 1);
}

TEST(LensSource, MagnifyReadsInwardAndShrinkOutwardEverywhere) {
    const int w = 24, h = 16;
    const LensGeometry g(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Position m = lens_source(g, 10, x, y), s = lens_source(g, 11, x, y);
            ASSERT_TRUE(m.x >= 0 && m.x < w && m.y >= 0 && m.y < h);
            ASSERT_TRUE(s.x >= 0 && s.x < w && s.y >= 0 && s.y < h);
            // Compares distances from the centre along each axis; the one pixel of slack leaves
            // room for rounding to whole positions. For shrinking, the slack moves to the source's
            // side because the inequality turns round.
            EXPECT_LE(std::abs(m.x - g.cx), std::abs(x - g.cx) + 1) << x << "," << y;
            EXPECT_LE(std::abs(m.y - g.cy), std::abs(y - g.cy) + 1) << x << "," << y;
            EXPECT_GE(std::abs(s.x - g.cx) + 1, std::abs(x - g.cx)) << x << "," << y;
            EXPECT_GE(std::abs(s.y - g.cy) + 1, std::abs(y - g.cy)) << x << "," << y;
        }
}

TEST(Distortion, InPlaceGivesTheSameResultAsASeparateDestination) {
    for (int effect : {10, 11})
        for (auto [w, h] : {std::pair{24, 16}, {17, 9}, {6, 30}, {3, 3}}) {
            // Steps of 37 and 91 in luma make neighbouring pixels differ, so a pixel read after it
            // was rewritten shows up as a wrong value.
            Picture pic(w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) pic.set(x, y, {(x * 37 + y * 91) % 256, 100 + x % 50, 90 + y % 60});
            const Picture original = pic;
            std::vector<std::uint8_t> out(pic.bytes().size());
            Job separate(pic, 1);
            separate.settings.IP_EffectType = std::int8_t(effect);
            separate.param.Destination = out.data();
            ASSERT_EQ(process_color(separate.param), IMGPROC_OK);
            // The separate run must leave its source alone, since the in-place run below starts
            // from the same picture.
            ASSERT_EQ(pic.bytes(), original.bytes());

            // This run has to come second: it overwrites pic, and its result is then compared with
            // out.
            Job in_place(pic, 1);
            in_place.settings.IP_EffectType = std::int8_t(effect);
            ASSERT_EQ(process_color(in_place.param), IMGPROC_OK);
            EXPECT_EQ(pic.bytes(), out) << "effect " << effect << " " << w << "x" << h;
        }
}

TEST(Distortion, MagnifyingAStripeWidensIt) {
    Picture pic(32, 32);
    // The stripe is four columns wide, 14 to 17, and row 16 runs through the middle of the
    // picture, where the magnifying lens reads nearer the centre. More than four bright columns
    // must result.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) pic.set(x, y, {x >= 14 && x < 18 ? 255 : 0, 128, 128});
    Job job(pic, 1);
    job.settings.IP_EffectType = 10;
    ASSERT_EQ(process_color(job.param), IMGPROC_OK);
    int bright = 0;
    for (int x = 0; x < 32; ++x) bright += pic.luma(x, 16) > 128;
    EXPECT_GT(bright, 4);
}

}  // namespace
}  // namespace m3::imageproc::color
