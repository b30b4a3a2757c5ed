/*
 * Carries a model's default job settings across the library boundary in one compact record. The
 * export typed as GetDevmodeSettingFn fills a DevmodeSetting owned by the caller, who can use it
 * only when the result is 0. The defaults are not a ready device mode: there are no device or form
 * names, and some values are narrower than their device-mode counterparts, so a consumer builds
 * the job record from them field by field. Both sides must agree on the bytes, and the assertions
 * stop the build when a field moves.
 */
#pragma once
// DevmodeSetting: the model's default job settings; 168 bytes, packed. The first block
// mirrors the standard device-mode fields the driver family uses (with their value
// codes), the second the driver's own private settings.
#include "common/record_layout.h"

namespace m3 {

#pragma pack(push, 1)
// From Fields to Collate the order and widths match the platform's device mode from dmFields on,
// shifted by 72 bytes: Orientation is at 4 here and at 76 there. After Collate the two part,
// because the device mode has its form name in between, so LogPixels at 30 corresponds to 166 and
// one block copy cannot cover both stretches.
struct DefaultDevmode {
    std::uint32_t Fields;  // device-mode field mask
    std::int16_t Orientation;
    std::int16_t PaperSize;
    // A signed 16-bit value in this unit ends at 32767, or 3276.7 mm. A4 is stored as a length of
    // 2970 and a width of 2100.
    std::int16_t PaperLength;  // tenths of a millimetre
    std::int16_t PaperWidth;   // tenths of a millimetre
    std::int16_t Scale;
    std::int16_t Copies;
    std::int16_t DefaultSource;
    std::int16_t PrintQuality;
    std::int16_t Color;
    std::int16_t Duplex;
    std::int16_t YResolution;
    std::int16_t TTOption;
    std::int16_t Collate;
    std::int16_t LogPixels;
    // 16 bits here, 32 in a device mode: a consumer copying them widens them.
    std::int16_t ICMMethod;
    std::int16_t ICMIntent;
    // Widening keeps a positive code as it is, so 258 stays 258; a negative one would be
    // sign-extended and turn into a very large unsigned number in the 32-bit member.
    std::int16_t MediaType;
    std::int16_t DitherType;
};

// Eight 32-bit values come first, then 48 of 16 bits: 32 + 96 = 128 bytes. From Metric to
// PreviewPage the 26 settings stand in the same order as in the driver's private device-mode part,
// where Metric is at 36 and PreviewPage at 86; in this block they are at 32 and 82.
struct DefaultPrivateDevmode {
    std::uint32_t PrivDATA;  // tag, "PPLD" in memory order
    std::uint32_t DevmodeVersion;
    std::uint32_t Flags;
    std::uint32_t FieldsBase;
    std::uint32_t FieldsExtra1;
    std::uint32_t FieldsExtra2;
    std::uint32_t FieldsExtra3;
    std::int32_t JobSignature;
    std::int16_t Metric;
    std::int16_t PrintKind;
    std::int16_t TotalPages;
    std::uint16_t UseEMF;
    std::int16_t PageCache;
    std::uint16_t Compress;
    std::int16_t OutputPaperSize;
    std::int16_t OutputPaperWidth;
    std::int16_t OutputPaperLength;
    std::int16_t RotateOrient;
    std::int16_t PaperOutput;
    std::int16_t LayoutPrint;
    std::int16_t NupSetting;
    std::int16_t NupOrder;
    std::int16_t NupBorder;
    std::int16_t NupBorderWidth;
    std::int16_t ScaleTo;
    std::int16_t Align;
    std::int16_t AspectRatio;
    std::int16_t Frame;  // 1 with a border, 0 borderless
    std::int16_t Resolution;
    std::int16_t PageOrder;
    std::int16_t MirrorPrint;
    std::int16_t MultiPrint;
    std::int16_t Preview;
    std::int16_t PreviewPage;
    // The 12 IP_ values and the 10 CA_ values after them take only 44 bytes, whereas the image
    // block of the driver's device mode takes 140, so they have to be moved over by name and not
    // as a block.
    std::int16_t IP_VividTone;
    std::int16_t IP_EffectType;
    std::int16_t IP_Brightness;
    std::int16_t IP_Saturation;
    std::int16_t IP_Contrast;
    std::int16_t IP_Red;
    std::int16_t IP_Green;
    std::int16_t IP_Blue;
    std::int16_t IP_White;
    std::int16_t IP_Edge;
    std::int16_t IP_Noise;
    std::int16_t IP_RedEye;
    std::int16_t CA_Brightness;
    std::int16_t CA_Saturation;
    std::int16_t CA_Red;
    std::int16_t CA_Green;
    std::int16_t CA_Blue;
    std::int16_t CA_NaturalRevise;
    std::int16_t CA_Sharpness;
    std::int16_t CA_Mirror;
    std::int16_t CA_Gamma;
    std::int16_t CA_ColorPlane;
};

struct DevmodeSetting {
    DefaultDevmode Public;
    DefaultPrivateDevmode Private;
};
#pragma pack(pop)

// The sum of the two blocks, 40 + 128.
inline constexpr std::size_t kDevmodeSettingSize = 168;
// Stored low byte first, the number becomes the bytes 50 50 4C 44, which read as the four letters.
// On a big-endian host the same constant would lie in memory the other way round.
inline constexpr std::uint32_t kPrivDataTag = 0x444C5050;  // "PPLD"
static_assert(sizeof(DefaultDevmode) == 40);
static_assert(sizeof(DefaultPrivateDevmode) == 128);
static_assert(sizeof(DevmodeSetting) == kDevmodeSettingSize);
M3_ASSERT_OFFSET(DevmodeSetting, Private, 40);

// Shortens the checks below. The field argument may name a nested member, and the offset counts
// from the start of the whole record, so members of Private include the 40 bytes of Public: Metric
// is 32 into its block and 72 here.
#define M3_ASSERT_DEVMODE(field, offset) M3_ASSERT_OFFSET(DevmodeSetting, field, offset)
M3_ASSERT_DEVMODE(Public.Fields, 0);
M3_ASSERT_DEVMODE(Public.Orientation, 4);
M3_ASSERT_DEVMODE(Public.PaperSize, 6);
M3_ASSERT_DEVMODE(Public.PaperLength, 8);
M3_ASSERT_DEVMODE(Public.PaperWidth, 10);
M3_ASSERT_DEVMODE(Public.Scale, 12);
M3_ASSERT_DEVMODE(Public.Copies, 14);
M3_ASSERT_DEVMODE(Public.DefaultSource, 16);
M3_ASSERT_DEVMODE(Public.PrintQuality, 18);
M3_ASSERT_DEVMODE(Public.Color, 20);
M3_ASSERT_DEVMODE(Public.Duplex, 22);
M3_ASSERT_DEVMODE(Public.YResolution, 24);
M3_ASSERT_DEVMODE(Public.TTOption, 26);
M3_ASSERT_DEVMODE(Public.Collate, 28);
M3_ASSERT_DEVMODE(Public.LogPixels, 30);
M3_ASSERT_DEVMODE(Public.ICMMethod, 32);
M3_ASSERT_DEVMODE(Public.ICMIntent, 34);
M3_ASSERT_DEVMODE(Public.MediaType, 36);
M3_ASSERT_DEVMODE(Public.DitherType, 38);
M3_ASSERT_DEVMODE(Private.PrivDATA, 40);
M3_ASSERT_DEVMODE(Private.DevmodeVersion, 44);
M3_ASSERT_DEVMODE(Private.Flags, 48);
M3_ASSERT_DEVMODE(Private.FieldsBase, 52);
M3_ASSERT_DEVMODE(Private.FieldsExtra1, 56);
M3_ASSERT_DEVMODE(Private.FieldsExtra2, 60);
M3_ASSERT_DEVMODE(Private.FieldsExtra3, 64);
M3_ASSERT_DEVMODE(Private.JobSignature, 68);
M3_ASSERT_DEVMODE(Private.Metric, 72);
M3_ASSERT_DEVMODE(Private.PrintKind, 74);
M3_ASSERT_DEVMODE(Private.TotalPages, 76);
M3_ASSERT_DEVMODE(Private.UseEMF, 78);
M3_ASSERT_DEVMODE(Private.PageCache, 80);
M3_ASSERT_DEVMODE(Private.Compress, 82);
M3_ASSERT_DEVMODE(Private.OutputPaperSize, 84);
M3_ASSERT_DEVMODE(Private.OutputPaperWidth, 86);
M3_ASSERT_DEVMODE(Private.OutputPaperLength, 88);
M3_ASSERT_DEVMODE(Private.RotateOrient, 90);
M3_ASSERT_DEVMODE(Private.PaperOutput, 92);
M3_ASSERT_DEVMODE(Private.LayoutPrint, 94);
M3_ASSERT_DEVMODE(Private.NupSetting, 96);
M3_ASSERT_DEVMODE(Private.NupOrder, 98);
M3_ASSERT_DEVMODE(Private.NupBorder, 100);
M3_ASSERT_DEVMODE(Private.NupBorderWidth, 102);
M3_ASSERT_DEVMODE(Private.ScaleTo, 104);
M3_ASSERT_DEVMODE(Private.Align, 106);
M3_ASSERT_DEVMODE(Private.AspectRatio, 108);
M3_ASSERT_DEVMODE(Private.Frame, 110);
M3_ASSERT_DEVMODE(Private.Resolution, 112);
M3_ASSERT_DEVMODE(Private.PageOrder, 114);
M3_ASSERT_DEVMODE(Private.MirrorPrint, 116);
M3_ASSERT_DEVMODE(Private.MultiPrint, 118);
M3_ASSERT_DEVMODE(Private.Preview, 120);
M3_ASSERT_DEVMODE(Private.PreviewPage, 122);
M3_ASSERT_DEVMODE(Private.IP_VividTone, 124);
M3_ASSERT_DEVMODE(Private.IP_EffectType, 126);
M3_ASSERT_DEVMODE(Private.IP_Brightness, 128);
M3_ASSERT_DEVMODE(Private.IP_Saturation, 130);
M3_ASSERT_DEVMODE(Private.IP_Contrast, 132);
M3_ASSERT_DEVMODE(Private.IP_Red, 134);
M3_ASSERT_DEVMODE(Private.IP_Green, 136);
M3_ASSERT_DEVMODE(Private.IP_Blue, 138);
M3_ASSERT_DEVMODE(Private.IP_White, 140);
M3_ASSERT_DEVMODE(Private.IP_Edge, 142);
M3_ASSERT_DEVMODE(Private.IP_Noise, 144);
M3_ASSERT_DEVMODE(Private.IP_RedEye, 146);
M3_ASSERT_DEVMODE(Private.CA_Brightness, 148);
M3_ASSERT_DEVMODE(Private.CA_Saturation, 150);
M3_ASSERT_DEVMODE(Private.CA_Red, 152);
M3_ASSERT_DEVMODE(Private.CA_Green, 154);
M3_ASSERT_DEVMODE(Private.CA_Blue, 156);
M3_ASSERT_DEVMODE(Private.CA_NaturalRevise, 158);
M3_ASSERT_DEVMODE(Private.CA_Sharpness, 160);
M3_ASSERT_DEVMODE(Private.CA_Mirror, 162);
M3_ASSERT_DEVMODE(Private.CA_Gamma, 164);
M3_ASSERT_DEVMODE(Private.CA_ColorPlane, 166);
#undef M3_ASSERT_DEVMODE

// The specification library's export that fills it: 0 success, -1 failure.
using GetDevmodeSettingFn = int (*)(DevmodeSetting*);

}  // namespace m3
