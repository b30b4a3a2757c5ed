/*
 * Joins the host's public device mode and the driver's private settings into the one record that
 * travels with a print job. The public type, its size and the field bits come from the host header
 * and are only brought into this namespace, so they have a single definition; the value codes and
 * the private part are defined here. A reader checks dmFields before using a public member, then
 * finds the private part at byte 220. Size and offset assertions guard that layout at build time.
 */
#pragma once
// DriverDevmode: the job settings record. The platform's 220-byte wide-character device
// mode (host/devmode.h) followed by the driver's 256-byte private part; 476 bytes, packed.
#include "common/image_settings.h"
#include "common/record_layout.h"
#include "host/devmode.h"

namespace m3 {

// Bits of dmFields that the driver tests.
using host::kDmCollate;
using host::kDmColor;
using host::kDmCopies;
using host::kDmDefaultSource;
using host::kDmDuplex;
using host::kDmMediaType;
using host::kDmOrientation;
using host::kDmPaperLength;
using host::kDmPaperSize;
using host::kDmPaperWidth;
using host::kDmPrintQuality;
using host::kDmScale;
using host::kDmYResolution;

// Both pairs of codes start at 1, so a zeroed member matches neither of its two values.
enum : std::int16_t { kPortrait = 1, kLandscape = 2 };
enum : std::int16_t { kMonochrome = 1, kColor = 2 };
// The sign separates these levels from a resolution: -4 asks for high quality, while 600 would
// mean 600 dots per inch.
enum : std::int16_t { kQualityDraft = -1, kQualityLow = -2, kQualityMedium = -3, kQualityHigh = -4 };
enum : std::uint32_t { kMediaPlain = 1, kMediaSpecial = 257, kMediaPhoto = 258 };

#pragma pack(push, 1)

// The platform's wide-character device mode, 220 bytes: the host's public part.
using PublicDevmode = host::PublicDevmode;

// The driver's private part, 256 bytes.
struct PrivateDevmode {
    // These 36 bytes place Metric at 36; code that rebuilds the private part has to copy them
    // along, or what the user interface stored is lost.
    std::uint8_t Header[36];  // written by the user-interface core, carried unchanged
    std::int16_t Metric;
    std::int16_t PrintKind;
    std::int16_t TotalPages;
    // Test it with a mask and not by comparing with 1, since other bits may be set too: 3 & 1 is
    // still 1.
    std::uint16_t UseEMF;  // bit 0: metafile output modes
    std::int16_t PageCache;
    std::uint16_t Compress;
    std::int16_t OutputPaperSize;
    std::int16_t OutputPaperWidth;
    std::int16_t OutputPaperLength;
    std::int16_t RotateOrient;
    std::int16_t PaperOutput;
    std::int16_t LayoutPrint;
    std::uint16_t NupSetting;
    std::int16_t NupOrder;
    std::int16_t NupBorder;
    std::int16_t NupBorderWidth;
    std::int16_t ScaleTo;
    std::int16_t Align;
    std::int16_t AspectRatio;
    std::int16_t Frame;  // 0 borderless, 1 with border
    std::int16_t Resolution;
    std::int16_t PageOrder;
    std::int16_t MirrorPrint;
    std::int16_t MultiPrint;
    std::int16_t Preview;
    std::int16_t PreviewPage;
    // Padding up to offset 100, where Image must begin: 88 + 12.
    std::uint8_t Reserved88[12];
    ImageSettings Image;
    std::uint8_t Reserved240[16];
};

// Packing leaves no gap between the parts, so Private starts directly at sizeof(PublicDevmode).
struct DriverDevmode {
    PublicDevmode Public;
    PrivateDevmode Private;
};

#pragma pack(pop)

using host::kPublicDevmodeSize;
inline constexpr std::uint16_t kPrivateDevmodeSize = 256;

// The public part is defined elsewhere, so this check catches a change of its size, which would
// move Private as well.
static_assert(sizeof(PublicDevmode) == 220);
static_assert(sizeof(PrivateDevmode) == 256);
static_assert(sizeof(DriverDevmode) == 476);

M3_ASSERT_OFFSET(PrivateDevmode, Metric, 36);
M3_ASSERT_OFFSET(PrivateDevmode, PrintKind, 38);
M3_ASSERT_OFFSET(PrivateDevmode, TotalPages, 40);
M3_ASSERT_OFFSET(PrivateDevmode, UseEMF, 42);
M3_ASSERT_OFFSET(PrivateDevmode, PageCache, 44);
M3_ASSERT_OFFSET(PrivateDevmode, Compress, 46);
M3_ASSERT_OFFSET(PrivateDevmode, OutputPaperSize, 48);
M3_ASSERT_OFFSET(PrivateDevmode, OutputPaperWidth, 50);
M3_ASSERT_OFFSET(PrivateDevmode, OutputPaperLength, 52);
M3_ASSERT_OFFSET(PrivateDevmode, RotateOrient, 54);
M3_ASSERT_OFFSET(PrivateDevmode, PaperOutput, 56);
M3_ASSERT_OFFSET(PrivateDevmode, LayoutPrint, 58);
M3_ASSERT_OFFSET(PrivateDevmode, NupSetting, 60);
M3_ASSERT_OFFSET(PrivateDevmode, NupOrder, 62);
M3_ASSERT_OFFSET(PrivateDevmode, NupBorder, 64);
M3_ASSERT_OFFSET(PrivateDevmode, NupBorderWidth, 66);
M3_ASSERT_OFFSET(PrivateDevmode, ScaleTo, 68);
M3_ASSERT_OFFSET(PrivateDevmode, Align, 70);
M3_ASSERT_OFFSET(PrivateDevmode, AspectRatio, 72);
M3_ASSERT_OFFSET(PrivateDevmode, Frame, 74);
M3_ASSERT_OFFSET(PrivateDevmode, Resolution, 76);
M3_ASSERT_OFFSET(PrivateDevmode, PageOrder, 78);
M3_ASSERT_OFFSET(PrivateDevmode, MirrorPrint, 80);
M3_ASSERT_OFFSET(PrivateDevmode, MultiPrint, 82);
M3_ASSERT_OFFSET(PrivateDevmode, Preview, 84);
M3_ASSERT_OFFSET(PrivateDevmode, PreviewPage, 86);
M3_ASSERT_OFFSET(PrivateDevmode, Image, 100);
// Image has to end exactly here, which holds ImageSettings to 240 - 100 = 140 bytes; the 16
// reserved bytes then complete the 256.
M3_ASSERT_OFFSET(PrivateDevmode, Reserved240, 240);
M3_ASSERT_OFFSET(DriverDevmode, Private, 220);

}  // namespace m3
