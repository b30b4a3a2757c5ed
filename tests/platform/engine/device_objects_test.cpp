// Palettes, semaphores and glyph sets of a driver's device.
#include "engine_fixture.h"

namespace {

TEST(Palette, KindsAndHandleChecks) {
    HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(EngPaletteMode(rgb), uint32_t(PAL_RGB));
    const uint32_t colours[] = {0, 0xFFFFFF};
    HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 2, colours);
    EXPECT_EQ(EngPaletteMode(indexed), uint32_t(PAL_INDEXED));
    // An indexed palette needs at least one colour, and 7 is not an accepted mode; both calls give
    // null instead of a handle.
    EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, colours), nullptr);
    EXPECT_EQ(EngCreatePalette(7, 2, colours), nullptr);
    EXPECT_TRUE(EngDeletePalette(rgb));
    // The handle is checked on use: once deleted, a second delete fails and the mode reads as 0.
    EXPECT_FALSE(EngDeletePalette(rgb));
    EXPECT_EQ(EngPaletteMode(rgb), 0u);
    EXPECT_TRUE(EngDeletePalette(indexed));
}

TEST(Semaphore, MayBeTakenAgainByItsHolder) {
    HSEMAPHORE s = EngCreateSemaphore();
    ASSERT_NE(s, nullptr);
    EngAcquireSemaphore(s);
    // If the semaphore did not track its holder, this second acquire on the same thread would
    // block for ever. Each acquire is paired with its own release.
    EngAcquireSemaphore(s);
    EngReleaseSemaphore(s);
    EngReleaseSemaphore(s);
    EngDeleteSemaphore(s);
}

TEST(GlyphSet, CodePagesMapTheirBytesAndRefuseWhatTheyCannotHold) {
    EngGlyphSet* western = EngComputeGlyphSet(1252, 0, 255);
    ASSERT_NE(western, nullptr);
    // The count here is last minus first, 255 - 0 = 255 rather than 256, which agrees with the
    // refusal of the range 0 to 0 below.
    EXPECT_EQ(western->count, 255u);
    EXPECT_EQ(western->units[0x41], u'A');
    EXPECT_EQ(western->units[0x80], 0x20AC);  // euro sign
    EngFreeGlyphSet(western);
    EngGlyphSet* cyrillic = EngComputeGlyphSet(1251, 1024, 1279);
    ASSERT_NE(cyrillic, nullptr);
    // The units are indexed from first_char, so units[0] below stands for code 1024.
    EXPECT_EQ(cyrillic->first_char, 1024u);
    EXPECT_EQ(cyrillic->units[0], 0);  // codes past one byte have no character
    EngFreeGlyphSet(cyrillic);
    EXPECT_EQ(EngComputeGlyphSet(4242, 0, 10), nullptr);
    EXPECT_EQ(EngComputeGlyphSet(1252, 0, 0), nullptr);
}

TEST(DeviceInfo, RecordIsThreeHundredBytes) {
    DEVINFO info{};
    EXPECT_EQ(sizeof(info), 300u);
    info.graphics_caps = GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL | GCAPS_HALFTONE |
                         GCAPS_OPAQUERECT;
    EXPECT_EQ(info.graphics_caps, 0x11Fu);
}

}  // namespace
