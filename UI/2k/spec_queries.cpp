/*
 * Asks the specification library for the model's settings and lists, turning its C-style exports
 * into optional values. Single records go through fetch. Lists take two steps: a count is read
 * first, from a device record or a counting export, and fetch_list then sizes a buffer with it and
 * has the enumerating export fill it. A failure at either step ends the whole query with nullopt,
 * while a count of zero gives an empty list.
 */
#include "spec_queries.h"

#include <cstring>

#include "common/device_capability.h"
#include "common/device_setting.h"
#include "common/named_code.h"

namespace ui2k {
namespace {

template <typename Record, typename Fn>
std::optional<Record> fetch(host::ModuleHandle library, const char* name) {
    if (library == nullptr) return std::nullopt;
    // Fn must match the export's real signature, since the lookup goes by name alone. The record
    // starts zeroed, and an export reports success with 0.
    auto get = host::find_export_as<Fn>(library, name);
    Record record{};
    if (get == nullptr || get(&record) != 0) return std::nullopt;
    return record;
}

template <typename Entry, typename Fn>
std::optional<std::vector<Entry>> fetch_list(host::ModuleHandle library, const char* name, int count) {
    if (library == nullptr || count < 0) return std::nullopt;
    auto enumerate = host::find_export_as<Fn>(library, name);
    if (enumerate == nullptr) return std::nullopt;
    // The buffer is sized before the call, so the export gets room for exactly count entries. With
    // a count of 0 the export isn't called, but it must still exist for the result to be an empty
    // list rather than nullopt.
    std::vector<Entry> entries(static_cast<std::size_t>(count));
    if (count > 0 && enumerate(count, entries.data()) != 0) return std::nullopt;
    return entries;
}

std::optional<std::int16_t> count_of(host::ModuleHandle library, const char* name) {
    using CountFn = int (*)(std::int16_t*);
    if (library == nullptr) return std::nullopt;
    auto get = host::find_export_as<CountFn>(library, name);
    std::int16_t count = 0;
    if (get == nullptr || get(&count) != 0) return std::nullopt;
    return count;
}

}  // namespace

std::optional<m3::GUISetting> SpecQueries::gui_setting() const {
    return fetch<m3::GUISetting, m3::GetGUISettingFn>(library_, "GetGUISetting");
}

std::optional<m3::DriverSetting> SpecQueries::driver_setting() const {
    return fetch<m3::DriverSetting, m3::GetDriverSettingFn>(library_, "GetDriverSetting");
}

std::optional<m3::DevmodeSetting> SpecQueries::devmode_setting() const {
    return fetch<m3::DevmodeSetting, m3::GetDevmodeSettingFn>(library_, "GetDevmodeSetting");
}

std::optional<std::vector<ListEntry>> SpecQueries::named_list(const char* export_name, int count_offset) const {
    auto device = fetch<m3::DeviceSetting, m3::GetDeviceSettingFn>(library_, "GetDeviceSetting");
    if (!device) return std::nullopt;
    std::int16_t count = 0;
    // count_offset is a byte offset into DeviceSetting, and the 16-bit count there is copied
    // bytewise, so its alignment doesn't matter. A negative count is turned down by fetch_list.
    std::memcpy(&count, reinterpret_cast<const std::uint8_t*>(&*device) + count_offset, sizeof count);
    auto raw = fetch_list<m3::NamedCode, m3::EnumNamedCodeFn>(library_, export_name, count);
    if (!raw) return std::nullopt;
    std::vector<ListEntry> entries;
    // Names are copied into strings, because the raw records end with this method.
    for (const m3::NamedCode& item : *raw) entries.push_back({std::string(m3::name_of(item.Name)), item.Code});
    return entries;
}

// The numbers are byte offsets of each list's count in DeviceSetting: 0, 8, 16 and 24. A change to
// that record's layout has to be carried over here by hand, since the compiler can't notice it.
std::optional<std::vector<ListEntry>> SpecQueries::source_papers() const { return named_list("EnumSrcPaperInfo", 0); }
std::optional<std::vector<ListEntry>> SpecQueries::output_papers() const { return named_list("EnumOutputPaperInfo", 8); }
std::optional<std::vector<ListEntry>> SpecQueries::media_kinds() const { return named_list("EnumMediaKindInfo", 16); }
std::optional<std::vector<ListEntry>> SpecQueries::qualities() const { return named_list("EnumQualityInfo", 24); }

std::optional<std::vector<m3::PaperInfo>> SpecQueries::paper_table() const {
    auto count = count_of(library_, "GetPaperSetting");
    if (!count) return std::nullopt;
    return fetch_list<m3::PaperInfo, m3::EnumPaperInfoFn>(library_, "EnumPaperInfo", *count);
}

std::optional<std::vector<m3::ColorParam>> SpecQueries::color_params() const {
    auto count = count_of(library_, "GetColorSetting");
    if (!count) return std::nullopt;
    return fetch_list<m3::ColorParam, m3::EnumColorParamFn>(library_, "EnumColorParam", *count);
}

std::optional<std::vector<std::string>> SpecQueries::driver_files() const {
    auto caps = fetch<m3::DeviceCapability, m3::GetDeviceCapabilityFn>(library_, "GetDeviceCapability");
    if (!caps) return std::nullopt;
    auto slots = fetch_list<m3::NameSlot, m3::EnumFiledePendenciesFn>(library_, "EnumFiledePendencies",
                                                                      caps->FiledePendenciesNum);
    if (!slots) return std::nullopt;
    std::vector<std::string> names;
    for (const m3::NameSlot& slot : *slots) names.emplace_back(m3::name_of(slot));
    return names;
}

}  // namespace ui2k
