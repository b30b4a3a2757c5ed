// Device-independent bitmaps read and drawn 1:1 and stretched, icons with transparency,
// and PNG output.
#include <png.h>

#include <gtest/gtest.h>

#include "draw_fixtures.h"
#include "host/draw/device_context.h"

namespace host::draw {
namespace {

using testing::kWhite;
using testing::packed_dib;

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0};

// The same 3 x 2 picture in every layout: top row red, green, blue; bottom row black,
// white, red. Three pixels a row means padding at 24 and 8 bits.
struct LayoutCase {
    const char* name;
    std::vector<std::uint8_t> packed;
};

// Returns the two rows in storage order, so the flag must agree with the sign of the height given
// to packed_dib. Each row is 3 x 3 = 9 bytes, padded to 12.
std::vector<std::uint8_t> rows24(bool top_down) {
    const std::vector<std::uint8_t> top{0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};  // BGR x3 + 3 pad
    const std::vector<std::uint8_t> bottom{0, 0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 0};
    std::vector<std::uint8_t> bits = top_down ? top : bottom;
    const auto& second = top_down ? bottom : top;
    bits.insert(bits.end(), second.begin(), second.end());
    return bits;
}

std::vector<LayoutCase> layouts() {
    std::vector<LayoutCase> cases;
    cases.push_back({"BottomUp24", packed_dib(3, 2, 24, {}, rows24(false))});
    // A negative height marks the rows as stored from the top down; the picture is the same as in
    // the case above.
    cases.push_back({"TopDown24", packed_dib(3, -2, 24, {}, rows24(true))});
    // 32 bits: B, G, R, A with no padding, bottom-up.
    cases.push_back({"BottomUp32", packed_dib(3, 2, 32, {},
                                              {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255,  //
                                               0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255})});
    // 8 bits with a palette: rows of 3 indices padded to 4, bottom-up.
    cases.push_back({"Palette8", packed_dib(3, 2, 8, {kRed, kGreen, kBlue, kBlack, {255, 255, 255}},
                                            {3, 4, 0, 0, 0, 1, 2, 0})});
    return cases;
}

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

// The 3 x 2 picture is placed at (1, 1) on a larger white bitmap. A flipped row order, swapped
// channels or wrongly skipped padding changes one of the six pixels, and the white ones to the
// right and below catch drawing past the edge.
TEST_P(Layouts, DrawUprightAtTheirOwnSize) {
    auto dib = DibView::from_packed(GetParam().packed);
    ASSERT_TRUE(dib) << dib.message();
    Bitmap b(6, 4);
    PixelTarget t(b);
    DeviceContext dc(t);
    dc.draw_dib({1, 1}, *dib);
    EXPECT_EQ(b.rgb(1, 1), kRed);
    EXPECT_EQ(b.rgb(2, 1), kGreen);
    EXPECT_EQ(b.rgb(3, 1), kBlue);
    EXPECT_EQ(b.rgb(1, 2), kBlack);
    EXPECT_EQ(b.rgb(2, 2), (Rgb{255, 255, 255}));
    EXPECT_EQ(b.rgb(3, 2), kRed);
    EXPECT_EQ(b.pixel(4, 1), kWhite);
    EXPECT_EQ(b.pixel(1, 3), kWhite);
}

INSTANTIATE_TEST_SUITE_P(Dib, Layouts, ::testing::ValuesIn(layouts()),
                         [](const auto& info) { return std::string(info.param.name); });

// says is a fragment the error message must contain, so a case cannot pass by being refused for
// some other reason.
struct BadDib {
    const char* name;
    std::vector<std::uint8_t> packed;
    const char* says;
};

class BadDibs : public ::testing::TestWithParam<BadDib> {};

TEST_P(BadDibs, AreRefusedWithAReason) {
    auto dib = DibView::from_packed(GetParam().packed);
    ASSERT_FALSE(dib);
    EXPECT_NE(dib.message().find(GetParam().says), std::string::npos) << dib.message();
}

// Each case breaks one rule. Some numbers: a 3 x 2 bitmap at 24 bits needs 2 x 12 = 24 bytes and
// gets 20; one bit a pixel allows two palette entries and gets three. TwoPlanes and Compressed use
// packed_dib's last two arguments, planes and compression, which the other cases leave at their
// defaults.
INSTANTIATE_TEST_SUITE_P(
    Dib, BadDibs,
    ::testing::Values(
        BadDib{"ShortHeader", std::vector<std::uint8_t>(20, 0), "shorter than 40"},
        BadDib{"BitsCutShort", packed_dib(3, 2, 24, {}, std::vector<std::uint8_t>(20, 0)), "needed"},
        BadDib{"TwoPlanes", packed_dib(1, 1, 24, {}, std::vector<std::uint8_t>(4, 0), 2), "planes"},
        BadDib{"Compressed", packed_dib(1, 1, 8, {}, std::vector<std::uint8_t>(4, 0), 1, 1), "compressed"},
        BadDib{"OddDepth", packed_dib(1, 1, 16, {}, std::vector<std::uint8_t>(4, 0)), "depth"},
        BadDib{"ZeroWidth", packed_dib(0, 1, 24, {}, {}), "out of range"},
        BadDib{"HugeHeight", packed_dib(1, 1 << 30, 24, {}, {}), "out of range"},
        BadDib{"PaletteLongerThanDepth", packed_dib(1, 1, 1, {kRed, kGreen, kBlue}, {0, 0, 0, 0}), "colour table"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Stretch, DoublingRepeatsEachPixelAndKeepsTheEdges) {
    // 2 x 2: red green / blue black, stretched to 4 x 4.
    const auto packed = packed_dib(2, -2, 24, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0});
    auto dib = DibView::from_packed(packed);
    ASSERT_TRUE(dib);
    Bitmap b(6, 6);
    PixelTarget t(b);
    DeviceContext dc(t);
    // Rectangles are left, top, right, bottom with the last two exclusive: this one covers pixels
    // 1 to 4 each way and leaves a white border of one pixel.
    dc.stretch_dib({1, 1, 5, 5}, *dib);
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 5; ++x) {
            // Each source pixel covers two destination pixels, so the colours change between 2 and
            // 3 in both directions.
            const Rgb want = y < 3 ? (x < 3 ? kRed : kGreen) : (x < 3 ? kBlue : kBlack);
            EXPECT_EQ(b.rgb(x, y), want) << x << "," << y;
        }
    EXPECT_EQ(b.pixel(0, 0), kWhite);
    EXPECT_EQ(b.pixel(5, 5), kWhite);
}

TEST(Stretch, OddRatiosMapPixelCentresAndMirrorWithNegativeWidth) {
    // One row 0..6 in the red channel, stretched from 7 to 3 pixels: centres 0.5, 1.5,
    // 2.5 of the destination fall in source pixels 1, 3 and 5.
    std::vector<std::uint8_t> row;
    for (int i = 0; i < 7; ++i) row.insert(row.end(), {0, 0, static_cast<std::uint8_t>(i * 10)});
    // Seven pixels take 21 bytes; three zeros bring the row to 24, a multiple of four.
    row.insert(row.end(), 3, 0);
    auto packed = packed_dib(7, 1, 24, {}, row);
    auto dib = DibView::from_packed(packed);
    ASSERT_TRUE(dib);
    Bitmap b(8, 1);
    PixelTarget t(b);
    DeviceContext dc(t);
    dc.stretch_dib({0, 0, 3, 1}, *dib);
    // Destination pixel x reads source pixel (x + 0.5) * 7 / 3, rounded down: 1.17, 3.5 and 5.83
    // give 1, 3 and 5, whose red values are 10, 30 and 50.
    EXPECT_EQ(b.rgb(0, 0).r, 10);
    EXPECT_EQ(b.rgb(1, 0).r, 30);
    EXPECT_EQ(b.rgb(2, 0).r, 50);
    // Mirrored 1:1 copy of the whole row.
    dc.stretch_dib({7, 0, 0, 1}, {0, 0, 7, 1}, *dib);
    // With left at 7 and right at 0, source pixel 0 lands on destination 6 and source pixel 6,
    // with red 60, on destination 0.
    EXPECT_EQ(b.rgb(6, 0).r, 0);
    EXPECT_EQ(b.rgb(0, 0).r, 60);
    // A source rectangle reaching past the bitmap draws only what exists.
    Bitmap c(4, 1);
    PixelTarget ct(c);
    DeviceContext cdc(ct);
    cdc.stretch_dib({0, 0, 4, 1}, {5, 0, 9, 1}, *dib);
    // Source columns 5 to 8 are asked for, but only 5 and 6 exist. They keep their scale and fill
    // the first two pixels; the rest is left alone instead of being squeezed or padded.
    EXPECT_EQ(c.rgb(0, 0).r, 50);
    EXPECT_EQ(c.rgb(1, 0).r, 60);
    EXPECT_EQ(c.pixel(2, 0), kWhite);
}

TEST(Stretch, BitmapRegionsCopyThroughADib) {
    Bitmap source(4, 4, pack(kBlue));
    source.set_pixel(1, 1, pack(kRed));
    Bitmap b(4, 4);
    PixelTarget t(b);
    DeviceContext dc(t);
    // The source region starts at (1, 1), so the single red pixel must arrive at the origin; a
    // region offset that was ignored would put blue there.
    dc.stretch_bitmap({0, 0, 2, 2}, source, {1, 1, 3, 3});
    EXPECT_EQ(b.rgb(0, 0), kRed);
    EXPECT_EQ(b.rgb(1, 1), kBlue);
    EXPECT_EQ(b.pixel(2, 2), kWhite);
}

TEST(Icons, MaskAlphaAndKeyColourLeaveTheBackgroundWhereTransparent) {
    // 2 x 1 colour: red, green. Mask (1 bit, top-down): first pixel opaque, second clear.
    const auto color = packed_dib(2, -1, 24, {}, {0, 0, 255, 0, 255, 0, 0, 0});
    // 0x40 is 01 in its top two bits: bit 0 leaves the first pixel opaque, bit 1 makes the second
    // transparent.
    const auto mask = packed_dib(2, -1, 1, {kBlack, {255, 255, 255}}, {0x40, 0, 0, 0});
    auto cv = DibView::from_packed(color), mv = DibView::from_packed(mask);
    ASSERT_TRUE(cv && mv);
    auto masked = Icon::from_mask(*cv, *mv);
    ASSERT_TRUE(masked) << masked.message();

    // The second pixel is full red with alpha 128, so the colour is stored unmultiplied and has to
    // be scaled when drawn.
    const auto alpha = packed_dib(2, -1, 32, {}, {0, 0, 255, 255, 0, 0, 255, 128});
    auto av = DibView::from_packed(alpha);
    ASSERT_TRUE(av);
    auto blended = Icon::from_alpha(*av);
    ASSERT_TRUE(blended);
    auto keyed = Icon::from_color_key(*cv, kGreen);
    ASSERT_TRUE(keyed);

    // One row for each kind of icon, on blue, so a transparent pixel can be told from black or
    // white.
    Bitmap b(2, 3, pack(kBlue));
    PixelTarget t(b);
    DeviceContext dc(t);
    dc.draw_icon({0, 0}, *masked);
    dc.draw_icon({0, 1}, *blended);
    dc.draw_icon({0, 2}, *keyed);
    EXPECT_EQ(b.rgb(0, 0), kRed);
    EXPECT_EQ(b.rgb(1, 0), kBlue) << "the mask's set bit is transparent";
    EXPECT_EQ(b.rgb(0, 1), kRed);
    const Rgb half = b.rgb(1, 1);
    // Red gives 255 * 128 / 255 = 128 and the blue behind keeps 127; the tolerance of 2 leaves
    // room for rounding.
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_NEAR(half.b, 127, 2);
    EXPECT_EQ(b.rgb(0, 2), kRed);
    EXPECT_EQ(b.rgb(1, 2), kBlue) << "the key colour is transparent";

    EXPECT_FALSE(Icon::from_alpha(*cv)) << "24 bits carry no alpha";
    auto wide_mask = DibView::from_packed(packed_dib(3, -1, 1, {kBlack, {255, 255, 255}}, {0, 0, 0, 0}));
    ASSERT_TRUE(wide_mask);
    EXPECT_FALSE(Icon::from_mask(*cv, *wide_mask)) << "mask and colour differ in size";
}

TEST(Png, EncodesThePixelsAsTheyAre) {
    Bitmap b(5, 3);
    b.set_pixel(0, 0, pack(kRed));
    // Three different channel values, so a swap of red and blue in the output would show.
    b.set_pixel(4, 2, pack({10, 20, 30}));
    auto bytes = encode_png(b);
    ASSERT_TRUE(bytes) << bytes.message();

    png_image image{};
    // libpng checks the version before it reads, so it is set first.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes->data(), bytes->size()));
    // Chosen after the header has been read and before the buffer is sized, since PNG_IMAGE_SIZE
    // depends on the format as well as on width and height.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(image.width, 5u);
    ASSERT_EQ(image.height, 3u);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 0);
    // Pixel (4, 2) in rows of five: (2 * 5 + 4) * 3 = 42. The row stride of 0 passed above means
    // rows without gaps.
    const std::size_t last = (2 * 5 + 4) * 3;
    EXPECT_EQ(rgb[last], 10);
    EXPECT_EQ(rgb[last + 1], 20);
    EXPECT_EQ(rgb[last + 2], 30);
    EXPECT_EQ(rgb[3], 255) << "white stays white";

    // Failure comes back as a false result, both for a bitmap without pixels and for a path that
    // cannot be written.
    EXPECT_FALSE(encode_png(Bitmap{}));
    EXPECT_FALSE(write_png(b, "/nonexistent-dir/x.png"));
}

}  // namespace
}  // namespace host::draw
