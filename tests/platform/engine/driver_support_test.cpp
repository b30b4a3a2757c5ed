// What a printer driver's measures need of the engine: brush masks that leave the
// destination, 1-bit masks drawn with a driver-made white brush, masked operations,
// and faces marked double-byte or simulated bold.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace {

using engtest::Bitmap;
using engtest::kRed;
using engtest::kWhite;

constexpr uint32_t kPatCopy = 0xF0F0;

// A 2 x 2 red pattern whose mask has one pixel set: only that pixel of each repeat is painted.
TEST(BrushMask, LeavesTheDestinationWhereTheMaskIsZero) {
    Bitmap pattern(2, 2, ENG_FORMAT_24BPP), mask(2, 2, ENG_FORMAT_1BPP);
    pattern.fill(kRed);
    mask.set(1, 0, 1);
    engtest::Brush brush(EngCreatePatternBrush(pattern.handle(), mask.handle(), 0, kWhite));
    ASSERT_TRUE(brush);
    Bitmap by_blt(8, 8, ENG_FORMAT_24BPP), by_fill(8, 8, ENG_FORMAT_24BPP);
    by_blt.fill(kWhite);
    by_fill.fill(kWhite);
    const EngRect all{0, 0, 8, 8};
    const EngPoint origin{0, 0};
    ASSERT_TRUE(EngBitBlt(by_blt.so(), nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, brush.get(), &origin,
                          kPatCopy));
    auto square = engtest::polygon({{0, 0}, {8, 0}, {8, 8}, {0, 8}});
    ASSERT_TRUE(EngFillPath(by_fill.so(), square.get(), nullptr, brush.get(), &origin, engtest::kCopyPen,
                            FP_ALTERNATEMODE));
    for (const Bitmap* b : {&by_blt, &by_fill}) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) EXPECT_EQ(b->get(x, y), x % 2 == 1 && y % 2 == 0 ? kRed : kWhite) << x << "," << y;
        }
    }
}

// Drawing into a 1-bit bitmap with a driver-made brush of value 1 gives a mask, which
// a masked operation (0xAA00 plus a byte) then paints through.
TEST(OneBitMasks, ShapesLinesAndTextDrawnInWhiteMaskAPaint) {
    Bitmap mask(32, 32, ENG_FORMAT_1BPP);
    BRUSHOBJ white{1, nullptr, 1, nullptr};
    auto triangle = engtest::polygon({{0, 0}, {16, 0}, {0, 16}});
    ASSERT_TRUE(EngFillPath(mask.so(), triangle.get(), nullptr, &white, nullptr, engtest::kCopyPen, FP_ALTERNATEMODE));
    ASSERT_TRUE(EngLineTo(mask.so(), nullptr, &white, 20, 30, 30, 30, nullptr, engtest::kCopyPen));
    FONTOBJ* font = EngCreateFont("DejaVu Sans", 12, 0, nullptr);
    const uint16_t text[] = {'I'};
    const EngPoint at{24, 14};
    STROBJ* str = EngCreateString(font, text, 1, &at);
    ASSERT_TRUE(EngTextOut(mask.so(), str, font, nullptr, nullptr, nullptr, &white, nullptr, nullptr, engtest::kCopyPen));
    EngDeleteString(str);
    EngDeleteFont(font);
    const int set = mask.count(1, 0, 0, 32, 32);
    EXPECT_GT(set, 16 * 16 / 2);

    Bitmap band(32, 32, ENG_FORMAT_24BPP);
    band.fill(kWhite);
    BRUSHOBJ red{kRed, nullptr, kRed, nullptr};
    const EngRect all{0, 0, 32, 32};
    const EngPoint zero{0, 0};
    ASSERT_TRUE(EngBitBlt(band.so(), nullptr, mask.so(), nullptr, nullptr, &all, nullptr, &zero, &red, nullptr, 0xAAF0));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) EXPECT_EQ(band.get(x, y) == kRed, mask.get(x, y) == 1u) << x << "," << y;
    }
    EXPECT_EQ(band.count(kRed, 0, 0, 32, 32), set);
}

struct FaceCase {
    const char* face;
    uint32_t flags;  // of FO_SIM_BOLD and FO_DBCS_FONT
};

class FaceFlags : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FaceFlags, MarkDoubleByteFacesAndSimulatedBold) {
    FONTOBJ* font = EngCreateFont(GetParam().face, 24, 0, nullptr);
    ASSERT_NE(font, nullptr) << GetParam().face;
    EXPECT_EQ(font->flags & (FO_SIM_BOLD | FO_DBCS_FONT), GetParam().flags) << GetParam().face;
    EngDeleteFont(font);
}

INSTANTIATE_TEST_SUITE_P(Faces, FaceFlags,
                         ::testing::Values(FaceCase{"DejaVu Sans", 0}, FaceCase{"DejaVu Sans Bold", 0},
                                           FaceCase{"DejaVu Sans ExtraLight Bold", FO_SIM_BOLD},
                                           FaceCase{"WenQuanYi Zen Hei", FO_DBCS_FONT},
                                           FaceCase{"WenQuanYi Zen Hei Bold", FO_SIM_BOLD | FO_DBCS_FONT},
                                           FaceCase{"@WenQuanYi Zen Hei", FO_DBCS_FONT}));

TEST(FaceFlags, UnknownFacesAreRefused) {
    EXPECT_EQ(EngCreateFont("No Such Face Bold", 24, 0, nullptr), nullptr);
    EXPECT_EQ(EngCreateFont(" Bold", 24, 0, nullptr), nullptr);
}

}  // namespace
