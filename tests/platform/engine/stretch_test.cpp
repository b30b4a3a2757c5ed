// Stretching: halftone area averaging when shrinking, sampling when enlarging,
// mirroring, the black-on-white mode, and stretching with a raster operation.
#include "engine_fixture.h"

namespace {

using engtest::Bitmap;

// Pixels with an even x + y get a, so (0, 0) is a, and any two neighbours in a row or column
// differ.
void checkerboard(Bitmap& b, uint32_t a, uint32_t c) {
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) b.set(x, y, (x + y) % 2 ? c : a);
}

struct ShrinkCase {
    int src_w, src_h, dst_w, dst_h;
    uint32_t mode;
    uint32_t expected;  // every target pixel
};

class Shrink : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(Shrink, CheckerboardBecomesItsAverageOrKeepsItsDarkOrLightPixels) {
    const ShrinkCase c = GetParam();
    Bitmap src(c.src_w, c.src_h, ENG_FORMAT_24BPP), dst(c.dst_w, c.dst_h, ENG_FORMAT_24BPP);
    checkerboard(src, 0x000000, 0xFFFFFF);
    const EngRect to{0, 0, c.dst_w, c.dst_h}, from{0, 0, c.src_w, c.src_h};
    ASSERT_TRUE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr, c.mode));
    // Every target pixel must match, which also catches wrong weights at the edges.
    EXPECT_EQ(dst.count(c.expected), c.dst_w * c.dst_h);
}

// Each target pixel covers as many black as white source pixels, for example 2 and 2 in a 2 x 2
// block: 510 / 4 = 127.5, rounded up to 0x80. The other two modes do not average: one dark pixel
// makes the result black under BLACKONWHITE, one light pixel makes it white under WHITEONBLACK.
INSTANTIATE_TEST_SUITE_P(Modes, Shrink,
                         ::testing::Values(ShrinkCase{8, 8, 4, 4, HALFTONE, 0x808080},
                                           ShrinkCase{16, 16, 2, 2, HALFTONE, 0x808080},
                                           ShrinkCase{8, 8, 8, 4, HALFTONE, 0x808080},   // one axis only
                                           ShrinkCase{8, 8, 4, 4, BLACKONWHITE, 0x000000},
                                           ShrinkCase{8, 8, 4, 4, WHITEONBLACK, 0xFFFFFF}));

TEST(Stretch, HalftoneWeighsPartlyCoveredSourcePixelsByArea) {
    // Three source pixels onto two: the middle one is split half and half.
    Bitmap src(3, 1, ENG_FORMAT_24BPP), dst(2, 1, ENG_FORMAT_24BPP);
    src.set(0, 0, 0x000000);
    src.set(1, 0, 0xFFFFFF);
    src.set(2, 0, 0x000000);
    // Each target pixel spans 1.5 source pixels, one black end and half of the white middle, so
    // both come out the same.
    const EngRect to{0, 0, 2, 1}, from{0, 0, 3, 1};
    ASSERT_TRUE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr, HALFTONE));
    EXPECT_EQ(dst.get(0, 0), 0x555555u);  // (0 + 255 / 2) / 1.5 = 85
    EXPECT_EQ(dst.get(1, 0), 0x555555u);
}

TEST(Stretch, EnlargingReplicatesAndMirroredTargetsFlip) {
    Bitmap src(2, 1, ENG_FORMAT_24BPP), dst(4, 2, ENG_FORMAT_24BPP);
    src.set(0, 0, engtest::kRed);
    src.set(1, 0, engtest::kBlue);
    const EngRect from{0, 0, 2, 1};
    const EngRect to{0, 0, 4, 2};
    ASSERT_TRUE(
        EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr, COLORONCOLOR));
    // Each source pixel fills two target columns, and the single source row is repeated on both
    // target rows.
    const uint32_t plain[] = {engtest::kRed, engtest::kRed, engtest::kBlue, engtest::kBlue};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(dst.get(x, 0), plain[x]);
        EXPECT_EQ(dst.get(x, 1), plain[x]);
    }
    // Left greater than right asks for a mirror image. It covers the same columns 0 to 3, so the
    // plain picture is overwritten and the row reads backwards.
    const EngRect mirrored{4, 0, 0, 2};
    ASSERT_TRUE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, &mirrored, &from, nullptr,
                              COLORONCOLOR));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.get(x, 0), plain[3 - x]);
}

// Halftone enlarging interpolates between the two nearest source pixels (no blocks),
// keeps the end pixels' own colours and leaves a 1:1 copy unchanged.
TEST(Stretch, HalftoneEnlargingInterpolatesLinearly) {
    Bitmap src(2, 1, ENG_FORMAT_24BPP), dst(4, 2, ENG_FORMAT_24BPP);
    src.set(0, 0, engtest::kRed);
    src.set(1, 0, engtest::kBlue);
    const EngRect from{0, 0, 2, 1};
    const EngRect to{0, 0, 4, 2};
    ASSERT_TRUE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr, HALFTONE));
    // Pixel centres are mapped back to the source: target 1 lands at 1.5 / 2 - 0.5 = 0.25, a
    // quarter of the way to blue, so blue is 64 (0x40) and red 191 (0xBF). Targets 0 and 3 land at
    // -0.25 and 1.25, outside the two centres, and take the end colours unchanged.
    const uint32_t blended[] = {engtest::kRed, 0x4000BF, 0xBF0040, engtest::kBlue};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(dst.get(x, 0), blended[x]) << x;
        EXPECT_EQ(dst.get(x, 1), blended[x]) << x;
    }
    Bitmap same(2, 1, ENG_FORMAT_24BPP);
    // The same rectangle serves as target and source, so each centre maps onto itself and nothing
    // is blended.
    ASSERT_TRUE(EngStretchBlt(same.so(), src.so(), nullptr, nullptr, nullptr, nullptr, &from, &from, nullptr, HALFTONE));
    EXPECT_EQ(same.get(0, 0), engtest::kRed);
    EXPECT_EQ(same.get(1, 0), engtest::kBlue);
}

TEST(Stretch, ClipLimitsTheTarget) {
    Bitmap src(2, 2, ENG_FORMAT_24BPP), dst(8, 8, ENG_FORMAT_24BPP);
    src.fill(engtest::kRed);
    // Three columns of eight rows give the 24 pixels. The source is one flat red, so halftone
    // cannot produce other shades that the count would miss.
    const EngRect clip_rect{0, 0, 3, 8};
    engtest::Clip clip(EngCreateClip(&clip_rect, 1));
    const EngRect to{0, 0, 8, 8}, from{0, 0, 2, 2};
    ASSERT_TRUE(EngStretchBlt(dst.so(), src.so(), nullptr, clip.get(), nullptr, nullptr, &to, &from, nullptr, HALFTONE));
    EXPECT_EQ(dst.count(engtest::kRed), 24);
}

TEST(Stretch, EmptySourceFailsAndEmptyTargetDrawsNothing) {
    Bitmap src(2, 2, ENG_FORMAT_24BPP), dst(4, 4, ENG_FORMAT_24BPP);
    src.fill(engtest::kRed);
    // Left equals right, so this rectangle has no width although it is one row high.
    const EngRect empty{1, 1, 1, 2}, whole{0, 0, 4, 4}, from{0, 0, 2, 2};
    // The two cases differ: an empty source gives no pixels to sample and is an error, while an
    // empty target is a success with nothing to do.
    EXPECT_FALSE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, &whole, &empty, nullptr, HALFTONE));
    EXPECT_TRUE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, &empty, &from, nullptr, HALFTONE));
    // Both rectangles are good here, so the unknown stretch mode 9 is what fails.
    EXPECT_FALSE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, &whole, &from, nullptr, 9));
    EXPECT_EQ(dst.count(0), 16);
}

TEST(Stretch, RasterOperationCombinesTheStretchedSourceWithTheTarget) {
    Bitmap src(1, 1, ENG_FORMAT_24BPP), dst(4, 4, ENG_FORMAT_24BPP);
    src.set(0, 0, 0x0000FF);
    dst.fill(0x00FF00);
    const EngRect to{0, 0, 4, 4}, from{0, 0, 1, 1};
    // Each byte 0xEE is the operation source OR destination: 0x0000FF | 0x00FF00 = 0x00FFFF. Both
    // bytes are equal, so no mask has to choose between them.
    ASSERT_TRUE(EngStretchBltROP(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr, HALFTONE,
                                 nullptr, 0xEEEE));  // source or destination
    EXPECT_EQ(dst.count(0x00FFFF), 16);
}

TEST(Stretch, EightBitSourceAveragesThroughItsPalette) {
    Bitmap src(2, 1, ENG_FORMAT_8BPP), dst(1, 1, ENG_FORMAT_24BPP);
    // These are palette indexes, not grey levels: 0 stands for red and 1 for blue.
    src.set(0, 0, 0);
    src.set(1, 0, 1);
    const uint32_t palette[] = {0x0000FF, 0xFF0000};
    XLATEOBJ* xlate = EngCreateXlate(ENG_FORMAT_8BPP, palette, 2, ENG_FORMAT_24BPP);
    const EngRect to{0, 0, 1, 1}, from{0, 0, 2, 1};
    ASSERT_TRUE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, xlate, nullptr, &to, &from, nullptr, HALFTONE));
    // Colours have to be looked up before averaging: half red and half blue is 127.5 each, rounded
    // to 0x80. Averaging the indexes 0 and 1 first could only give another palette entry.
    EXPECT_EQ(dst.get(0, 0), 0x800080u);
    EngDeleteXlate(xlate);
}

}  // namespace
