// Pages decoded back to RGB: the image library's translation as the decoder uses it,
// checked against the conversion written out here from its formulas, over widths that
// are odd, even, and longer than the library's chunks.
#include "page_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <variant>

#include "stream_builder.h"
#include "stream_parser.h"

namespace {

using picture::RgbImage;
using m3test::Bytes;

std::uint8_t clamp255(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Rows of the width rounded up to even in; packed RGB rows out; the second pixel of an
// odd width's last pair dropped.
Bytes reference_rgb(const Bytes& ycc, std::uint32_t width, std::uint32_t height) {
    // Four bytes hold two pixels, so a row never ends in half a pair: width 5 gives even = 6, and
    // each row takes 12 bytes.
    const std::uint32_t even = width + (width & 1u);
    Bytes rgb;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t pair = 0; pair < even / 2; ++pair) {
            // A pair is laid out as luma, Cb, luma, Cr, and both pixels share its chroma. With
            // width 5, pair 2 of row 1 starts at byte (1 * 6 + 4) * 2 = 20.
            const std::uint8_t* p = &ycc[(std::size_t{y} * even + 2 * pair) * 2];
            const int cb = p[1], cr = p[3];
            // Fixed point with 8 fraction bits. The constants move chroma's neutral 128 to zero:
            // 359 * 128 = 45952, (183 + 88) * 128 = 34688 and 454 * 128 = 58112.
            const int dr = (359 * cr - 45952) >> 8;
            // The negation comes after the shift. The shift rounds down, so negating first would
            // change some green values by one: a sum of -1 gives 1 here, but would give 0 the
            // other way.
            const int dg = -((183 * cr + 88 * cb - 34688) >> 8);
            const int db = (454 * cb - 58112) >> 8;
            for (int k = 0; k < 2; ++k) {
                // For width 5 the last pair has pair = 2, and k = 1 gives 5 >= 5, so the padding
                // pixel is not written.
                if (2 * pair + k >= width) break;
                const int luma = p[2 * k];
                rgb.push_back(clamp255(luma + dr));
                rgb.push_back(clamp255(luma + dg));
                rgb.push_back(clamp255(luma + db));
            }
        }
    }
    return rgb;
}

struct Size {
    std::uint32_t width, height;
};

class DecodeTest : public ::testing::TestWithParam<Size> {};

TEST_P(DecodeTest, MatchesTheConversionFormulas) {
    const auto [width, height] = GetParam();
    const std::uint32_t even = width + (width & 1u);
    // The seed depends only on the size, so a failing size fails again with the same bytes.
    std::mt19937 random(width * 131 + height);
    Bytes ycc(std::size_t{even} * height * 2);
    for (auto& b : ycc) b = static_cast<std::uint8_t>(random());
    // The extremes of every sample, where clamping decides.
    const std::uint8_t corners[][4] = {{255, 255, 255, 255}, {0, 0, 0, 0}, {255, 128, 255, 128}, {0, 255, 0, 0}};
    // The smallest sizes have room for only part of the table: 1 x 1 has 4 bytes and takes the
    // first row alone.
    for (std::size_t i = 0; i < std::size(corners) && 4 * (i + 1) <= ycc.size(); ++i) {
        std::copy(std::begin(corners[i]), std::end(corners[i]), ycc.begin() + static_cast<std::ptrdiff_t>(4 * i));
    }
    const auto decoded = m3::stream::decode_ycc422(ycc, width, height);
    ASSERT_TRUE(decoded) << decoded.message();
    const RgbImage& image = decoded.value();
    EXPECT_EQ(image.width, static_cast<std::int32_t>(width));
    EXPECT_EQ(image.height, static_cast<std::int32_t>(height));
    EXPECT_EQ(image.pixels, reference_rgb(ycc, width, height));
}

INSTANTIATE_TEST_SUITE_P(Sizes, DecodeTest,
                         ::testing::Values(Size{1, 1}, Size{2, 1}, Size{5, 3}, Size{6, 4}, Size{129, 2},
                                           Size{257, 3}),
                         [](const auto& info) {
                             // The names may hold only letters, digits and underscores, hence
                             // "5x3".
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(DecodeTest, WhiteAndBlackComeBackExactly) {
    // Chroma 128 makes all three offsets zero, so each channel must equal its luma without a
    // rounding error.
    const Bytes ycc = {255, 128, 255, 128, 0, 128, 0, 128};
    const auto decoded = m3::stream::decode_ycc422(ycc, 4, 1);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value().pixels, (Bytes{255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0}));
}

TEST(DecodeTest, ShortDataIsRefusedWithItsSizes) {
    // Five pixels are padded to six, so 6 * 3 * 2 = 36 bytes are needed and 35 is one short.
    const Bytes ycc(35);
    const auto decoded = m3::stream::decode_ycc422(ycc, 5, 3);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.message(), "the image data holds 35 bytes; 5 x 3 pixels need 36");
}

// The page of a parsed stream: its own image bytes, at its own offset.
TEST(DecodeTest, PageOfAStreamDecodesItsOwnImage) {
    m3test::BuiltStream built;
    // The first page has another size and seed, so decoding from its offset would not give the
    // second page's pixels.
    m3test::append_page(built, m3test::photo_page(4, 2), m3test::ycc_image(4, 2, 1));
    const Bytes second = m3test::ycc_image(5, 3, 2);
    m3test::append_page(built, m3test::photo_page(5, 3), second);
    const auto stream = m3::stream::parse_stream(built.bytes);
    ASSERT_EQ(stream.pages.size(), 2u);
    const auto decoded = m3::stream::decode_page_image(stream.pages[1], built.bytes);
    ASSERT_TRUE(decoded) << decoded.message();
    EXPECT_EQ(decoded.value().pixels, reference_rgb(second, 5, 3));
}

TEST(DecodeTest, PageWithoutItsImageIsNotDecoded) {
    m3test::BuiltStream built;
    m3test::append_page(built, m3test::photo_page(6, 4), {}, 0);
    const auto stream = m3::stream::parse_stream(built.bytes);
    const auto decoded = m3::stream::decode_page_image(stream.pages.at(0), built.bytes);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.message(), "the image data holds 0 bytes; 6 x 4 pixels need 48");
}

}  // namespace
