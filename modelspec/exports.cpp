// The exports of M3KVSPEC.DLL. Each converts its arguments, asks the library's core
// and returns 0 for success or -1 for failure; no exception leaves this file.
#include <memory>

#include "host/api.h"
#include "host/export_guard.h"
#include "host/modules.h"
#include "modelspec/spec_file.h"
#include "modelspec/spec_queries.h"

namespace {

using m3::spec::SpecStore;

// Shared by every export below. It is set at attach and cleared at detach; a null pointer is the
// sign that exports must fail.
std::unique_ptr<m3::spec::SpecFile> g_spec_file;

// Process attach and detach. Defined after the object it fills, so that object is
// initialised first and destroyed last. Attaching always succeeds, with or without a
// model file.
struct ProcessAttach {
    // An exception leaving this noexcept constructor would end the process, so both the path
    // lookup and the attach call sit inside the try.
    ProcessAttach() noexcept {
        try {
            g_spec_file = m3::spec::SpecFile::attach(host::module_file_name(host::own_module()));
        } catch (...) {
            g_spec_file.reset();  // no library object: every export fails
        }
    }
    // Static objects are destroyed in reverse order of definition, so this runs while g_spec_file
    // is still alive and releases the library object at that point.
    ~ProcessAttach() { g_spec_file.reset(); }
} g_process_attach;

// Without a library object every export fails and touches nothing. No export sets a
// system error code, also not when a query throws.
template <typename Query>
int answer(Query query) noexcept {
    // Has to precede store(), which is called through this pointer. It also stands outside the
    // guard, so a failed attach returns -1 without entering it.
    if (!g_spec_file) {
        return -1;
    }
    // The -1 handed to the guard is the failure result of the exports. The pointer from store()
    // goes to the query as it is, since only the library object is tested here.
    return host::guard_export_keeping_last_error(-1, [&] { return query(g_spec_file->store()); });
}

}  // namespace

namespace spec = m3::spec;

// The lambda holds the argument by reference, which works because it is run before this function
// returns. The output pointer is not examined here but reaches the query as the caller gave it.
M3_EXPORT int GetDevmodeSetting(m3::DevmodeSetting* out) {
    return answer([&](const SpecStore* s) { return spec::get_devmode_setting(s, out); });
}
M3_EXPORT int GetDriverSetting(m3::DriverSetting* out) {
    return answer([&](const SpecStore* s) { return spec::get_driver_setting(s, out); });
}
M3_EXPORT int GetGUISetting(m3::GUISetting* out) {
    return answer([&](const SpecStore* s) { return spec::get_gui_setting(s, out); });
}
M3_EXPORT int GetDeviceCapability(m3::DeviceCapability* out) {
    return answer([&](const SpecStore* s) { return spec::get_device_capability(s, out); });
}
M3_EXPORT int GetDeviceSetting(m3::DeviceSetting* out) {
    return answer([&](const SpecStore* s) { return spec::get_device_setting(s, out); });
}
// Takes a pointer to one 16-bit number instead of a record, while the Enum exports below take
// their count as a 32-bit value.
M3_EXPORT int GetPaperSetting(std::int16_t* count) {
    return answer([&](const SpecStore* s) { return spec::get_paper_setting(s, count); });
}
M3_EXPORT int GetColorSetting(std::int16_t* count) {
    return answer([&](const SpecStore* s) { return spec::get_color_setting(s, count); });
}
M3_EXPORT int GetGDIDefault16(m3::GDIDefault16* out) {
    return answer([&](const SpecStore* s) { return spec::get_gdi_default16(s, out); });
}
M3_EXPORT int GetGDIDefault32(m3::GDIDefault32* out) {
    return answer([&](const SpecStore* s) { return spec::get_gdi_default32(s, out); });
}

// The caller's array and its count travel on unchanged; this layer has no other knowledge of the
// array's length.
M3_EXPORT int EnumPaperInfo(std::int32_t count, m3::PaperInfo* items) {
    return answer([&](const SpecStore* s) { return spec::enum_paper_info(s, count, items); });
}
// This export and the next three share one signature, so the compiler cannot tell them apart: a
// wrong query name would give another list without any error.
M3_EXPORT int EnumSrcPaperInfo(std::int32_t count, m3::NamedCode* items) {
    return answer([&](const SpecStore* s) { return spec::enum_src_paper_info(s, count, items); });
}
M3_EXPORT int EnumOutputPaperInfo(std::int32_t count, m3::NamedCode* items) {
    return answer([&](const SpecStore* s) { return spec::enum_output_paper_info(s, count, items); });
}
M3_EXPORT int EnumMediaKindInfo(std::int32_t count, m3::NamedCode* items) {
    return answer([&](const SpecStore* s) { return spec::enum_media_kind_info(s, count, items); });
}
M3_EXPORT int EnumQualityInfo(std::int32_t count, m3::NamedCode* items) {
    return answer([&](const SpecStore* s) { return spec::enum_quality_info(s, count, items); });
}
M3_EXPORT int EnumColorParam(std::int32_t count, m3::ColorParam* items) {
    return answer([&](const SpecStore* s) { return spec::enum_color_param(s, count, items); });
}
// Callers find an export by its exact name, so this spelling is part of the interface even though
// the query is spelled differently.
M3_EXPORT int EnumFiledePendencies(std::int32_t count, m3::NameSlot* items) {
    return answer([&](const SpecStore* s) { return spec::enum_file_dependencies(s, count, items); });
}
M3_EXPORT int EnumPaperNames(std::int32_t count, m3::NameSlot* items) {
    return answer([&](const SpecStore* s) { return spec::enum_paper_names(s, count, items); });
}
M3_EXPORT int EnumPapers(std::int32_t count, std::int16_t* items) {
    return answer([&](const SpecStore* s) { return spec::enum_papers(s, count, items); });
}
M3_EXPORT int EnumPaperSize(std::int32_t count, m3::ShortPair* items) {
    return answer([&](const SpecStore* s) { return spec::enum_paper_size(s, count, items); });
}
M3_EXPORT int EnumResolutions(std::int32_t count, m3::ShortPair* items) {
    return answer([&](const SpecStore* s) { return spec::enum_resolutions(s, count, items); });
}
M3_EXPORT int EnumBins(std::int32_t count, std::int16_t* items) {
    return answer([&](const SpecStore* s) { return spec::enum_bins(s, count, items); });
}
M3_EXPORT int EnumBinNames(std::int32_t count, m3::NameSlot* items) {
    return answer([&](const SpecStore* s) { return spec::enum_bin_names(s, count, items); });
}
// Has the same signature as EnumPapers and EnumBins, so only the query name sets them apart.
M3_EXPORT int EnumNup(std::int32_t count, std::int16_t* items) {
    return answer([&](const SpecStore* s) { return spec::enum_nup(s, count, items); });
}
M3_EXPORT int EnumDataType(std::int32_t count, m3::NameSlot* items) {
    return answer([&](const SpecStore* s) { return spec::enum_data_type(s, count, items); });
}
