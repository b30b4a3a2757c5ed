#pragma once
// The records whose fields are plain keys of one section, described as tables of key,
// offset in the record and value form; for tools that show such a record field by field.
#include <cstddef>
#include <span>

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

std::span<const FieldSpec> devmode_public_fields();   // section DefaultDevmode
std::span<const FieldSpec> devmode_private_fields();  // section DefaultPrivateDevmode
std::span<const FieldSpec> driver_setting_fields();   // section DriverSetting
std::span<const FieldSpec> gui_setting_fields();      // section GUISetting
std::span<const FieldSpec> gdi_default16_fields();    // section GDIDefault16
std::span<const FieldSpec> gdi_default32_fields();    // section GDIDefault32

}  // namespace m3::spec
