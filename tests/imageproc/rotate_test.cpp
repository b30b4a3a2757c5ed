/*
 * Checks rotation of Ycc images, where two neighbouring pixels share one chroma pair. A half turn
 * moves whole pairs and loses nothing, but a quarter turn joins pixels from two rows into a new
 * pair and averages their chroma. The expected bytes are therefore written out by hand, and tests
 * that turn an image back compare only what survives.
 */
#include <gtest/gtest.h>

#include "image_param.h"
#include "imageproc/operations.h"

namespace {

using namespace m3;
using m3::imageproc::rotate;
using m3test::Guarded;
using Bytes = std::vector<std::uint8_t>;

// A 4 x 2 image: row P = Y 1 2 3 4, row Q = Y 5 6 7 8; chroma per pair.
const Bytes kImage = {1, 10, 2, 20, 3, 30, 4, 40,    // P: pairs (1,2) and (3,4)
                      5, 50, 6, 60, 7, 70, 8, 80};   // Q: pairs (5,6) and (7,8)

Bytes turn(const Bytes& in, std::uint32_t width, std::uint32_t rows, int angle, std::uint32_t* out_bytes = nullptr) {
    // The extra 16 bytes leave room for growth: a quarter turn rounds an odd row count up to even,
    // so a 2 x 3 image of 12 bytes gives 16.
    Guarded out(in.size() + 16);
    ImageProcParam p = m3test::whole_image(width, rows, kFormatYcc422, kFormatYcc422, in.data(), out.data(),
                                           static_cast<std::uint32_t>(out.size()));
    p.RotateAngle = angle;
    EXPECT_EQ(rotate(p), IMGPROC_OK);
    EXPECT_TRUE(out.guard_intact());
    if (out_bytes) *out_bytes = p.OutputBytes;
    return Bytes(out.data(), out.data() + p.OutputBytes);
}

struct TurnCase {
    int angle;
    Bytes expected;
};

class RotateTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(RotateTest, TurnsTheFourByTwoImage) { EXPECT_EQ(turn(kImage, 4, 2, GetParam().angle), GetParam().expected); }

// The angles 45 and 0 are both expected to give the image unchanged.
INSTANTIATE_TEST_SUITE_P(
    Angles, RotateTest,
    ::testing::Values(
        // Clockwise: a 2 x 4 image whose rows read (Q, P) down the columns; chroma of a
        // turned pair is the mean of the two input pairs'.
        TurnCase{90, {5, 30, 1, 40, 6, 30, 2, 40, 7, 50, 3, 60, 8, 50, 4, 60}},
        TurnCase{270, {4, 50, 8, 60, 3, 50, 7, 60, 2, 30, 6, 40, 1, 30, 5, 40}},
        TurnCase{180, {8, 70, 7, 80, 6, 50, 5, 60, 4, 30, 3, 40, 2, 10, 1, 20}},
        TurnCase{45, kImage}, TurnCase{0, kImage}),
    [](const auto& info) { return "angle_" + std::to_string(info.param.angle); });

TEST(RotateTest, HalfTurnTwiceGivesTheImageBack) {
    const Bytes image = m3test::pattern(6 * 2 * 4, 5);
    EXPECT_EQ(turn(turn(image, 6, 4, 180), 6, 4, 180), image);
}

TEST(RotateTest, QuarterTurnsBackAndForthKeepLuminance) {
    const Bytes image = m3test::pattern(4 * 2 * 6, 9);
    const Bytes back = turn(turn(image, 4, 6, 90), 6, 4, 270);
    ASSERT_EQ(back.size(), image.size());
    // Even bytes are Y. The chroma in between was averaged by both turns and need not come back.
    for (std::size_t i = 0; i < image.size(); i += 2) EXPECT_EQ(back[i], image[i]) << i;
}

TEST(RotateTest, AnOddRowCountPairsTheLastRowWithItself) {
    // Three rows of one pair each; the fourth output column repeats row 2.
    const Bytes image = {1, 10, 2, 20, 3, 30, 4, 40, 5, 50, 6, 60};
    std::uint32_t bytes = 0;
    const Bytes out = turn(image, 2, 3, 90, &bytes);
    EXPECT_EQ(bytes, 2u * 4 * 2);  // L2 x R2 x 2
    // Row 2 comes first, paired with itself and keeping its chroma 50 and 60. Then 3 and 1 share
    // the means (30 + 10) / 2 = 20 and (40 + 20) / 2 = 30.
    EXPECT_EQ(out, (Bytes{5, 50, 5, 60, 3, 20, 1, 30, 6, 50, 6, 60, 4, 20, 2, 30}));
}

TEST(RotateTest, RefusesOtherFormatsAndTooSmallCapacity) {
    Guarded out(15);
    // The capacity is one byte below the 16 needed. While the format is wrong too, the format
    // result comes first.
    ImageProcParam p = m3test::whole_image(4, 2, kFormatRgb, kFormatYcc422, kImage.data(), out.data(), 15);
    p.RotateAngle = 90;
    EXPECT_EQ(rotate(p), IMGPROC_BAD_FORMAT);
    p.SourceFormat = kFormatYcc422;
    EXPECT_EQ(rotate(p), IMGPROC_BAD_SIZE);
    EXPECT_TRUE(out.guard_intact());
}

TEST(RotateTest, SharedBufferTurnsFromACopy) {
    Bytes shared = kImage;
    // Written in place, the first output byte, 5, would destroy the Y 1 that output byte 2 needs.
    ImageProcParam p = m3test::whole_image(4, 2, kFormatYcc422, kFormatYcc422, shared.data(), shared.data(), 16);
    p.RotateAngle = 90;
    ASSERT_EQ(rotate(p), IMGPROC_OK);
    EXPECT_EQ(shared, turn(kImage, 4, 2, 90));
}

}  // namespace
