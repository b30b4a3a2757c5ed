#pragma once
// Conventions of every record in this folder.
//
// Records cross module boundaries as plain bytes in buffers the caller owns. They are
// little-endian. Records without pointers are packed exactly to the documented layout
// (`#pragma pack(push, 1)`); records that hold pointers or handles take the host's
// natural C layout, so a plain C caller declares them the obvious way. Every documented
// size and offset is pinned with static_assert next to the record.
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "records are read and written in the host's byte order, which must be little-endian");

#define M3_ASSERT_OFFSET(record, field, offset) \
    static_assert(offsetof(record, field) == (offset), #record "." #field " offset")
