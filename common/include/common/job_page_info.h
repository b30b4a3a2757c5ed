#pragma once
// JobPageInfo: the job-information and page-information record of the command
// library (one layout for both); 380 bytes, packed. Sizes are in device pixels.
#include "common/record_layout.h"

namespace m3 {

#pragma pack(push, 1)
struct SizePair {
    std::int32_t Width;
    std::int32_t Height;
};

struct JobPageInfo {
    std::uint32_t SpecVersion;
    SizePair DeviceExtent;  // not read by the command library
    SizePair SourceArea;    // the rendered page
    SizePair SourceArea16;  // SourceArea rounded up to multiples of 16
    SizePair ImageSize;     // the printer image (page buffer and TIFF image)
    SizePair ImageSize16;   // ImageSize rounded up to multiples of 16
    SizePair FittedSize;    // the rendered page scaled into ImageSize, aspect kept
    std::uint32_t MediaType;
    std::int32_t XResolution;
    std::int32_t YResolution;
    std::int16_t Orientation;
    std::int16_t PaperSize;
    std::int16_t PaperLength;
    std::int16_t PaperWidth;
    std::int16_t OutputPaperSize;
    std::int16_t OutputPaperLength;
    std::int16_t OutputPaperWidth;
    std::int16_t Scale;
    std::int16_t Copies;
    std::int16_t Collate;
    std::int16_t DefaultSource;
    std::int16_t PrintQuality;
    std::int16_t Color;
    std::int16_t Duplex;
    std::int16_t PrintKind;
    std::int16_t Metric;
    std::int16_t AspectRatio;
    std::uint16_t NupSetting;
    std::int16_t NupOrder;
    std::int16_t Align;
    std::int16_t Frame;
    std::int16_t PageOrder;
    std::uint16_t Reserved33;  // not read here
    std::uint16_t Reserved34;  // the graphics driver writes 2
    std::uint16_t Reserved35;  // the graphics driver writes 2
    std::uint16_t CommentMode; // the graphics driver writes 2; 1 would select COMMENT = ON
    std::int16_t MirrorPrint;
    std::int16_t Preview;
    std::int16_t PreviewPage;
    std::int16_t UseEMF;
    char16_t DocumentTitle[128];  // zero-terminated, at most 127 units
};
#pragma pack(pop)

inline constexpr std::size_t kJobPageInfoSize = 380;
static_assert(sizeof(JobPageInfo) == kJobPageInfoSize);
M3_ASSERT_OFFSET(JobPageInfo, DeviceExtent, 4);
M3_ASSERT_OFFSET(JobPageInfo, SourceArea, 12);
M3_ASSERT_OFFSET(JobPageInfo, SourceArea16, 20);
M3_ASSERT_OFFSET(JobPageInfo, ImageSize, 28);
M3_ASSERT_OFFSET(JobPageInfo, ImageSize16, 36);
M3_ASSERT_OFFSET(JobPageInfo, FittedSize, 44);
M3_ASSERT_OFFSET(JobPageInfo, MediaType, 52);
M3_ASSERT_OFFSET(JobPageInfo, XResolution, 56);
M3_ASSERT_OFFSET(JobPageInfo, YResolution, 60);
M3_ASSERT_OFFSET(JobPageInfo, Orientation, 64);
M3_ASSERT_OFFSET(JobPageInfo, OutputPaperSize, 72);
M3_ASSERT_OFFSET(JobPageInfo, Copies, 80);
M3_ASSERT_OFFSET(JobPageInfo, PrintQuality, 86);
M3_ASSERT_OFFSET(JobPageInfo, Color, 88);
M3_ASSERT_OFFSET(JobPageInfo, AspectRatio, 96);
M3_ASSERT_OFFSET(JobPageInfo, NupSetting, 98);
M3_ASSERT_OFFSET(JobPageInfo, Frame, 104);
M3_ASSERT_OFFSET(JobPageInfo, Reserved33, 108);
M3_ASSERT_OFFSET(JobPageInfo, CommentMode, 114);
M3_ASSERT_OFFSET(JobPageInfo, UseEMF, 122);
M3_ASSERT_OFFSET(JobPageInfo, DocumentTitle, 124);

}  // namespace m3
