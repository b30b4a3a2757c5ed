/*
 * Converts the text values of the model file into numbers, fields and name slots. Malformed input
 * raises no error: decimals fall back to 0, hexadecimal text gives nullopt, and long names are
 * cut. split_fields feeds numbers_from, which converts its fields with to_decimal.
 */
#include "modelspec/value_forms.h"

#include <cstring>
#include <limits>

namespace m3::spec {
namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::int32_t to_decimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_space(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate the magnitude in 64 bits and stop growing once it is out of range.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Clamping at 2147483648 on each digit keeps the product far inside 64 bits however long
        // the text is. The limit is one above the positive maximum so that -2147483648 can be
        // reached.
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), kLimit);
    }
    if (negative) {
        return static_cast<std::int32_t>(-magnitude);
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(magnitude, kLimit - 1));
}

std::optional<std::uint32_t> to_hex(std::string_view text) {
    if (text.size() < 3 || text[0] != '0' || text[1] != 'x' || hex_digit(text[2]) < 0) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    // Stopping at index 10 admits eight digits, which fill 32 bits exactly, so no digit is shifted
    // out. "0x1G" gives 1.
    for (std::size_t i = 2; i < text.size() && i < 10; ++i) {
        const int digit = hex_digit(text[i]);
        if (digit < 0) {
            break;
        }
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// The fields are views into the text, which must outlive them.
std::vector<std::string_view> split_fields(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ',') {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && text[i] != ',') {
            ++i;
        }
        // Trailing commas leave an empty run here, which is dropped: ",,a,,b," gives "a" and "b".
        if (i > start) {
            fields.push_back(text.substr(start, i - start));
        }
    }
    return fields;
}

// The result has count entries whatever the fields hold. Fields "5", "7" with first 1 and count 3
// give 7, 0, 0.
std::vector<std::int32_t> numbers_from(const std::vector<std::string_view>& fields, std::size_t first,
                                       std::size_t count) {
    std::vector<std::int32_t> numbers(count, 0);
    for (std::size_t i = 0; i < count && first + i < fields.size(); ++i) {
        numbers[i] = to_decimal(fields[first + i]);
    }
    return numbers;
}

void fill_name_slot(NameSlot& slot, std::string_view name) {
    const std::string_view text = cut(name, kNameSlotMaxLength);
    // Clears the whole slot first, so nothing of an earlier, longer name stays behind the new
    // text.
    std::memset(&slot, 0, sizeof slot);
    slot.Length = static_cast<std::uint8_t>(text.size());
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty()) {
        std::memcpy(slot.Text, text.data(), text.size());
    }
}

}  // namespace m3::spec
