#pragma once
// NamedCode: an item of the model's named lists (paper sources, output papers, media
// kinds, qualities): a display name and the 16-bit code compared with the job's
// setting; 258 bytes, packed.
#include "common/name_slot.h"
#include "common/record_layout.h"

namespace m3 {

#pragma pack(push, 1)
struct NamedCode {
    NameSlot Name;
    std::int16_t Code;
};
#pragma pack(pop)

inline constexpr std::size_t kNamedCodeSize = 258;
static_assert(sizeof(NamedCode) == kNamedCodeSize);
M3_ASSERT_OFFSET(NamedCode, Name, 0);
M3_ASSERT_OFFSET(NamedCode, Code, 256);

// EnumSrcPaperInfo, EnumOutputPaperInfo, EnumMediaKindInfo and EnumQualityInfo:
// copy `count` items of the list; 0 success, -1 failure.
using EnumNamedCodeFn = int (*)(std::int32_t count, NamedCode* items);
using EnumSrcPaperInfoFn = EnumNamedCodeFn;
using EnumOutputPaperInfoFn = EnumNamedCodeFn;
using EnumMediaKindInfoFn = EnumNamedCodeFn;
using EnumQualityInfoFn = EnumNamedCodeFn;

}  // namespace m3
