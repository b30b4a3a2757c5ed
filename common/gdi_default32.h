/*
 * Describes a printer to the graphics engine as one flat run of 32-bit values: page size and pixel
 * counts, device colours, halftone settings and panning. A caller passes its own GDIDefault32 to
 * the export typed as GetGDIDefault32Fn and can use the contents only when the result is 0. The
 * small nested records add no padding, and the assertions tie the fields to their byte offsets, so
 * a member cannot be inserted or widened without breaking the build.
 */
#pragma once
// GDIDefault32: the model's device description in the order and size of the 32-bit
// graphics engine's device information; 304 bytes, packed. Only callers outside this
// package ask for it.
#include "common/record_layout.h"

namespace m3 {

#pragma pack(push, 1)
// Serves two purposes in the record below: PhysOffset uses it as a position, PhysSize as a pair of
// lengths.
struct LongPoint {
    std::int32_t x;
    std::int32_t y;
};

// The last two members differ only in case, so mixing them up still compiles; the order of the
// three is part of the layout.
struct Chromaticity {
    std::int32_t x;
    std::int32_t y;
    std::int32_t Y;  // luminance
};

struct GDIDefault32 {
    std::uint32_t Version;     // always 0x401
    std::uint32_t Technology;  // always 2, a raster printer
    // HorzSize and VertSize are physical lengths, while HorzRes and VertRes count the pixels of
    // the same printable area, so a change to that area has to be made in both pairs.
    std::int32_t HorzSize;
    std::int32_t VertSize;
    std::int32_t HorzRes;
    std::int32_t VertRes;
    std::int32_t BitsPixel;
    std::int32_t Planes;
    std::int32_t NumColors;
    std::int32_t Raster;
    std::int32_t LogPixelsX;
    std::int32_t LogPixelsY;
    std::uint32_t TextCaps;
    std::int32_t DACRed;
    std::int32_t DACGreen;
    std::int32_t DACBlue;
    std::int32_t AspectX;
    std::int32_t AspectY;
    // The diagonal of a pixel whose sides are AspectX and AspectY: sides of 300 and 300 give about
    // 424.
    std::int32_t AspectXY;
    std::int32_t xStyleStep;
    std::int32_t yStyleStep;
    std::int32_t denStyleStep;
    // Distance in device pixels from the corner of the sheet to the corner of the printable area.
    // PhysSize covers the whole sheet, so it exceeds HorzRes and VertRes when there are margins: a
    // sheet 1200 wide with an offset of 50 and a HorzRes of 1100 leaves 50 on the far side.
    LongPoint PhysOffset;
    LongPoint PhysSize;
    std::int32_t NumPalReg;
    // Seven triples of 12 bytes start here at 108, which puts RedGamma at 108 + 7 * 12 = 192.
    Chromaticity Red;
    Chromaticity Green;
    Chromaticity Blue;
    Chromaticity Cyan;
    Chromaticity Magenta;
    Chromaticity Yellow;
    Chromaticity AlignmentWhite;
    std::int32_t RedGamma;
    std::int32_t GreenGamma;
    std::int32_t BlueGamma;
    std::int32_t MagentaInCyan;
    std::int32_t YellowInCyan;
    std::int32_t CyanInMagenta;
    std::int32_t YellowInMagenta;
    std::int32_t CyanInYellow;
    std::int32_t MagentaInYellow;
    std::int32_t DevicePelsDPI;
    std::int32_t PrimaryOrder;
    std::int32_t HTPatternSize;
    std::int32_t HTOutputFormat;
    std::int32_t HTFlags;
    std::int32_t VRefresh;
    std::int32_t BltAlignment;
    std::int32_t PanningHorzRes;
    std::int32_t PanningVertRes;
    std::int32_t xPanningAlign;
    std::int32_t yPanningAlign;
    std::int32_t cxHTPat;
    std::int32_t cyHTPat;
    // Declared as 32-bit slots, not pointers, so the layout is the same in a 64-bit build. Three
    // 8-byte pointers would take 24 bytes instead of 12 and push ShadeBlend from 292 to 304.
    std::uint32_t HTPatternReferences[3];  // always 0
    std::int32_t ShadeBlend;
    std::int32_t PhysicalPixelChar;
    std::int32_t PhysicalPixelGamma;
};
#pragma pack(pop)

inline constexpr std::size_t kGDIDefault32Size = 304;
inline constexpr std::uint32_t kGDIDefault32Version = 0x401;
static_assert(sizeof(LongPoint) == 8);
static_assert(sizeof(Chromaticity) == 12);
// The total is 76 values of 4 bytes each, 76 * 4 = 304.
static_assert(sizeof(GDIDefault32) == kGDIDefault32Size);
M3_ASSERT_OFFSET(GDIDefault32, Technology, 4);
M3_ASSERT_OFFSET(GDIDefault32, HorzSize, 8);
M3_ASSERT_OFFSET(GDIDefault32, VertSize, 12);
M3_ASSERT_OFFSET(GDIDefault32, HorzRes, 16);
M3_ASSERT_OFFSET(GDIDefault32, VertRes, 20);
M3_ASSERT_OFFSET(GDIDefault32, BitsPixel, 24);
M3_ASSERT_OFFSET(GDIDefault32, Planes, 28);
M3_ASSERT_OFFSET(GDIDefault32, NumColors, 32);
M3_ASSERT_OFFSET(GDIDefault32, Raster, 36);
M3_ASSERT_OFFSET(GDIDefault32, LogPixelsX, 40);
M3_ASSERT_OFFSET(GDIDefault32, LogPixelsY, 44);
M3_ASSERT_OFFSET(GDIDefault32, TextCaps, 48);
M3_ASSERT_OFFSET(GDIDefault32, DACRed, 52);
M3_ASSERT_OFFSET(GDIDefault32, DACGreen, 56);
M3_ASSERT_OFFSET(GDIDefault32, DACBlue, 60);
M3_ASSERT_OFFSET(GDIDefault32, AspectX, 64);
M3_ASSERT_OFFSET(GDIDefault32, AspectY, 68);
M3_ASSERT_OFFSET(GDIDefault32, AspectXY, 72);
M3_ASSERT_OFFSET(GDIDefault32, xStyleStep, 76);
M3_ASSERT_OFFSET(GDIDefault32, yStyleStep, 80);
M3_ASSERT_OFFSET(GDIDefault32, denStyleStep, 84);
M3_ASSERT_OFFSET(GDIDefault32, PhysOffset, 88);
M3_ASSERT_OFFSET(GDIDefault32, PhysSize, 96);
M3_ASSERT_OFFSET(GDIDefault32, NumPalReg, 104);
M3_ASSERT_OFFSET(GDIDefault32, Red, 108);
M3_ASSERT_OFFSET(GDIDefault32, Green, 120);
M3_ASSERT_OFFSET(GDIDefault32, Blue, 132);
M3_ASSERT_OFFSET(GDIDefault32, Cyan, 144);
M3_ASSERT_OFFSET(GDIDefault32, Magenta, 156);
M3_ASSERT_OFFSET(GDIDefault32, Yellow, 168);
M3_ASSERT_OFFSET(GDIDefault32, AlignmentWhite, 180);
M3_ASSERT_OFFSET(GDIDefault32, RedGamma, 192);
M3_ASSERT_OFFSET(GDIDefault32, GreenGamma, 196);
M3_ASSERT_OFFSET(GDIDefault32, BlueGamma, 200);
M3_ASSERT_OFFSET(GDIDefault32, MagentaInCyan, 204);
M3_ASSERT_OFFSET(GDIDefault32, YellowInCyan, 208);
M3_ASSERT_OFFSET(GDIDefault32, CyanInMagenta, 212);
M3_ASSERT_OFFSET(GDIDefault32, YellowInMagenta, 216);
M3_ASSERT_OFFSET(GDIDefault32, CyanInYellow, 220);
M3_ASSERT_OFFSET(GDIDefault32, MagentaInYellow, 224);
M3_ASSERT_OFFSET(GDIDefault32, DevicePelsDPI, 228);
M3_ASSERT_OFFSET(GDIDefault32, PrimaryOrder, 232);
M3_ASSERT_OFFSET(GDIDefault32, HTPatternSize, 236);
M3_ASSERT_OFFSET(GDIDefault32, HTOutputFormat, 240);
M3_ASSERT_OFFSET(GDIDefault32, HTFlags, 244);
M3_ASSERT_OFFSET(GDIDefault32, VRefresh, 248);
M3_ASSERT_OFFSET(GDIDefault32, BltAlignment, 252);
M3_ASSERT_OFFSET(GDIDefault32, PanningHorzRes, 256);
M3_ASSERT_OFFSET(GDIDefault32, PanningVertRes, 260);
M3_ASSERT_OFFSET(GDIDefault32, xPanningAlign, 264);
M3_ASSERT_OFFSET(GDIDefault32, yPanningAlign, 268);
M3_ASSERT_OFFSET(GDIDefault32, cxHTPat, 272);
M3_ASSERT_OFFSET(GDIDefault32, cyHTPat, 276);
M3_ASSERT_OFFSET(GDIDefault32, HTPatternReferences, 280);
M3_ASSERT_OFFSET(GDIDefault32, ShadeBlend, 292);
M3_ASSERT_OFFSET(GDIDefault32, PhysicalPixelChar, 296);
M3_ASSERT_OFFSET(GDIDefault32, PhysicalPixelGamma, 300);

// The specification library's export that fills it: 0 success, -1 failure.
using GetGDIDefault32Fn = int (*)(GDIDefault32*);

}  // namespace m3
