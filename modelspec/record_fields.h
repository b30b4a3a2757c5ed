#pragma once
// The key tables of the records that are plain keys of a section, for tools that show
// a record field by field.
#include <span>

#include "modelspec/field_table.h"

namespace m3::spec {

std::span<const FieldSpec> devmode_public_fields();   // section DefaultDevmode
std::span<const FieldSpec> devmode_private_fields();  // section DefaultPrivateDevmode
std::span<const FieldSpec> driver_setting_fields();   // section DriverSetting
std::span<const FieldSpec> gui_setting_fields();      // section GUISetting
std::span<const FieldSpec> gdi_default16_fields();    // section GDIDefault16
std::span<const FieldSpec> gdi_default32_fields();    // section GDIDefault32

}  // namespace m3::spec
