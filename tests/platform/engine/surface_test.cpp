// Bitmaps and surfaces: row layout per format, refusal of bad sizes and of bitmaps
// over the memory limit, handle checks, erasing, association and the abort query.
#include "engine_fixture.h"

namespace {

using engtest::Bitmap;

struct LayoutCase {
    int width;
    uint32_t format;
    int32_t stride;
};

class BitmapLayout : public ::testing::TestWithParam<LayoutCase> {};

// Rows are padded to a multiple of 4 bytes. For instance, 33 pixels of 1 bit need 5 bytes and take
// 8.
TEST_P(BitmapLayout, RowLengthFollowsFormat) {
    const LayoutCase c = GetParam();
    Bitmap bmp(c.width, 3, c.format);
    ASSERT_NE(bmp.so(), nullptr);
    EXPECT_EQ(bmp.so()->stride, c.stride);
    // The size counts the padding of all three rows, the last one included.
    EXPECT_EQ(bmp.so()->bits_size, uint32_t(c.stride) * 3);
    EXPECT_EQ(bmp.so()->scan0, bmp.so()->bits);  // top-down
    EXPECT_EQ(bmp.so()->type, uint32_t(ENG_SURFACE_BITMAP));
}

INSTANTIATE_TEST_SUITE_P(Formats, BitmapLayout,
                         ::testing::Values(LayoutCase{1, ENG_FORMAT_1BPP, 4}, LayoutCase{33, ENG_FORMAT_1BPP, 8},
                                           LayoutCase{5, ENG_FORMAT_8BPP, 8}, LayoutCase{1, ENG_FORMAT_24BPP, 4},
                                           LayoutCase{5, ENG_FORMAT_24BPP, 16},   // (15 + 3) & ~3
                                           LayoutCase{16, ENG_FORMAT_24BPP, 48},  // exactly 3 x width
                                           LayoutCase{2000, ENG_FORMAT_24BPP, 6000}));

TEST(Bitmap, BottomUpStartsAtTheLastRow) {
    // Flags of 0, without ENG_BITMAP_TOPDOWN, ask for a bottom-up bitmap.
    Bitmap bmp(4, 3, ENG_FORMAT_8BPP, 0);
    ASSERT_NE(bmp.so(), nullptr);
    EXPECT_EQ(bmp.so()->stride, -4);
    // The top row is the last in memory, 2 rows * 4 bytes from the start. Adding the negative
    // stride then moves down the picture and back through memory, so scan0 + y * stride works for
    // both layouts.
    EXPECT_EQ(bmp.so()->scan0, static_cast<uint8_t*>(bmp.so()->bits) + 8);
}

TEST(Bitmap, RefusesBadSizesFormatsAndStrides) {
    EXPECT_EQ(EngCreateBitmap(EngSize{0, 5}, 0, ENG_FORMAT_24BPP, 0, nullptr), nullptr);
    EXPECT_EQ(EngCreateBitmap(EngSize{5, -1}, 0, ENG_FORMAT_24BPP, 0, nullptr), nullptr);
    EXPECT_EQ(EngCreateBitmap(EngSize{5, 5}, 0, 16, 0, nullptr), nullptr);
    EXPECT_EQ(EngCreateBitmap(EngSize{5, 5}, 14, ENG_FORMAT_24BPP, 0, nullptr), nullptr);  // row shorter than 15
    // Each side is valid by itself, but the product is 3 TiB, so the size must be computed in more
    // than 32 bits before it is compared.
    EXPECT_EQ(EngCreateBitmap(EngSize{1 << 20, 1 << 20}, 0, ENG_FORMAT_24BPP, 0, nullptr), nullptr);  // > 4 GiB
}

TEST(Bitmap, CallerBitsAreUsedInPlace) {
    // Four pixels need 12 bytes; the stride of 16 given below leaves 4 bytes of padding per row.
    // The vector must outlive the surface, which draws straight into it.
    std::vector<uint8_t> bits(16 * 2, 0);
    HSURF h = EngCreateBitmap(EngSize{4, 2}, 16, ENG_FORMAT_24BPP, ENG_BITMAP_TOPDOWN, bits.data());
    ASSERT_NE(h, nullptr);
    SURFOBJ* so = EngLockSurface(h);
    // Right and bottom are exclusive, so this is the single pixel (1, 1), at byte 16 + 3.
    EngRect r{1, 1, 2, 2};
    EXPECT_TRUE(EngEraseSurface(so, &r, 0x030201));
    EXPECT_EQ(bits[16 + 3], 1);  // R first
    EXPECT_EQ(bits[16 + 4], 2);
    EXPECT_EQ(bits[16 + 5], 3);
    EngUnlockSurface(so);
    EXPECT_TRUE(EngDeleteSurface(h));
}

TEST(Bitmap, ByteLimitRefusesLargeBitmapsOnly) {
    // The limit is 6,000,000 bytes: 1504 rows of 6000 bytes make 9,024,000 and are refused, 752
    // rows make 4,512,000 and pass.
    EngSetBitmapByteLimit(2000 * 3 * 1000);
    EXPECT_EQ(EngCreateBitmap(EngSize{2000, 1504}, 0, ENG_FORMAT_24BPP, 0, nullptr), nullptr);
    HSURF ok = EngCreateBitmap(EngSize{2000, 752}, 0, ENG_FORMAT_24BPP, 0, nullptr);
    // Reset before the assertion, because a failing ASSERT leaves the test at once and the limit
    // would stay in force for later tests.
    EngSetBitmapByteLimit(0);
    ASSERT_NE(ok, nullptr);
    EngDeleteSurface(ok);
}

TEST(Surface, DeletedAndForeignHandlesAreRefused) {
    HSURF h = EngCreateBitmap(EngSize{2, 2}, 0, ENG_FORMAT_8BPP, 0, nullptr);
    ASSERT_TRUE(EngDeleteSurface(h));
    // The handle is used again on purpose: after deletion each call must report failure instead of
    // acting on the old surface.
    EXPECT_FALSE(EngDeleteSurface(h));
    EXPECT_EQ(EngLockSurface(h), nullptr);
    EXPECT_FALSE(EngAssociateSurface(h, nullptr, 0));
    // A readable address that was never a surface, so the check cannot rely on the pointer being
    // null.
    int not_a_surface = 0;
    EXPECT_EQ(EngLockSurface(reinterpret_cast<HSURF>(&not_a_surface)), nullptr);
}

TEST(Surface, EraseIsCutToTheSurface) {
    Bitmap bmp(8, 8, ENG_FORMAT_24BPP);
    // Cut to the 8 x 8 bitmap this leaves columns 0 to 2 and rows 6 and 7, six pixels.
    EngRect r{-4, 6, 3, 100};
    ASSERT_TRUE(EngEraseSurface(bmp.so(), &r, engtest::kRed));
    EXPECT_EQ(bmp.count(engtest::kRed), 3 * 2);
    EXPECT_EQ(bmp.get(2, 7), engtest::kRed);
    // A null rectangle means the whole surface.
    EXPECT_TRUE(EngEraseSurface(bmp.so(), nullptr, engtest::kWhite));
    EXPECT_EQ(bmp.count(engtest::kWhite), 64);
}

// The test flips this flag and the query reads it through the context pointer given to
// EngSetAbortQuery.
int g_cancelled = 0;
int query(void* context) { return *static_cast<int*>(context); }

TEST(Surface, AssociationCarriesDeviceHooksAndAbortQuery) {
    HDEV dev = EngCreateDevice();
    int instance = 0;
    EngSetDriverDevice(dev, &instance);
    EngSetAbortQuery(dev, query, &g_cancelled);
    Bitmap bmp(4, 4, ENG_FORMAT_24BPP);
    EXPECT_EQ(EngCheckAbort(bmp.so()), 0);  // not associated yet
    ASSERT_TRUE(EngAssociateSurface(bmp.handle(), dev, HOOK_BITBLT | HOOK_GRADIENTFILL));
    ASSERT_TRUE(EngMarkBandingSurface(bmp.handle()));
    EXPECT_EQ(bmp.so()->driver_device, &instance);
    EXPECT_EQ(bmp.so()->hooks, uint32_t(HOOK_BITBLT | HOOK_GRADIENTFILL));
    EXPECT_EQ(bmp.so()->banding, 1u);
    EXPECT_EQ(EngCheckAbort(bmp.so()), 0);
    // Changed after the association, to show that the query is asked again on each check and its
    // answer is not stored.
    g_cancelled = 1;
    EXPECT_EQ(EngCheckAbort(bmp.so()), 1);
    // The flag outlives the test, so it is cleared for a repeated run in the same process.
    g_cancelled = 0;
    EngDeleteDevice(dev);
}

}  // namespace
