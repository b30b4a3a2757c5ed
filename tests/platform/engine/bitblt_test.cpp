// Bit-block transfer: every raster operation against the truth-table formula, brush
// alignment, clips, masks, overlapping copies and colour translation.
#include <random>

#include "engine_fixture.h"

namespace {

using engtest::Bitmap;
using engtest::Brush;
using engtest::Clip;

// Bit i of the result is bit (P << 2 | S << 1 | D) of the operation.
uint32_t reference_rop(uint8_t rop, uint32_t p, uint32_t s, uint32_t d, int bits) {
    uint32_t r = 0;
    for (int i = 0; i < bits; ++i) {
        // The three bits form an index from 0 to 7. With rop 0x5A, P = 1, S = 0 and D = 1 give
        // index 5, whose bit is 0, while D = 0 gives index 4, whose bit is 1: pattern xor
        // destination.
        const int index = (((p >> i) & 1) << 2) | (((s >> i) & 1) << 1) | ((d >> i) & 1);
        r |= ((rop >> index) & 1u) << i;
    }
    return r;
}

class AllRops : public ::testing::TestWithParam<uint32_t> {};

TEST_P(AllRops, MatchTheTruthTableOverSourcePatternAndDestination) {
    const uint32_t format = GetParam();
    const int bits = format == ENG_FORMAT_1BPP ? 1 : format == ENG_FORMAT_8BPP ? 8 : 24;
    const uint32_t value_mask = bits == 24 ? 0xFFFFFF : (1u << bits) - 1;
    constexpr int W = 8, H = 4;
    std::mt19937 rng(7);
    Bitmap src(W, H, format), pat(2, 2, format), dst(W, H, format);
    std::vector<uint32_t> d0(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            src.set(x, y, rng() & value_mask);
            // Each transfer overwrites dst, so d0 keeps the starting pixels, both to restore them
            // before the next operation and to work out the expected result.
            d0[y * W + x] = rng() & value_mask;
        }
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) pat.set(x, y, rng() & value_mask);
    // Patterns of 1 and 8 bits draw through the brush colours and grey ramp, so the
    // pattern brush is built from the same format as the target with identity colours.
    Brush brush(EngCreatePatternBrush(pat.handle(), nullptr, 0xFFFFFF, 0x000000));
    ASSERT_NE(brush, nullptr);
    const EngRect rect{0, 0, W, H};
    const EngPoint zero{0, 0};
    for (uint32_t rop = 0; rop < 256; ++rop) {
        SCOPED_TRACE(::testing::Message() << "rop 0x" << std::hex << rop);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) dst.set(x, y, d0[y * W + x]);
        // Both bytes hold the same operation, for example 0x5A5A, so there is nothing for a mask
        // to choose and none is passed.
        ASSERT_TRUE(EngBitBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, &rect, &zero, nullptr, brush.get(), &zero,
                              rop | (rop << 8)));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint32_t want = reference_rop(uint8_t(rop), pat.get(x % 2, y % 2), src.get(x, y), d0[y * W + x], bits);
                ASSERT_EQ(dst.get(x, y), want) << "at " << x << "," << y;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AllRops, ::testing::Values(ENG_FORMAT_1BPP, ENG_FORMAT_8BPP, ENG_FORMAT_24BPP));

TEST(BitBlt, PatternIsAlignedToTheBrushOrigin) {
    Bitmap pat(3, 2, ENG_FORMAT_24BPP);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) pat.set(x, y, uint32_t(y * 3 + x + 1));
    Brush brush(EngCreatePatternBrush(pat.handle(), nullptr, 0, 0));
    Bitmap dst(10, 6, ENG_FORMAT_24BPP);
    const EngRect rect{2, 1, 10, 6};
    const EngPoint origin{1, -3};  // a negative origin too
    ASSERT_TRUE(EngBitBlt(dst.so(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, brush.get(), &origin,
                          0xF0F0));
    for (int y = 1; y < 6; ++y)
        for (int x = 2; x < 10; ++x) {
            // For pixel (2, 1), x - 1 = 1 gives px 1 and y + 3 = 4 gives py 0, so the value is 0 *
            // 3 + 1 + 1 = 2. Adding the size and taking the remainder again would bring a negative
            // remainder back into range.
            const int px = ((x - 1) % 3 + 3) % 3, py = ((y + 3) % 2 + 2) % 2;
            ASSERT_EQ(dst.get(x, y), uint32_t(py * 3 + px + 1)) << x << "," << y;
        }
    EXPECT_EQ(dst.get(1, 1), 0u);  // outside the rectangle
}

// Passing no clip object leaves all 100 pixels visible, while a clip made from zero rectangles
// hides them all, so `none` cannot be deduced from an empty list.
struct ClipCase {
    const char* name;
    std::vector<EngRect> rects;  // empty with `none` true: no clip object
    bool none;
    int toggled;                 // pixels of the 10 x 10 target that change
};

class BitBltClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(BitBltClip, ExclusiveOrTouchesEveryVisiblePixelOnce) {
    const ClipCase c = GetParam();
    Bitmap dst(10, 10, ENG_FORMAT_24BPP);
    Brush white(EngCreateSolidBrush(engtest::kWhite));
    Clip clip(c.none ? nullptr : EngCreateClip(c.rects.data(), uint32_t(c.rects.size())));
    // The rectangle overhangs the 10 x 10 surface on all four sides, so the engine must cut it to
    // the surface as well as to the clip.
    const EngRect rect{-5, -5, 20, 20};
    ASSERT_TRUE(EngBitBlt(dst.so(), nullptr, nullptr, clip.get(), nullptr, &rect, nullptr, nullptr, white.get(), nullptr,
                          0x5A5A));  // pattern xor destination
    // A pixel drawn twice would turn white and then black again, so an overlap handled twice would
    // lower this count.
    EXPECT_EQ(dst.count(engtest::kWhite), c.toggled);
    EXPECT_EQ(dst.count(0), 100 - c.toggled);  // nothing toggled twice back to black... or left grey
}

// The areas are 3 x 6 = 18 for one_rect, 16 + 16 - 4 = 28 for overlapping, where the shared 2 x 2
// counts once, and the outer 64 for nested. For beyond_surface, 2 x 2 pixels remain in one corner
// and one in the other, 5 in all.
INSTANTIATE_TEST_SUITE_P(
    Cases, BitBltClip,
    ::testing::Values(ClipCase{"trivial", {}, true, 100}, ClipCase{"nothing_visible", {}, false, 0},
                      ClipCase{"one_rect", {{2, 3, 5, 9}}, false, 18},
                      ClipCase{"overlapping", {{0, 0, 4, 4}, {2, 2, 6, 6}}, false, 28},
                      ClipCase{"nested", {{0, 0, 8, 8}, {2, 2, 4, 4}}, false, 64},
                      ClipCase{"beyond_surface", {{8, 8, 30, 30}, {-9, 0, 1, 1}}, false, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Clip, OverlapsBecomeDisjointRectangles) {
    // The third rectangle has no width and must add nothing: counted into the bounds, it would
    // move their right edge from 6 to 10.
    const EngRect rects[] = {{0, 0, 4, 4}, {2, 2, 6, 6}, {10, 10, 10, 12}};
    Clip clip(EngCreateClip(rects, 3));
    EXPECT_EQ(clip->complexity, uint32_t(DC_COMPLEX));
    EXPECT_EQ(clip->bounds.right, 6);
    EngRect out[8];
    const uint32_t n = CLIPOBJ_GetRects(clip.get(), out, 8);
    int area = 0;
    for (uint32_t i = 0; i < n; ++i) area += (out[i].right - out[i].left) * (out[i].bottom - out[i].top);
    // The sum is 28 only if the shared 2 x 2 square lies in a single output rectangle; overlapping
    // output would give 32.
    EXPECT_EQ(area, 28);
}

TEST(BitBlt, MaskChoosesBetweenTheTwoOperations) {
    Bitmap dst(8, 1, ENG_FORMAT_24BPP), mask(8, 1, ENG_FORMAT_1BPP);
    dst.fill(engtest::kGreen);
    for (int x = 0; x < 8; x += 2) mask.set(x, 0, 1);
    Brush red(EngCreateSolidBrush(engtest::kRed));
    const EngRect rect{0, 0, 8, 1};
    const EngPoint zero{0, 0};
    // The low byte 0xF0, copy the pattern, applies where the mask is 1, and the high byte 0xAA,
    // keep the destination, where it is 0. Even pixels therefore turn red.
    ASSERT_TRUE(EngBitBlt(dst.so(), nullptr, mask.so(), nullptr, nullptr, &rect, nullptr, &zero, red.get(), nullptr,
                          0xAAF0));
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.get(x, 0), x % 2 ? engtest::kGreen : engtest::kRed) << x;
    // Without the mask the call cannot choose: refused, nothing drawn.
    dst.fill(engtest::kGreen);
    EXPECT_FALSE(EngBitBlt(dst.so(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, red.get(), nullptr,
                           0xAAF0));
    EXPECT_EQ(dst.count(engtest::kGreen), 8);
}

TEST(BitBlt, OverlappingCopyWithinOneSurfaceReadsTheOriginal) {
    Bitmap bmp(6, 1, ENG_FORMAT_8BPP);
    for (int x = 0; x < 6; ++x) bmp.set(x, 0, uint32_t(10 + x));
    const EngRect rect{1, 0, 6, 1};
    const EngPoint from{0, 0};
    // Copying one pixel to the right in ascending order would read pixels it had just written and
    // spread the 10 across the row.
    ASSERT_TRUE(EngCopyBits(bmp.so(), bmp.so(), nullptr, nullptr, &rect, &from));
    // Pixel 0 lies outside the rectangle and keeps its 10; the old last value, 15, is overwritten
    // by 14.
    const uint32_t want[] = {10, 10, 11, 12, 13, 14};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(bmp.get(x, 0), want[x]);
}

TEST(BitBlt, TranslationMapsSourceIndicesThroughThePalette) {
    Bitmap src(2, 1, ENG_FORMAT_1BPP), dst(2, 1, ENG_FORMAT_24BPP);
    src.set(1, 0, 1);
    const uint32_t palette[] = {engtest::kRed, engtest::kBlue};
    XLATEOBJ* xlate = EngCreateXlate(ENG_FORMAT_1BPP, palette, 2, ENG_FORMAT_24BPP);
    EXPECT_EQ(XLATEOBJ_iXlate(xlate, 1), engtest::kBlue);
    const EngRect rect{0, 0, 2, 1};
    const EngPoint zero{0, 0};
    ASSERT_TRUE(EngCopyBits(dst.so(), src.so(), nullptr, xlate, &rect, &zero));
    EXPECT_EQ(dst.get(0, 0), engtest::kRed);
    EXPECT_EQ(dst.get(1, 0), engtest::kBlue);
    EngDeleteXlate(xlate);
    // Without a translation, default palettes: 1 bit is black and white.
    ASSERT_TRUE(EngCopyBits(dst.so(), src.so(), nullptr, nullptr, &rect, &zero));
    EXPECT_EQ(dst.get(1, 0), engtest::kWhite);
}

TEST(BitBlt, SourceOperationWithoutSourceFails) {
    Bitmap dst(2, 2, ENG_FORMAT_24BPP);
    const EngRect rect{0, 0, 2, 2};
    // 0xCCCC copies the source, so a null source must be refused.
    EXPECT_FALSE(EngBitBlt(dst.so(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0xCCCC));
    // Operation 0 needs neither source nor brush, which leaves the null target as the reason for
    // failure.
    EXPECT_FALSE(EngBitBlt(nullptr, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0));
}

TEST(BitBlt, SourceSmallerThanRectangleDrawsOnlyWhereItExists) {
    Bitmap src(2, 2, ENG_FORMAT_24BPP), dst(6, 6, ENG_FORMAT_24BPP);
    src.fill(engtest::kRed);
    const EngRect rect{0, 0, 6, 6};
    // Destination (0, 0) reads source (1, 1), the last source pixel. The other destination pixels
    // map beyond the 2 x 2 source and stay untouched, yet the call succeeds.
    const EngPoint from{1, 1};
    ASSERT_TRUE(EngCopyBits(dst.so(), src.so(), nullptr, nullptr, &rect, &from));
    EXPECT_EQ(dst.count(engtest::kRed), 1);
    EXPECT_EQ(dst.get(0, 0), engtest::kRed);
}

}  // namespace

namespace {

// dx and dy are the distance from source to destination, so negative values move the pixels left
// or up.
struct ShiftCase {
    uint32_t format;
    int dx, dy;
    bool complex_clip;
};

class SelfCopy : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(SelfCopy, EveryDirectionReadsPixelsBeforeOverwritingThem) {
    const ShiftCase c = GetParam();
    constexpr int N = 8;
    engtest::Bitmap bmp(N, N, c.format);
    const uint32_t mask = c.format == ENG_FORMAT_1BPP ? 1 : c.format == ENG_FORMAT_8BPP ? 0xFF : 0xFFFFFF;
    // The expected value is computed from the position, because the copy overwrites part of the
    // bitmap it would otherwise be read from.
    auto original = [&](int x, int y) { return uint32_t(x * 37 + y * 101 + (x * y) % 7) & mask; };
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) bmp.set(x, y, original(x, y));
    // For dx = -2 and dy = -1 the rectangle is (0, 0) to (6, 7) and the copy starts from (2, 1),
    // so neither source nor destination leaves the 8 x 8 bitmap.
    const EngRect rect{std::max(0, c.dx), std::max(0, c.dy), N + std::min(0, c.dx), N + std::min(0, c.dy)};
    const EngPoint from{std::max(0, -c.dx), std::max(0, -c.dy)};
    // The halves together cover the whole bitmap, so the clip hides nothing, but the order of the
    // pieces matters. With dy = 3, drawing the upper half first overwrites row 3, which row 6 in
    // the lower half still has to read.
    const EngRect halves[] = {{0, 0, N, N / 2}, {0, N / 2, N, N}};
    engtest::Clip clip(c.complex_clip ? EngCreateClip(halves, 2) : nullptr);
    ASSERT_TRUE(EngCopyBits(bmp.so(), bmp.so(), clip.get(), nullptr, &rect, &from));
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) ASSERT_EQ(bmp.get(x, y), original(x - c.dx, y - c.dy)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Shifts, SelfCopy,
                         ::testing::Values(ShiftCase{ENG_FORMAT_24BPP, 1, 0, false}, ShiftCase{ENG_FORMAT_24BPP, 0, 1, false},
                                           ShiftCase{ENG_FORMAT_24BPP, 0, -1, false}, ShiftCase{ENG_FORMAT_24BPP, -2, -1, false},
                                           ShiftCase{ENG_FORMAT_24BPP, 0, 3, true}, ShiftCase{ENG_FORMAT_8BPP, 2, 2, true},
                                           ShiftCase{ENG_FORMAT_1BPP, 1, 1, false}, ShiftCase{ENG_FORMAT_1BPP, -3, 2, true}));

}  // namespace
