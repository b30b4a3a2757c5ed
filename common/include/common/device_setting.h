#pragma once
// DeviceSetting: the lengths of the four named lists; 32 bytes, packed. Only the four
// counts cross the library boundary (GetDeviceSetting leaves the other bytes of the
// caller's record as they were); callers may keep their own list copies in the
// 32-bit reference slots.
#include "common/record_layout.h"

namespace m3 {

#pragma pack(push, 1)
struct DeviceSetting {
    std::int16_t SrcPaperInfoNum;
    std::uint8_t Gap0[2];
    std::uint32_t SrcPaperInfoList;
    std::int16_t OutputPaperInfoNum;
    std::uint8_t Gap1[2];
    std::uint32_t OutputPaperInfoList;
    std::int16_t MediaKindInfoNum;
    std::uint8_t Gap2[2];
    std::uint32_t MediaKindInfoList;
    std::int16_t QualityInfoNum;
    std::uint8_t Gap3[2];
    std::uint32_t QualityInfoList;
};
#pragma pack(pop)

inline constexpr std::size_t kDeviceSettingSize = 32;
static_assert(sizeof(DeviceSetting) == kDeviceSettingSize);
M3_ASSERT_OFFSET(DeviceSetting, SrcPaperInfoNum, 0);
M3_ASSERT_OFFSET(DeviceSetting, SrcPaperInfoList, 4);
M3_ASSERT_OFFSET(DeviceSetting, OutputPaperInfoNum, 8);
M3_ASSERT_OFFSET(DeviceSetting, OutputPaperInfoList, 12);
M3_ASSERT_OFFSET(DeviceSetting, MediaKindInfoNum, 16);
M3_ASSERT_OFFSET(DeviceSetting, MediaKindInfoList, 20);
M3_ASSERT_OFFSET(DeviceSetting, QualityInfoNum, 24);
M3_ASSERT_OFFSET(DeviceSetting, QualityInfoList, 28);

// The specification library's export that fills the counts: 0 success, -1 failure.
using GetDeviceSettingFn = int (*)(DeviceSetting*);

}  // namespace m3
