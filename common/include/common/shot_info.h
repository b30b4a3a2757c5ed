#pragma once
// ShotInfo: the 32-byte photo-information block (shooting data after the like-named
// EXIF tags). A bit of Valid says whether the field it guards may be used.
#include "common/record_layout.h"

namespace m3 {

enum : std::uint32_t {
    kShotExposure = 0x001,
    kShotLightSource = 0x002,
    kShotFlash = 0x004,
    kShotExposureMode = 0x008,
    kShotWhiteBalance = 0x010,
    kShotSceneCaptureType = 0x020,
    kShotCustomRendered = 0x040,
    kShotGainControl = 0x100,
    kShotRenderHint = 0x200,
    kShotColorSpace = 0x400,
};

#pragma pack(push, 1)
struct ShotInfo {
    std::uint32_t Valid;
    std::int32_t ExposureNum;
    std::int32_t ExposureDen;
    std::int16_t LightSource;
    std::uint8_t Flash;  // bit 0: the flash fired
    std::uint8_t Reserved1;
    std::int16_t CustomRendered;
    std::int16_t ExposureMode;
    std::int16_t WhiteBalance;
    std::int16_t SceneCaptureType;
    std::int16_t GainControl;
    std::int16_t RenderHint;
    std::int16_t ColorSpace;
    std::int16_t Reserved2;
};
#pragma pack(pop)

inline constexpr std::size_t kShotInfoSize = 32;
static_assert(sizeof(ShotInfo) == kShotInfoSize);
M3_ASSERT_OFFSET(ShotInfo, LightSource, 12);
M3_ASSERT_OFFSET(ShotInfo, Flash, 14);
M3_ASSERT_OFFSET(ShotInfo, CustomRendered, 16);
M3_ASSERT_OFFSET(ShotInfo, ColorSpace, 28);

}  // namespace m3
