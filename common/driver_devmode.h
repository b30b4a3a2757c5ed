/*
 * Fixes the byte layout of the record that carries a job's print settings. The public part lies in
 * front, so code that knows only the platform's device mode can read it and step over the driver's
 * own bytes, which begin at offset 220. dmFields tells a reader which public members were filled
 * in, and the enumerations give codes stored in some of those members. The assertions at the end
 * stop the build if an edit shifts a checked field, because code built with another layout would
 * misread the record.
 */
#pragma once
// DriverDevmode: the job settings record. The platform's 220-byte wide-character device
// mode followed by the driver's 256-byte private part; 476 bytes, packed.
#include "common/image_settings.h"
#include "common/record_layout.h"

namespace m3 {

// Bits of dmFields that the driver tests.
enum : std::uint32_t {
    // These are single bits, so they combine with OR and are tested with AND: an orientation plus
    // a paper size gives 0x1 | 0x2 = 0x3. A clear bit means the matching member holds nothing to
    // rely on, whatever number is in it.
    kDmOrientation = 0x00000001,
    kDmPaperSize = 0x00000002,
    kDmPaperLength = 0x00000004,
    kDmPaperWidth = 0x00000008,
    kDmScale = 0x00000010,
    kDmCopies = 0x00000100,
    kDmDefaultSource = 0x00000200,
    kDmPrintQuality = 0x00000400,
    kDmColor = 0x00000800,
    kDmDuplex = 0x00001000,
    kDmYResolution = 0x00002000,
    kDmCollate = 0x00008000,
    kDmMediaType = 0x02000000,
};

enum : std::int16_t { kPortrait = 1, kLandscape = 2 };
enum : std::int16_t { kMonochrome = 1, kColor = 2 };
// Negative values in dmPrintQuality name a quality level, while positive ones are a resolution in
// dots per inch, so a reader has to look at the sign before calculating with the value.
enum : std::int16_t { kQualityDraft = -1, kQualityLow = -2, kQualityMedium = -3, kQualityHigh = -4 };
// The platform leaves media types from 256 upwards for drivers to define, which is why 257 and 258
// can be used here beside the standard code 1.
enum : std::uint32_t { kMediaPlain = 1, kMediaSpecial = 257, kMediaPhoto = 258 };

#pragma pack(push, 1)

// The platform's wide-character device mode, 220 bytes, in its field order and widths.
struct PublicDevmode {
    // Room for 32 two-byte units including the terminating zero, so a name has at most 31.
    // char16_t keeps the width at 2 bytes even on hosts where wchar_t takes 4.
    char16_t dmDeviceName[32];
    std::uint16_t dmSpecVersion;
    std::uint16_t dmDriverVersion;
    // By the platform's convention dmSize counts the public part alone and dmDriverExtra the bytes
    // behind it, so the private part is found dmSize bytes from the start: 220 + 256 = 476.
    std::uint16_t dmSize;
    std::uint16_t dmDriverExtra;
    std::uint32_t dmFields;
    std::int16_t dmOrientation;
    std::int16_t dmPaperSize;
    std::int16_t dmPaperLength;
    std::int16_t dmPaperWidth;
    std::int16_t dmScale;
    std::int16_t dmCopies;
    std::int16_t dmDefaultSource;
    std::int16_t dmPrintQuality;
    std::int16_t dmColor;
    std::int16_t dmDuplex;
    std::int16_t dmYResolution;
    std::int16_t dmTTOption;
    std::int16_t dmCollate;
    char16_t dmFormName[32];
    std::uint16_t dmLogPixels;
    std::uint32_t dmBitsPerPel;
    std::uint32_t dmPelsWidth;
    std::uint32_t dmPelsHeight;
    std::uint32_t dmNup;
    std::uint32_t dmDisplayFrequency;
    std::uint32_t dmICMMethod;
    std::uint32_t dmICMIntent;
    std::uint32_t dmMediaType;
    std::uint32_t dmDitherType;
    std::uint32_t dmReserved1;
    std::uint32_t dmReserved2;
    std::uint32_t dmPanningWidth;
    std::uint32_t dmPanningHeight;
};

// The driver's private part, 256 bytes.
struct PrivateDevmode {
    std::uint8_t Header[36];  // written by the user-interface core, carried unchanged
    std::int16_t Metric;
    std::int16_t PrintKind;
    std::int16_t TotalPages;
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
    // Fills bytes 88 to 99 so that Image starts at 100. A new two-byte setting placed in front of
    // it must take 2 bytes off this array.
    std::uint8_t Reserved88[12];
    // The assertions below leave this block exactly 140 bytes, from 100 to 239. If ImageSettings
    // grows or shrinks, Reserved240 moves and the build stops.
    ImageSettings Image;
    std::uint8_t Reserved240[16];
};

struct DriverDevmode {
    PublicDevmode Public;
    PrivateDevmode Private;
};

#pragma pack(pop)

inline constexpr std::uint16_t kPublicDevmodeSize = 220;
inline constexpr std::uint16_t kPrivateDevmodeSize = 256;

static_assert(sizeof(PublicDevmode) == 220);
static_assert(sizeof(PrivateDevmode) == 256);
static_assert(sizeof(DriverDevmode) == 476);

M3_ASSERT_OFFSET(PublicDevmode, dmDeviceName, 0);
M3_ASSERT_OFFSET(PublicDevmode, dmSpecVersion, 64);
M3_ASSERT_OFFSET(PublicDevmode, dmDriverVersion, 66);
M3_ASSERT_OFFSET(PublicDevmode, dmSize, 68);
M3_ASSERT_OFFSET(PublicDevmode, dmDriverExtra, 70);
M3_ASSERT_OFFSET(PublicDevmode, dmFields, 72);
M3_ASSERT_OFFSET(PublicDevmode, dmOrientation, 76);
M3_ASSERT_OFFSET(PublicDevmode, dmPaperSize, 78);
M3_ASSERT_OFFSET(PublicDevmode, dmPaperLength, 80);
M3_ASSERT_OFFSET(PublicDevmode, dmPaperWidth, 82);
M3_ASSERT_OFFSET(PublicDevmode, dmScale, 84);
M3_ASSERT_OFFSET(PublicDevmode, dmCopies, 86);
M3_ASSERT_OFFSET(PublicDevmode, dmDefaultSource, 88);
M3_ASSERT_OFFSET(PublicDevmode, dmPrintQuality, 90);
M3_ASSERT_OFFSET(PublicDevmode, dmColor, 92);
M3_ASSERT_OFFSET(PublicDevmode, dmDuplex, 94);
M3_ASSERT_OFFSET(PublicDevmode, dmYResolution, 96);
M3_ASSERT_OFFSET(PublicDevmode, dmCollate, 100);
// Counting from dmCollate at 100: 2 bytes for itself, 64 for dmFormName, 2 for dmLogPixels and
// seven 4-byte members make 96, hence 196.
M3_ASSERT_OFFSET(PublicDevmode, dmMediaType, 196);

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
M3_ASSERT_OFFSET(PrivateDevmode, Reserved240, 240);
M3_ASSERT_OFFSET(DriverDevmode, Private, 220);

}  // namespace m3
