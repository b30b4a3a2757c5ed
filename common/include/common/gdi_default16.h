/*
 * Fixes the byte layout of a record that one module fills and another reads, so that a mismatch
 * stops the build instead of shifting values at run time. The caller supplies the record and
 * passes its address to an export of type GetGDIDefault16Fn, whose return value tells whether the
 * contents may be used. That signature carries no length, so the buffer has to hold the full
 * record. No member is a pointer or a handle, which keeps the layout the same on 32-bit and 64-bit
 * hosts.
 */
#pragma once
// GDIDefault16: the model's device description in the layout of the 16-bit driver
// interface's device information; 110 bytes, packed. Only callers outside this
// package ask for it.
#include "common/record_layout.h"

namespace m3 {

#pragma pack(push, 1)
struct ShortPoint {
    std::int16_t x;
    std::int16_t y;
};

// The 24 leading words take 48 bytes, the ten pairs 40, the next four words 8, the reserved bytes
// 8 and the last three words 6, which makes 110. The signed members hold at most 32767, so a
// larger dot count does not fit.
struct GDIDefault16 {
    std::uint16_t Version;     // always 0x0401
    std::uint16_t Technology;  // always 2, a raster printer
    std::int16_t HorzSize;
    std::int16_t VertSize;
    std::int16_t HorzRes;
    std::int16_t VertRes;
    std::int16_t BitsPixel;
    std::int16_t Planes;
    std::int16_t NumBrushes;
    std::int16_t NumPens;
    std::int16_t CapsFE;
    std::int16_t NumFonts;
    std::int16_t NumColors;
    std::int16_t DEVICEsize;
    std::int16_t Curves;
    std::int16_t Lines;
    std::int16_t Polygonals;
    std::int16_t Text;
    std::uint16_t Clip;
    std::int16_t Raster;
    std::int16_t AspectX;
    std::int16_t AspectY;
    std::int16_t AspectXY;
    std::int16_t StyleLen;
    // The ten pairs alternate Win and Vpt, 4 bytes each, so pair i starts at 48 + 4 * i: EHiVpt is
    // pair 7, at 76.
    ShortPoint MLoWin;
    ShortPoint MLoVpt;
    ShortPoint MHiWin;
    ShortPoint MHiVpt;
    ShortPoint ELoWin;
    ShortPoint ELoVpt;
    ShortPoint EHiWin;
    ShortPoint EHiVpt;
    ShortPoint TwpWin;
    ShortPoint TwpVpt;
    std::int16_t LogPixelsX;
    std::int16_t LogPixelsY;
    std::int16_t DCManage;
    std::uint16_t Caps1;
    // Fills offsets 96 to 103. Without it NumPalReg would move from 104 to 96 and the record would
    // shrink to 102 bytes.
    std::uint8_t Reserved[8];  // always 0
    std::int16_t NumPalReg;
    std::int16_t PalReserved;
    std::int16_t ColorRes;
};
#pragma pack(pop)

inline constexpr std::size_t kGDIDefault16Size = 110;
inline constexpr std::uint16_t kGDIDefault16Version = 0x0401;
inline constexpr std::uint16_t kTechnologyRasterPrinter = 2;
// The size alone would miss two swapped members of equal width; the offset checks below catch
// that. Neither notices a changed sign, or x and y swapped inside ShortPoint.
static_assert(sizeof(GDIDefault16) == kGDIDefault16Size);
M3_ASSERT_OFFSET(GDIDefault16, Technology, 2);
M3_ASSERT_OFFSET(GDIDefault16, HorzSize, 4);
M3_ASSERT_OFFSET(GDIDefault16, VertSize, 6);
M3_ASSERT_OFFSET(GDIDefault16, HorzRes, 8);
M3_ASSERT_OFFSET(GDIDefault16, VertRes, 10);
M3_ASSERT_OFFSET(GDIDefault16, BitsPixel, 12);
M3_ASSERT_OFFSET(GDIDefault16, Planes, 14);
M3_ASSERT_OFFSET(GDIDefault16, NumBrushes, 16);
M3_ASSERT_OFFSET(GDIDefault16, NumPens, 18);
M3_ASSERT_OFFSET(GDIDefault16, CapsFE, 20);
M3_ASSERT_OFFSET(GDIDefault16, NumFonts, 22);
M3_ASSERT_OFFSET(GDIDefault16, NumColors, 24);
M3_ASSERT_OFFSET(GDIDefault16, DEVICEsize, 26);
M3_ASSERT_OFFSET(GDIDefault16, Curves, 28);
M3_ASSERT_OFFSET(GDIDefault16, Lines, 30);
M3_ASSERT_OFFSET(GDIDefault16, Polygonals, 32);
M3_ASSERT_OFFSET(GDIDefault16, Text, 34);
M3_ASSERT_OFFSET(GDIDefault16, Clip, 36);
M3_ASSERT_OFFSET(GDIDefault16, Raster, 38);
M3_ASSERT_OFFSET(GDIDefault16, AspectX, 40);
M3_ASSERT_OFFSET(GDIDefault16, AspectY, 42);
M3_ASSERT_OFFSET(GDIDefault16, AspectXY, 44);
M3_ASSERT_OFFSET(GDIDefault16, StyleLen, 46);
M3_ASSERT_OFFSET(GDIDefault16, MLoWin, 48);
M3_ASSERT_OFFSET(GDIDefault16, MLoVpt, 52);
M3_ASSERT_OFFSET(GDIDefault16, MHiWin, 56);
M3_ASSERT_OFFSET(GDIDefault16, MHiVpt, 60);
M3_ASSERT_OFFSET(GDIDefault16, ELoWin, 64);
M3_ASSERT_OFFSET(GDIDefault16, ELoVpt, 68);
M3_ASSERT_OFFSET(GDIDefault16, EHiWin, 72);
M3_ASSERT_OFFSET(GDIDefault16, EHiVpt, 76);
M3_ASSERT_OFFSET(GDIDefault16, TwpWin, 80);
M3_ASSERT_OFFSET(GDIDefault16, TwpVpt, 84);
M3_ASSERT_OFFSET(GDIDefault16, LogPixelsX, 88);
M3_ASSERT_OFFSET(GDIDefault16, LogPixelsY, 90);
M3_ASSERT_OFFSET(GDIDefault16, DCManage, 92);
M3_ASSERT_OFFSET(GDIDefault16, Caps1, 94);
M3_ASSERT_OFFSET(GDIDefault16, Reserved, 96);
M3_ASSERT_OFFSET(GDIDefault16, NumPalReg, 104);
M3_ASSERT_OFFSET(GDIDefault16, PalReserved, 106);
M3_ASSERT_OFFSET(GDIDefault16, ColorRes, 108);

// The specification library's export that fills it: 0 success, -1 failure.
using GetGDIDefault16Fn = int (*)(GDIDefault16*);

}  // namespace m3
