#pragma once
// ColorParam: one colour-balance palette entry; 4 bytes. Red, green and blue are
// signed offsets that the colour page and the preview copy, in this order, into the
// job's IP_Red, IP_Green and IP_Blue.
#include "common/record_layout.h"

namespace m3 {

#pragma pack(push, 1)
struct ColorParam {
    std::uint8_t Red;
    std::uint8_t Green;
    std::uint8_t Blue;
    std::uint8_t Reserved;  // always 0
};
#pragma pack(pop)

inline constexpr std::size_t kColorParamSize = 4;
static_assert(sizeof(ColorParam) == kColorParamSize);
M3_ASSERT_OFFSET(ColorParam, Red, 0);
M3_ASSERT_OFFSET(ColorParam, Green, 1);
M3_ASSERT_OFFSET(ColorParam, Blue, 2);
M3_ASSERT_OFFSET(ColorParam, Reserved, 3);

// The specification library's exports: the palette's length, then its entries.
// 0 success, -1 failure.
using GetColorSettingFn = int (*)(std::int16_t* count);
using EnumColorParamFn = int (*)(std::int32_t count, ColorParam* entries);

}  // namespace m3
