// Gradient fills: exact end colours of rectangles along either axis, exact vertex
// colours of triangles, the inside of a triangle, clipping and bad meshes.
#include "engine_fixture.h"

namespace {

using engtest::Bitmap;

// The sixth field is alpha, left at 0 throughout. Colours are 16 bits per channel, and 0xFF00 has
// to come out as 255 in an 8-bit pixel.
EngVertex vertex(int x, int y, uint16_t r, uint16_t g, uint16_t b) { return EngVertex{x, y, r, g, b, 0}; }

// The far vertex is exclusive: a rectangle ending at (110, 25) has its last pixel at (109, 24),
// and that pixel must already hold the full end colour.
struct RectCase {
    const char* name;
    uint32_t mode;
    EngVertex a, b;
    int first_x, first_y, last_x, last_y;  // pixels holding the start and end colours
    uint32_t first, last;
};

class GradientRect : public ::testing::TestWithParam<RectCase> {};

TEST_P(GradientRect, EndPixelsCarryTheVertexColoursExactly) {
    const RectCase c = GetParam();
    Bitmap dst(120, 120, ENG_FORMAT_24BPP);
    const EngVertex v[] = {c.a, c.b};
    const EngGradientRect mesh{0, 1};
    ASSERT_TRUE(EngGradientFill(dst.so(), nullptr, nullptr, v, 2, &mesh, 1, nullptr, nullptr, c.mode));
    EXPECT_EQ(dst.get(c.first_x, c.first_y), c.first);
    EXPECT_EQ(dst.get(c.last_x, c.last_y), c.last);
    // Channels move monotonically between the ends.
    const bool vertical = c.mode == GRADIENT_FILL_RECT_V;
    // -1 marks that no pixel has been read yet, so the first one is not compared.
    int prev = -1;
    for (int i = 0; i <= (vertical ? c.last_y - c.first_y : c.last_x - c.first_x); ++i) {
        const uint32_t p = vertical ? dst.get(c.first_x, c.first_y + i) : dst.get(c.first_x + i, c.first_y);
        // Red is the low byte of a pixel. Each case goes from full red to none in scan order,
        // white to black included, so red may only fall; LE allows equal neighbours where rounding
        // repeats a value.
        const int red = int(p & 0xFF);
        if (prev >= 0) {
            EXPECT_LE(red, prev);
        }
        prev = red;
    }
}

// The second case swaps the vertices but expects the same pixels as the first, since a colour
// belongs to its corner and not to its place in the array.
INSTANTIATE_TEST_SUITE_P(
    Cases, GradientRect,
    ::testing::Values(
        RectCase{"horizontal", GRADIENT_FILL_RECT_H, vertex(10, 5, 0xFF00, 0, 0), vertex(110, 25, 0, 0, 0xFF00), 10, 5,
                 109, 24, engtest::kRed, engtest::kBlue},
        RectCase{"horizontal_given_right_to_left", GRADIENT_FILL_RECT_H, vertex(110, 25, 0, 0, 0xFF00),
                 vertex(10, 5, 0xFF00, 0, 0), 10, 5, 109, 24, engtest::kRed, engtest::kBlue},
        RectCase{"vertical", GRADIENT_FILL_RECT_V, vertex(0, 0, 0xFFFF, 0xFFFF, 0xFFFF), vertex(3, 100, 0, 0, 0), 1, 0,
                 1, 99, engtest::kWhite, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GradientTriangle, VerticesExactInsideFilledOutsideUntouched) {
    Bitmap dst(100, 100, ENG_FORMAT_24BPP);
    // A background that is none of the vertex colours, so an untouched pixel can be told from a
    // painted one.
    dst.fill(0x123456);
    // The long side runs from (90, 10) to (10, 90), where x + y = 100: (30, 30) lies inside it,
    // (80, 80) outside.
    const EngVertex v[] = {vertex(10, 10, 0xFF00, 0, 0), vertex(90, 10, 0, 0xFF00, 0), vertex(10, 90, 0, 0, 0xFF00)};
    const EngGradientTriangle mesh{0, 1, 2};
    ASSERT_TRUE(EngGradientFill(dst.so(), nullptr, nullptr, v, 3, &mesh, 1, nullptr, nullptr, GRADIENT_FILL_TRIANGLE));
    EXPECT_EQ(dst.get(10, 10), engtest::kRed);
    EXPECT_EQ(dst.get(90, 10), engtest::kGreen);
    EXPECT_EQ(dst.get(10, 90), engtest::kBlue);
    EXPECT_NE(dst.get(30, 30), 0x123456u);
    EXPECT_EQ(dst.get(80, 80), 0x123456u);  // beyond the hypotenuse
    EXPECT_EQ(dst.get(5, 5), 0x123456u);
    // Linear weights here are 0.35 for red and 0.325 for green and blue, about 89, 83 and 83, so
    // red uses up the whole tolerance of 4.
    const uint32_t centre = dst.get(36, 36);  // near the centroid: about a third of each
    EXPECT_NEAR(int(centre & 0xFF), 85, 4);
    EXPECT_NEAR(int((centre >> 8) & 0xFF), 85, 4);
    EXPECT_NEAR(int(centre >> 16), 85, 4);
}

TEST(Gradient, ClipAndBoundsLimitTheFill) {
    Bitmap dst(50, 10, ENG_FORMAT_24BPP);
    // Both vertices are the same red, so counting pure red counts the painted pixels.
    const EngVertex v[] = {vertex(0, 0, 0xFF00, 0, 0), vertex(50, 10, 0xFF00, 0, 0)};
    const EngGradientRect mesh{0, 1};
    const EngRect visible{0, 0, 10, 10};
    engtest::Clip clip(EngCreateClip(&visible, 1));
    const EngRect bounds{0, 0, 50, 5};
    ASSERT_TRUE(EngGradientFill(dst.so(), clip.get(), nullptr, v, 2, &mesh, 1, &bounds, nullptr, GRADIENT_FILL_RECT_H));
    // Clip and bounds intersect: 10 columns from the clip times 5 rows from the bounds.
    EXPECT_EQ(dst.count(engtest::kRed), 50);
}

TEST(Gradient, MeshIndicesOutOfRangeAndUnknownModesFail) {
    Bitmap dst(10, 10, ENG_FORMAT_24BPP);
    const EngVertex v[] = {vertex(0, 0, 0xFF00, 0, 0), vertex(5, 5, 0, 0, 0)};
    // With two vertices the valid indices are 0 and 1, so 2 is the first one past the end.
    const EngGradientRect bad_rect{0, 2};
    const EngGradientTriangle bad_tri{0, 1, 7};
    EXPECT_FALSE(EngGradientFill(dst.so(), nullptr, nullptr, v, 2, &bad_rect, 1, nullptr, nullptr, GRADIENT_FILL_RECT_H));
    EXPECT_FALSE(EngGradientFill(dst.so(), nullptr, nullptr, v, 2, &bad_tri, 1, nullptr, nullptr, GRADIENT_FILL_TRIANGLE));
    const EngGradientRect good{0, 1};
    // The mesh is valid here, which leaves the mode as the reason to fail.
    EXPECT_FALSE(EngGradientFill(dst.so(), nullptr, nullptr, v, 2, &good, 1, nullptr, nullptr, 3));
    EXPECT_EQ(dst.count(0), 100);
}

TEST(Gradient, CoordinatesBeyondTheEnginesRangeFail) {
    Bitmap dst(10, 10, ENG_FORMAT_24BPP);
    // The x values lie 2^32 - 1 apart, more than a signed 32-bit difference can hold, although
    // each one fits its field.
    const EngVertex v[] = {{INT32_MIN, 0, 0xFF00, 0, 0, 0}, {INT32_MAX, 5, 0, 0, 0, 0}, {0, INT32_MAX, 0, 0, 0, 0}};
    const EngGradientTriangle tri{0, 1, 2};
    EXPECT_FALSE(EngGradientFill(dst.so(), nullptr, nullptr, v, 3, &tri, 1, nullptr, nullptr, GRADIENT_FILL_TRIANGLE));
    EXPECT_EQ(dst.count(0), 100);
}

}  // namespace
