/*
 * Turns strings, raw bytes and 32-bit numbers into tagged byte values, low byte first whatever the
 * host's own order, and reads strings and numbers back only when the tag and size fit.
 */
#include "spooler/printer_data.h"

namespace spooler {

// The terminating zero unit is part of the stored value: u"A" becomes 41 00 00 00.
PrinterData string_data(std::u16string_view text) {
    PrinterData value{kDataString, {}};
    value.bytes.reserve((text.size() + 1) * 2);
    for (const char16_t unit : text) {
        value.bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        value.bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    value.bytes.push_back(0);
    value.bytes.push_back(0);
    return value;
}

PrinterData binary_data(std::span<const std::uint8_t> bytes) {
    return PrinterData{kDataBinary, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

// 0x12345678 is stored as 78 56 34 12.
PrinterData dword_data(std::uint32_t v) {
    return PrinterData{kDataDword,
                       {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                        static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)}};
}

std::optional<std::u16string> data_as_string(const PrinterData& value) {
    // The even size checked here keeps bytes[i + 1] in range below. A value without a terminator
    // is accepted and read to its end.
    if (value.type != kDataString || value.bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    std::u16string text;
    for (std::size_t i = 0; i < value.bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(value.bytes[i] | (value.bytes[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return text;
}

std::optional<std::uint32_t> data_as_dword(const PrinterData& value) {
    if (value.type != kDataDword || value.bytes.size() != 4) {
        return std::nullopt;
    }
    // Each byte is widened before its shift, because it would otherwise promote to int and a high
    // byte of 0x80 would reach the sign bit.
    return static_cast<std::uint32_t>(value.bytes[0]) | (static_cast<std::uint32_t>(value.bytes[1]) << 8) |
           (static_cast<std::uint32_t>(value.bytes[2]) << 16) | (static_cast<std::uint32_t>(value.bytes[3]) << 24);
}

}  // namespace spooler
