#pragma once
// The conversions every record applies to the model file's values.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/name_slot.h"

namespace m3::spec {

// Optional leading blanks, an optional sign and decimal digits, stopping at the first
// other character; no digits give 0. Values beyond the 32-bit range saturate.
std::int32_t to_decimal(std::string_view text);

// "0x" (lower-case x) and one to eight hexadecimal digits of either case; digits past
// the eighth are ignored. nullopt for any other text, which the records treat as an
// absent key.
std::optional<std::uint32_t> to_hex(std::string_view text);

// The low 16 or 8 bits of a converted value, as the narrow fields store it.
constexpr std::int16_t low16(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }
constexpr std::uint8_t low8(std::int32_t v) { return static_cast<std::uint8_t>(v); }

// At most `limit` bytes of the text.
constexpr std::string_view cut(std::string_view text, std::size_t limit) { return text.substr(0, std::min(text.size(), limit)); }

// Splits at commas the way a token scanner does: leading commas are skipped and a run
// of commas is one separator, so no field is ever empty.
std::vector<std::string_view> split_fields(std::string_view text);

// Decimal numbers of the fields from `first` on; fields that are missing give 0.
std::vector<std::int32_t> numbers_from(const std::vector<std::string_view>& fields, std::size_t first, std::size_t count);

// Writes a name (cut to 254 characters) into a slot: length byte, text, zero fill.
void fill_name_slot(NameSlot& slot, std::string_view name);

// List item values that hold text or are split are cut to this length first.
inline constexpr std::size_t kItemTextLimit = 254;

}  // namespace m3::spec
