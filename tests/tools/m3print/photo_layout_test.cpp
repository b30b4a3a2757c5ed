// Photos are turned to the page's orientation and filled, fitted or stretched into it.
#include <gtest/gtest.h>

#include "photo_layout.h"

namespace {

using m3print::Placement;
using printrun::Image24;

// Each pixel holds its own coordinates: red x, green y.
Image24 numbered(std::int32_t w, std::int32_t h) {
    Image24 image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * w + x) * 3;
            p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = 7;
        }
    }
    return image;
}

const std::uint8_t* at(const Image24& image, int x, int y) {
    return image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
}

TEST(M3PrintLayout, QuarterTurnIsClockwise) {
    const Image24 turned = m3print::turn(numbered(3, 2), m3print::Turn::Clockwise);
    ASSERT_EQ(turned.width, 2);
    ASSERT_EQ(turned.height, 3);
    // The source's bottom-left pixel becomes the top-left one.
    EXPECT_EQ(at(turned, 0, 0)[0], 0);
    EXPECT_EQ(at(turned, 0, 0)[1], 1);
    EXPECT_EQ(at(turned, 1, 2)[0], 2);
    EXPECT_EQ(at(turned, 1, 2)[1], 0);
}

// Where the source's top-left pixel lands, for every turn of a 3 x 2 picture.
TEST(M3PrintLayout, EveryTurnMovesTheCornersAsNamed) {
    struct Case {
        m3print::Turn way;
        EngSize size;
        int top_left_x, top_left_y;  // where the source's top-left pixel (0, 0) lands
    };
    for (const Case c : {Case{m3print::Turn::Clockwise, {2, 3}, 1, 0}, Case{m3print::Turn::Anticlockwise, {2, 3}, 0, 2},
                         Case{m3print::Turn::Half, {3, 2}, 2, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.way));
        const Image24 turned = m3print::turn(numbered(3, 2), c.way);
        ASSERT_EQ(turned.width, c.size.cx);
        ASSERT_EQ(turned.height, c.size.cy);
        EXPECT_EQ(at(turned, c.top_left_x, c.top_left_y)[0], 0);
        EXPECT_EQ(at(turned, c.top_left_x, c.top_left_y)[1], 0);
    }
}

// Sizes across several tiles of the turn and not a multiple of them: every pixel lands
// where its turn puts it.
TEST(M3PrintLayout, EveryPixelOfALargePictureLandsWhereItsTurnPutsIt) {
    struct Size {
        std::int32_t w, h;
    };
    for (const Size s : {Size{133, 70}, Size{65, 200}, Size{1, 97}}) {
        Image24 image{s.w, s.h, std::vector<std::uint8_t>(static_cast<std::size_t>(s.w) * s.h * 3)};
        for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 3);
        for (const m3print::Turn way : {m3print::Turn::Clockwise, m3print::Turn::Anticlockwise, m3print::Turn::Half}) {
            const Image24 turned = m3print::turn(image, way);
            for (std::int32_t y = 0; y < s.h; ++y) {
                for (std::int32_t x = 0; x < s.w; ++x) {
                    const int ox = way == m3print::Turn::Clockwise ? s.h - 1 - y
                                   : way == m3print::Turn::Anticlockwise ? y : s.w - 1 - x;
                    const int oy = way == m3print::Turn::Clockwise ? x
                                   : way == m3print::Turn::Anticlockwise ? s.w - 1 - x : s.h - 1 - y;
                    for (int c = 0; c < 3; ++c) {
                        ASSERT_EQ(at(turned, ox, oy)[c], at(image, x, y)[c])
                            << s.w << " x " << s.h << " turn " << static_cast<int>(way) << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

// A photo whose orientation differs from the page's: anticlockwise onto a landscape page
// (the driver turns that page clockwise onto the paper), clockwise onto a portrait page.
TEST(M3PrintLayout, TurnsOntoThePageSoThePaperShowsThePhotoUpright) {
    const auto onto_landscape = m3print::place_photo(numbered(2, 3), {3, 2}, Placement::Stretch);
    EXPECT_EQ(at(onto_landscape.image, 0, 1)[0], 0);  // source top-left now bottom-left
    EXPECT_EQ(at(onto_landscape.image, 0, 1)[1], 0);
    const auto onto_portrait = m3print::place_photo(numbered(3, 2), {2, 3}, Placement::Stretch);
    EXPECT_EQ(at(onto_portrait.image, 1, 0)[0], 0);  // source top-left now top-right
    EXPECT_EQ(at(onto_portrait.image, 1, 0)[1], 0);
    const auto reversed = m3print::place_photo(numbered(3, 2), {3, 2}, Placement::Stretch, true);
    EXPECT_EQ(at(reversed.image, 2, 1)[0], 0);
    EXPECT_EQ(at(reversed.image, 2, 1)[1], 0);
}

struct PlaceCase {
    const char* name;
    EngSize photo;
    EngSize page;
    Placement placement;
    EngSize image;  // of the placed photo
    EngRect target;
};

class Placing : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Placing, GivesTheImageAndTarget) {
    const PlaceCase& c = GetParam();
    const auto placed = m3print::place_photo(numbered(c.photo.cx, c.photo.cy), c.page, c.placement);
    EXPECT_EQ(placed.image.width, c.image.cx);
    EXPECT_EQ(placed.image.height, c.image.cy);
    EXPECT_EQ(placed.image.pixels.size(), static_cast<std::size_t>(c.image.cx) * c.image.cy * 3);
    EXPECT_EQ(placed.target.left, c.target.left);
    EXPECT_EQ(placed.target.top, c.target.top);
    EXPECT_EQ(placed.target.right, c.target.right);
    EXPECT_EQ(placed.target.bottom, c.target.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    M3Print, Placing,
    ::testing::Values(PlaceCase{"same_size", {100, 150}, {100, 150}, Placement::Fill, {100, 150}, {0, 0, 100, 150}},
                      PlaceCase{"fill_crops_width", {200, 100}, {150, 200}, Placement::Fill, {100, 133},
                                {0, 0, 150, 200}},
                      PlaceCase{"fill_crops_height", {100, 300}, {100, 150}, Placement::Fill, {100, 150},
                                {0, 0, 100, 150}},
                      PlaceCase{"fit_centres", {100, 100}, {100, 150}, Placement::Fit, {100, 100},
                                {0, 25, 100, 125}},
                      PlaceCase{"fit_turns", {150, 100}, {100, 200}, Placement::Fit, {100, 150}, {0, 25, 100, 175}},
                      PlaceCase{"stretch_turns", {30, 10}, {100, 200}, Placement::Stretch, {10, 30},
                                {0, 0, 100, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(M3PrintLayout, FillKeepsTheCentre) {
    const auto placed = m3print::place_photo(numbered(100, 50), {50, 50}, Placement::Fill);
    ASSERT_EQ(placed.image.width, 50);
    EXPECT_EQ(at(placed.image, 0, 0)[0], 25);  // 25 columns cut on each side
}

}  // namespace
