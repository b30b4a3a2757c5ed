/*
 * Copies text values of a section into a raw record, guided by a table. read_fields checks that an
 * entry fits and looks up its key; store converts the text by the entry's form, and put writes the
 * bytes. Nothing is reported back, so a caller that needs defaults sets them first.
 */
#include "modelspec/field_table.h"

#include <cstring>

#include "modelspec/value_forms.h"

namespace m3::spec {
namespace {

template <typename T>
void put(std::span<std::byte> record, std::size_t offset, T value) {
    // T decides how many bytes are written, so it has to agree with field_width; memcpy also works
    // at unaligned offsets.
    std::memcpy(record.data() + offset, &value, sizeof value);
}

template <typename T>
void put_numbers(std::span<std::byte> record, std::size_t offset, std::string_view value, std::size_t count) {
    const auto numbers = numbers_from(split_fields(value), 0, count);
    // Triple32 at offset 108, for example, writes its numbers at 108, 112 and 116.
    for (std::size_t i = 0; i < count; ++i) {
        if constexpr (sizeof(T) == 2) {
            put(record, offset + i * sizeof(T), low16(numbers[i]));
        } else {
            put(record, offset + i * sizeof(T), numbers[i]);
        }
    }
}

void store(const FieldSpec& field, std::string_view value, std::span<std::byte> record) {
    switch (field.form) {
        case FieldForm::Dec16: put(record, field.offset, low16(to_decimal(value))); break;
        case FieldForm::Dec32: put(record, field.offset, to_decimal(value)); break;
        case FieldForm::Hex16:
            if (const auto hex = to_hex(value)) {
                // Keeps the low half: 0x12345 is stored as 0x2345.
                put(record, field.offset, static_cast<std::uint16_t>(*hex));
            }
            break;
        case FieldForm::Hex32:
            if (const auto hex = to_hex(value)) {
                put(record, field.offset, *hex);
            }
            break;
        case FieldForm::Text: {
            const std::string_view text = cut(value, field.capacity - 1);
            // An empty view may hold a null pointer, which memcpy does not accept even for zero
            // bytes.
            if (!text.empty()) {
                std::memcpy(record.data() + field.offset, text.data(), text.size());
            }
            // Clears what an earlier, longer text left behind. The cut leaves at least one byte,
            // so the field ends in zero: capacity 64 holds at most 63 characters.
            std::memset(record.data() + field.offset + text.size(), 0, field.capacity - text.size());
            break;
        }
        case FieldForm::Point16: put_numbers<std::int16_t>(record, field.offset, value, 2); break;
        case FieldForm::Point32: put_numbers<std::int32_t>(record, field.offset, value, 2); break;
        case FieldForm::Triple32: put_numbers<std::int32_t>(record, field.offset, value, 3); break;
    }
}

}  // namespace

void read_fields(const Section& section, std::span<const FieldSpec> fields, std::span<std::byte> record) {
    for (const FieldSpec& field : fields) {
        if (field.offset + field_width(field) > record.size()) {
            continue;  // a table that does not match its record; the tables are checked at compile time
        }
        if (const auto value = section.find(field.key)) {
            store(field, *value, record);
        }
    }
}

}  // namespace m3::spec
