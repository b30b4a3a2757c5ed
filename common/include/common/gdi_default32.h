/*
 * Ties the model's 32-bit device record to the host's own type and pins its layout from here. The
 * names are aliases, not copies, so a record filled through GetGDIDefault32Fn is a
 * host::DeviceCaps and needs no conversion. In return, an edit to the host type changes this
 * record too, and the assertions turn one that moves a listed field or alters the size into a
 * compile error.
 */
#pragma once
// GDIDefault32: the model's device description in the order and size of the 32-bit
// graphics engine's device information; 304 bytes, packed. Only callers outside this
// package ask for it.
#include "common/record_layout.h"
#include "host/device_caps.h"

namespace m3 {

// The model's record is the engine's device capability record, field for field.
using LongPoint = host::LongPoint;
using Chromaticity = host::Chromaticity;
using GDIDefault32 = host::DeviceCaps;

inline constexpr std::size_t kGDIDefault32Size = 304;
// Equal in value to kGDIDefault16Version, but typed as 32 bits.
inline constexpr std::uint32_t kGDIDefault32Version = 0x401;
static_assert(sizeof(LongPoint) == 8);
static_assert(sizeof(Chromaticity) == 12);
static_assert(sizeof(GDIDefault32) == kGDIDefault32Size);
// Version has no check of its own; this one leaves bytes 0 to 3 in front of Technology. The macro
// quotes the alias as written, so a failure reads "GDIDefault32.Technology offset" although the
// field is declared in host::DeviceCaps.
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
// Seven slots of 12 bytes, the size of a Chromaticity, run from here to offset 191: AlignmentWhite
// is the seventh, at 108 + 6 * 12 = 180.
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
// This field has 12 bytes, 280 to 291, on every host. That is room for three 4-byte values; three
// 8-byte pointers would need 24 and push ShadeBlend from 292 to 304.
M3_ASSERT_OFFSET(GDIDefault32, HTPatternReferences, 280);
M3_ASSERT_OFFSET(GDIDefault32, ShadeBlend, 292);
M3_ASSERT_OFFSET(GDIDefault32, PhysicalPixelChar, 296);
// Only 4 bytes remain from here to the end at 304, so a field appended to the host type fails the
// size check above.
M3_ASSERT_OFFSET(GDIDefault32, PhysicalPixelGamma, 300);

// The specification library's export that fills it: 0 success, -1 failure.
using GetGDIDefault32Fn = int (*)(GDIDefault32*);

}  // namespace m3
