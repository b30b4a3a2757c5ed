// A stretch of the same size both ways is a copy of the source rectangle, clipped; with
// the source partly outside its bitmap the edge pixels repeat, and a reversed target
// mirrors, as for any stretch. Both byte formats, bottom-up bitmaps and a shared bitmap.
#include "engine_fixture.h"

namespace {

using engtest::Bitmap;

struct CopyCase {
    const char* name;
    uint32_t format, target_flags;
    EngRect to, from;
    bool clipped;  // to the left half of the target bitmap
    bool mirror_x;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

uint32_t pattern(int x, int y, uint32_t format) {
    const uint32_t v = uint32_t(x * 37 + y * 101 + 7) * 2654435761u;
    return format == ENG_FORMAT_8BPP ? (v >> 24) : (v >> 8);
}

class StretchCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(StretchCopy, GivesTheSourcePixelsOfTheSampledStretch) {
    const CopyCase& c = GetParam();
    constexpr int kW = 40, kH = 24;
    Bitmap src(kW, kH, c.format), dst(kW, kH, c.format, c.target_flags);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) src.set(x, y, pattern(x, y, c.format));
    dst.fill(0x5A);
    const EngRect clip_rect{0, 0, kW / 2, kH};
    engtest::Clip clip(EngCreateClip(&clip_rect, 1));
    ASSERT_TRUE(EngStretchBlt(dst.so(), src.so(), nullptr, c.clipped ? clip.get() : nullptr, nullptr, nullptr, &c.to,
                              &c.from, nullptr, COLORONCOLOR));
    const int left = std::min(c.to.left, c.to.right), right = std::max(c.to.left, c.to.right);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool drawn = x >= left && x < right && y >= c.to.top && y < c.to.bottom && (!c.clipped || x < kW / 2);
            const int lx = c.mirror_x ? right - 1 - x : x - left;
            const int sx = std::clamp(c.from.left + lx, 0, kW - 1), sy = std::clamp(c.from.top + y - c.to.top, 0, kH - 1);
            ASSERT_EQ(dst.get(x, y), drawn ? pattern(sx, sy, c.format) : 0x5Au) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StretchCopy,
    ::testing::Values(
        CopyCase{"rgb_offset", ENG_FORMAT_24BPP, ENG_BITMAP_TOPDOWN, {3, 2, 30, 20}, {5, 1, 32, 19}, false, false},
        CopyCase{"rgb_clipped", ENG_FORMAT_24BPP, ENG_BITMAP_TOPDOWN, {0, 0, 40, 24}, {0, 0, 40, 24}, true, false},
        CopyCase{"grey_offset_clipped", ENG_FORMAT_8BPP, ENG_BITMAP_TOPDOWN, {7, 3, 37, 23}, {1, 0, 31, 20}, true, false},
        CopyCase{"rgb_bottom_up_target", ENG_FORMAT_24BPP, 0, {2, 2, 22, 12}, {10, 9, 30, 19}, false, false},
        CopyCase{"source_past_the_edge", ENG_FORMAT_24BPP, ENG_BITMAP_TOPDOWN, {0, 0, 20, 10}, {30, 20, 50, 30}, false, false},
        CopyCase{"mirrored", ENG_FORMAT_24BPP, ENG_BITMAP_TOPDOWN, {30, 0, 10, 12}, {0, 0, 20, 12}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Source and target in one bitmap: not a plain copy; the pixel-by-pixel path keeps its
// order (each target pixel read from the source as it then stands).
TEST(StretchCopy, OneBitmapForBothTakesThePixelPath) {
    Bitmap b(16, 4, ENG_FORMAT_8BPP);
    for (int x = 0; x < 16; ++x) b.set(x, 0, uint32_t(x));
    const EngRect to{1, 0, 16, 1}, from{0, 0, 15, 1};
    ASSERT_TRUE(EngStretchBlt(b.so(), b.so(), nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr, COLORONCOLOR));
    for (int x = 0; x < 16; ++x) EXPECT_EQ(b.get(x, 0), 0u) << x;  // pixel 0 carried along the row
}

}  // namespace
