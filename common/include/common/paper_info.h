#pragma once
// PaperInfo: one entry of the model's paper table; 354 bytes, packed. The pairs are
// device dots at the model's DefaultDPI and always hold portrait values (x across the
// sheet, y along its length); consumers swap x and y for a landscape job.
//
// Within a group, pair 1 is the physical page size, pair 3 the printable image size
// and pair 4 the image's placement on the page; pairs 0 and 2 are for the previews.
// Jobs printed with a border (Frame 1) use Bordered, every other job Borderless.
#include "common/name_slot.h"
#include "common/record_layout.h"

namespace m3 {

#pragma pack(push, 1)
struct PaperPoint {
    std::int32_t x;
    std::int32_t y;
};

struct PaperInfo {
    NameSlot Name;
    std::int16_t Code;       // paper code, the device mode's code space
    std::int32_t Width;      // numbers 1 to 4: sheet width and length, and the two
    std::int32_t Length;     // margins along the length, all in one unit; the
    std::int32_t MarginTop;  // previews use only their ratios
    std::int32_t MarginBottom;
    PaperPoint Bordered[5];
    PaperPoint Borderless[5];
};
#pragma pack(pop)

inline constexpr std::size_t kPaperInfoSize = 354;
inline constexpr int kPaperPhysicalSize = 1;  // pair indexes within a group
inline constexpr int kPaperImageSize = 3;
inline constexpr int kPaperImageOffset = 4;
static_assert(sizeof(PaperPoint) == 8);
static_assert(sizeof(PaperInfo) == kPaperInfoSize);
M3_ASSERT_OFFSET(PaperInfo, Name, 0);
M3_ASSERT_OFFSET(PaperInfo, Code, 256);
M3_ASSERT_OFFSET(PaperInfo, Width, 258);
M3_ASSERT_OFFSET(PaperInfo, Length, 262);
M3_ASSERT_OFFSET(PaperInfo, MarginTop, 266);
M3_ASSERT_OFFSET(PaperInfo, MarginBottom, 270);
M3_ASSERT_OFFSET(PaperInfo, Bordered, 274);
M3_ASSERT_OFFSET(PaperInfo, Borderless, 314);

// The specification library's exports: the table's length, then its entries.
// 0 success, -1 failure.
using GetPaperSettingFn = int (*)(std::int16_t* count);
using EnumPaperInfoFn = int (*)(std::int32_t count, PaperInfo* entries);

}  // namespace m3
