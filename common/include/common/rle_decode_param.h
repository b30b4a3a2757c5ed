#pragma once
// RleDecodeParam: the record of the image library's run-length decoder. It holds
// pointers, so it takes the host's natural C layout.
#include "common/record_layout.h"

namespace m3 {

struct RleDecodeParam {
    std::uint32_t Reserved0;
    std::uint8_t* CarryBuffer;     // input bytes of an incomplete row, kept between calls
    const std::uint8_t* Input;     // encoded records: four-byte pixel pair, one-byte count
    std::uint8_t* Output;          // where the decoded rows go (start of the incomplete row)
    std::uint32_t CarryLength;     // bytes waiting in CarryBuffer
    std::uint32_t InputLength;     // bytes at Input
    std::uint32_t Reserved1;
    std::uint32_t FirstRow;        // index of the first row this call completes
    std::uint32_t RowLength;       // pixels a row
    std::uint32_t RowsDecoded;     // set by the call
    std::uint32_t Reserved2;
    std::uint32_t TotalRows;       // rows of the whole image
    std::uint32_t BytesDecoded;    // set by the call
};

M3_ASSERT_OFFSET(RleDecodeParam, CarryBuffer, sizeof(void*));
M3_ASSERT_OFFSET(RleDecodeParam, CarryLength, 4 * sizeof(void*));
M3_ASSERT_OFFSET(RleDecodeParam, BytesDecoded, 4 * sizeof(void*) + 8 * 4);
static_assert(sizeof(void*) != 4 || sizeof(RleDecodeParam) == 48);

}  // namespace m3
