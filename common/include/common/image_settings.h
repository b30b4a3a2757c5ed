#pragma once
// ImageSettings: the 140-byte image-processing block at private offset 100 of the job
// settings record. Bytes 0 to 11 are the settings; the rest is carried unchanged.
#include "common/record_layout.h"

namespace m3 {

#pragma pack(push, 1)
struct ImageSettings {
    std::int8_t IP_VividTone;    // automatic correction mode, 0..4
    std::int8_t IP_EffectType;   // effect, 0..11
    std::int8_t IP_Brightness;   // -128..127
    std::int8_t IP_Saturation;   // -128..127
    std::int8_t IP_Contrast;     // -128..127
    std::int8_t IP_Red;          // colour balance offsets
    std::int8_t IP_Green;
    std::int8_t IP_Blue;
    std::int8_t IP_White;        // 1: automatic white balance allowed
    std::int8_t IP_Edge;         // sharpening level, 0..4
    std::int8_t IP_Noise;        // 1: noise reduction
    std::int8_t IP_RedEye;       // not read
    std::uint8_t Carried[128];   // read by nobody
};
#pragma pack(pop)

inline constexpr std::size_t kImageSettingsSize = 140;
static_assert(sizeof(ImageSettings) == kImageSettingsSize);
M3_ASSERT_OFFSET(ImageSettings, IP_Brightness, 2);
M3_ASSERT_OFFSET(ImageSettings, IP_Edge, 9);
M3_ASSERT_OFFSET(ImageSettings, IP_RedEye, 11);
M3_ASSERT_OFFSET(ImageSettings, Carried, 12);

}  // namespace m3
