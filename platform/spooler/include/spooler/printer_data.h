#pragma once
// A printer data value: a type code and its bytes, as the platform stores them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "spooler/api.h"

namespace spooler {

// Value types, by the platform's numbers.
enum : std::uint32_t {
    kDataString = 1,  // UTF-16LE text with its terminating zero
    kDataBinary = 3,
    kDataDword = 4,   // little-endian u32
};

struct PrinterData {
    std::uint32_t type = kDataBinary;
    std::vector<std::uint8_t> bytes;

    bool operator==(const PrinterData&) const = default;
};

SPOOL_API PrinterData string_data(std::u16string_view text);
SPOOL_API PrinterData binary_data(std::span<const std::uint8_t> bytes);
SPOOL_API PrinterData dword_data(std::uint32_t value);
// The text of a string value (up to its first zero), or nullopt for another type or an
// odd byte count.
SPOOL_API std::optional<std::u16string> data_as_string(const PrinterData& value);
SPOOL_API std::optional<std::uint32_t> data_as_dword(const PrinterData& value);

}  // namespace spooler
