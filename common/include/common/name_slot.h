#pragma once
// NameSlot: the 256-byte text form of every named list item of the model file: byte 0
// holds the name's length (0 to 254), then the name, a zero byte and zero fill.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/record_layout.h"

namespace m3 {

#pragma pack(push, 1)
struct NameSlot {
    std::uint8_t Length;
    char Text[255];
};
#pragma pack(pop)

inline constexpr std::size_t kNameSlotSize = 256;
inline constexpr std::size_t kNameSlotMaxLength = 254;
static_assert(sizeof(NameSlot) == kNameSlotSize);
M3_ASSERT_OFFSET(NameSlot, Text, 1);

// The name a slot holds. A slot that arrives from elsewhere is trusted no further than
// its bytes: the text ends at the stated length, the first zero byte or the 254th
// character, whichever comes first.
inline std::string_view name_of(const NameSlot& slot) {
    const std::size_t limit = std::min<std::size_t>(slot.Length, kNameSlotMaxLength);
    const char* end = static_cast<const char*>(std::memchr(slot.Text, '\0', limit));
    return std::string_view(slot.Text, end != nullptr ? static_cast<std::size_t>(end - slot.Text) : limit);
}

}  // namespace m3
