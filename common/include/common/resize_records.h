#pragma once
// ResizeSource and ResizeTarget: the two records of the image library's size
// conversion. They hold pointers, so they take the host's natural C layout.
#include "common/record_layout.h"

namespace m3 {

struct ResizeSource {
    std::uint32_t Reserved0;
    std::uint8_t* CarryLine;     // last source row of the previous block
    const std::uint8_t* Rows;    // the block's source rows, packed
    std::uint32_t FirstRow;      // block's first row in the whole source
    std::uint32_t RowLength;     // pixels from one source row to the next
    std::uint32_t RowCount;      // rows in this block
    std::uint32_t Width;         // source width
    std::uint32_t TotalRows;     // source height
    std::uint8_t Format;
    std::uint8_t Flags;          // bit 0: first block
    std::uint8_t Reserved1;
};

struct ResizeTarget {
    std::uint8_t* Output;
    std::uint32_t Reserved0[3];
    std::uint32_t RowsDone;      // output rows produced by earlier blocks
    std::uint32_t OutRowLength;  // pixels from one output row to the next
    std::uint32_t BlockRows;     // output rows this block produces
    std::uint32_t Width;
    std::uint32_t Height;
    std::uint32_t OutputBytes;
    std::uint32_t Reserved1;
    std::uint32_t StartX;
    std::uint32_t StartY;
    std::uint32_t SpanX;         // read as 16 bits
    std::uint32_t SpanY;
    std::uint8_t Format;
};

M3_ASSERT_OFFSET(ResizeSource, CarryLine, sizeof(void*));
M3_ASSERT_OFFSET(ResizeTarget, RowsDone, sizeof(void*) + 12);

}  // namespace m3
