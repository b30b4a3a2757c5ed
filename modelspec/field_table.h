#pragma once
// Records whose fields are plain keys of one section are described as a table: key,
// offset in the record and value form. One reader walks the table, so adding a field
// is one line, and the compiler checks that every field lies inside its record.
#include <cstddef>
#include <span>

#include "modelspec/spec_store.h"

namespace m3::spec {

enum class FieldForm {
    Dec16,     // decimal, low 16 bits
    Dec32,     // decimal
    Hex16,     // "0x" hexadecimal, low 16 bits
    Hex32,     // "0x" hexadecimal
    Text,      // text cut to the capacity less one byte
    Point16,   // two decimal numbers, 16 bits each
    Point32,   // two decimal numbers, 32 bits each
    Triple32,  // three decimal numbers, 32 bits each
};

struct FieldSpec {
    const char* key;
    std::size_t offset;
    FieldForm form;
    std::size_t capacity = 0;  // bytes of a Text field
};

constexpr std::size_t field_width(const FieldSpec& field) {
    switch (field.form) {
        case FieldForm::Dec16:
        case FieldForm::Hex16: return 2;
        case FieldForm::Dec32:
        case FieldForm::Hex32:
        case FieldForm::Point16: return 4;
        case FieldForm::Point32: return 8;
        case FieldForm::Triple32: return 12;
        case FieldForm::Text: return field.capacity;
    }
    return 0;
}

// True when every field of the table lies inside a record of `size` bytes.
constexpr bool fields_fit(std::span<const FieldSpec> fields, std::size_t size) {
    for (const FieldSpec& f : fields) {
        if (f.key == nullptr || field_width(f) == 0 || f.offset + field_width(f) > size) {
            return false;
        }
    }
    return true;
}

// Stores every key of the table that the section holds, in table order; absent keys
// (and hexadecimal values that are not "0x...") leave the record's bytes as they are.
void read_fields(const Section& section, std::span<const FieldSpec> fields, std::span<std::byte> record);

}  // namespace m3::spec
