#pragma once
// The library's queries over a store (nullptr when no model file was loaded). Each
// builds its record afresh and copies it, or part of it, into the caller's buffer.
//
// Record queries write the record whatever the reading gave (at least the built-in
// defaults) and return its result: 0, or -1 without a store. List queries copy
// `count` items and return the reading's result; a count of zero or less copies
// nothing. When the list holds fewer than `count` items (or none), the items that
// exist are copied and the query returns -1; nothing past a list is ever read.
// A null buffer is -1 and nothing is touched.
#include <cstdint>

#include "common/color_param.h"
#include "common/device_capability.h"
#include "common/device_setting.h"
#include "common/devmode_setting.h"
#include "common/driver_setting.h"
#include "common/gdi_default16.h"
#include "common/gdi_default32.h"
#include "common/gui_setting.h"
#include "common/name_slot.h"
#include "common/named_code.h"
#include "common/paper_info.h"
#include "modelspec/spec_store.h"

namespace m3::spec {

int get_devmode_setting(const SpecStore* store, DevmodeSetting* out);
int get_driver_setting(const SpecStore* store, DriverSetting* out);
int get_gui_setting(const SpecStore* store, GUISetting* out);
// Writes every field, the list references as 0, and leaves the 2-byte gaps alone.
int get_device_capability(const SpecStore* store, DeviceCapability* out);
// Writes only the four counts; the other bytes of the caller's record stay.
int get_device_setting(const SpecStore* store, DeviceSetting* out);
int get_paper_setting(const SpecStore* store, std::int16_t* count);
int get_color_setting(const SpecStore* store, std::int16_t* count);
int get_gdi_default16(const SpecStore* store, GDIDefault16* out);
int get_gdi_default32(const SpecStore* store, GDIDefault32* out);

int enum_paper_info(const SpecStore* store, std::int32_t count, PaperInfo* out);
int enum_src_paper_info(const SpecStore* store, std::int32_t count, NamedCode* out);
int enum_output_paper_info(const SpecStore* store, std::int32_t count, NamedCode* out);
int enum_media_kind_info(const SpecStore* store, std::int32_t count, NamedCode* out);
int enum_quality_info(const SpecStore* store, std::int32_t count, NamedCode* out);
int enum_color_param(const SpecStore* store, std::int32_t count, ColorParam* out);
int enum_file_dependencies(const SpecStore* store, std::int32_t count, NameSlot* out);
int enum_paper_names(const SpecStore* store, std::int32_t count, NameSlot* out);
int enum_papers(const SpecStore* store, std::int32_t count, std::int16_t* out);
int enum_paper_size(const SpecStore* store, std::int32_t count, ShortPair* out);
int enum_resolutions(const SpecStore* store, std::int32_t count, ShortPair* out);
int enum_bins(const SpecStore* store, std::int32_t count, std::int16_t* out);
int enum_bin_names(const SpecStore* store, std::int32_t count, NameSlot* out);
int enum_nup(const SpecStore* store, std::int32_t count, std::int16_t* out);
int enum_data_type(const SpecStore* store, std::int32_t count, NameSlot* out);

}  // namespace m3::spec
