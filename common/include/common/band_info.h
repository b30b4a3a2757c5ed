#pragma once
// BandInfo: one finished band of RGB pixels handed to CacheBandData. It holds a pointer,
// so it takes the host's natural C layout.
#include "common/record_layout.h"

namespace m3 {

struct BandInfo {
    std::uint32_t BandTag;  // copied, not used further
    std::int32_t Width;     // pixels
    std::int32_t Height;    // rows
    std::int32_t Stride;    // bytes per row as passed (rows are read Width * 3 apart)
    std::uint16_t Mark1;    // copied, not used further
    std::uint16_t Mark2;
    const std::uint8_t* Bits;  // first band row, 3 bytes a pixel
    std::uint32_t Reserved[5];
    std::int32_t ClipLeft;
    std::int32_t ClipTop;
    std::int32_t ClipOffset;
    std::int32_t ClipRows;
};

M3_ASSERT_OFFSET(BandInfo, Mark1, 16);
M3_ASSERT_OFFSET(BandInfo, Mark2, 18);
M3_ASSERT_OFFSET(BandInfo, Bits, sizeof(void*) == 8 ? 24 : 20);
static_assert(sizeof(BandInfo) == (sizeof(void*) == 8 ? 72 : 60));

}  // namespace m3
