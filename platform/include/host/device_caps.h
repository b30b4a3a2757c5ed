/*
 * Fixes the byte layout of a record that crosses a binary boundary. One-byte packing and
 * fixed-width integers keep each offset independent of the build, and the small structs are nested
 * by value, so the record is one flat block. The assertions at the end stop the build if a size
 * drifts.
 */
#pragma once
// The device capability record a printer driver fills for the graphics engine when its
// device is enabled, in the order and sizes of the 32-bit engine's device information;
// 304 bytes, packed.
#include <cstddef>
#include <cstdint>

namespace host {

#pragma pack(push, 1)
struct LongPoint {
    std::int32_t x;
    std::int32_t y;
};

struct Chromaticity {
    std::int32_t x;
    std::int32_t y;
    std::int32_t Y;  // luminance
};

// No field has a default initializer, so the code that fills the record must also write the
// constant ones; a plain local starts with indeterminate values.
struct DeviceCaps {
    std::uint32_t Version;     // always 0x401
    std::uint32_t Technology;  // always 2, a raster printer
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
    std::int32_t AspectXY;
    std::int32_t xStyleStep;
    std::int32_t yStyleStep;
    std::int32_t denStyleStep;
    LongPoint PhysOffset;
    LongPoint PhysSize;
    std::int32_t NumPalReg;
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
    // Held as 32-bit integers, so the array takes 12 bytes, at offsets 280 to 291, on 64-bit
    // builds too.
    std::uint32_t HTPatternReferences[3];  // always 0
    std::int32_t ShadeBlend;
    std::int32_t PhysicalPixelChar;
    std::int32_t PhysicalPixelGamma;
};
#pragma pack(pop)

inline constexpr std::size_t kDeviceCapsSize = 304;
static_assert(sizeof(LongPoint) == 8);
static_assert(sizeof(Chromaticity) == 12);
// The sum is 88 bytes up to denStyleStep, 16 for the two points, 4 for NumPalReg, 84 for seven
// chromaticities, 88 from RedGamma to cyHTPat, then 12 and 12. Only the total is checked: swapping
// two fields of equal size still compiles but moves their offsets.
static_assert(sizeof(DeviceCaps) == kDeviceCapsSize);

}  // namespace host
