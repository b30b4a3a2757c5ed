/*
 * Reads a printer model's data from a separately loaded library through its named exports. The
 * query functions share one pattern: spec_export looks up the function, the call fills a record or
 * list, and a missing export or nonzero result becomes an empty optional. Lists are sized by a
 * count query and then filled, so an empty list means that the model reports no entries, while an
 * empty optional means failure.
 */
#include "spec_library.h"

#include <utility>

#include "common/module_names.h"
#include "driver_state.h"
#include "host/message_box.h"

namespace m3::gdrv {
namespace {

template <typename Fn>
Fn spec_export(host::ModuleHandle spec, const char* name) {
    // A null library is shown to the user and then treated like a missing export, so each query
    // made without a library brings up a message box.
    if (spec == nullptr) {
        host::message_box(nullptr, u"hSpecDll is NULL", u"", host::kMbOk);
        return nullptr;
    }
    return host::find_export_as<Fn>(spec, name);
}

template <typename Record, typename Fn>
std::optional<Record> query_record(host::ModuleHandle spec, const char* name) {
    auto get = spec_export<Fn>(spec, name);
    if (get == nullptr) {
        return std::nullopt;
    }
    // Zeroed first, so fields that the export leaves untouched read as 0.
    Record record{};
    if (get(&record) != 0) {
        return std::nullopt;
    }
    return record;
}

// `count_field` selects which count of the device setting sizes the list; the export is passed
// that same count along with the buffer.
std::optional<std::vector<NamedCode>> query_named_list(host::ModuleHandle spec, const char* name,
                                                       std::int16_t DeviceSetting::*count_field) {
    auto counts = query_device_setting(spec);
    if (!counts) {
        return std::nullopt;
    }
    const std::int16_t count = (*counts).*count_field;
    // Besides the empty case, this stops a negative count from turning into a huge vector size in
    // the cast below.
    if (count <= 0) {
        return std::vector<NamedCode>();
    }
    auto enumerate = spec_export<EnumNamedCodeFn>(spec, name);
    if (enumerate == nullptr) {
        return std::nullopt;
    }
    std::vector<NamedCode> items(static_cast<std::size_t>(count));
    if (enumerate(count, items.data()) != 0) {
        return std::nullopt;
    }
    return items;
}

void orient(PaperInfo& paper) {
    // The arrays decay to pointers in this list, so the swaps change `paper` itself: a point
    // (2400, 3300) becomes (3300, 2400).
    for (auto* group : {paper.Bordered, paper.Borderless}) {
        for (int i = 0; i < 5; ++i) {
            // Packed fields: swapped by value, never through references.
            const std::int32_t x = group[i].x;
            group[i].x = group[i].y;
            group[i].y = x;
        }
    }
}

}  // namespace

// Returns null as soon as the driver's own path or the name derived from it is unavailable.
host::ModuleHandle load_spec_library() {
    auto own_path = driver_module_path();
    if (!own_path) {
        return nullptr;
    }
    auto name = spec_library_name(*own_path);
    if (!name) {
        return nullptr;
    }
    return host::load_module(*name);
}

std::optional<DriverSetting> query_driver_setting(host::ModuleHandle spec) {
    return query_record<DriverSetting, GetDriverSettingFn>(spec, "GetDriverSetting");
}

std::optional<DevmodeSetting> query_devmode_setting(host::ModuleHandle spec) {
    return query_record<DevmodeSetting, GetDevmodeSettingFn>(spec, "GetDevmodeSetting");
}

std::optional<DeviceSetting> query_device_setting(host::ModuleHandle spec) {
    return query_record<DeviceSetting, GetDeviceSettingFn>(spec, "GetDeviceSetting");
}

// Works like query_named_list, except that GetPaperSetting delivers the count directly instead of
// through a field of the device setting.
std::optional<std::vector<PaperInfo>> query_papers(host::ModuleHandle spec) {
    auto get_count = spec_export<GetPaperSettingFn>(spec, "GetPaperSetting");
    if (get_count == nullptr) {
        return std::nullopt;
    }
    std::int16_t count = 0;
    if (get_count(&count) != 0) {
        return std::nullopt;
    }
    if (count <= 0) {
        return std::vector<PaperInfo>();
    }
    auto enumerate = spec_export<EnumPaperInfoFn>(spec, "EnumPaperInfo");
    if (enumerate == nullptr) {
        return std::nullopt;
    }
    std::vector<PaperInfo> papers(static_cast<std::size_t>(count));
    if (enumerate(count, papers.data()) != 0) {
        return std::nullopt;
    }
    return papers;
}

std::optional<std::vector<NamedCode>> query_source_papers(host::ModuleHandle spec) {
    return query_named_list(spec, "EnumSrcPaperInfo", &DeviceSetting::SrcPaperInfoNum);
}

std::optional<std::vector<NamedCode>> query_qualities(host::ModuleHandle spec) {
    return query_named_list(spec, "EnumQualityInfo", &DeviceSetting::QualityInfoNum);
}

std::int32_t model_dpi(host::ModuleHandle spec) {
    // A resolution that is not positive cannot convert dots; it counts as unreadable.
    auto setting = query_driver_setting(spec);
    return setting && setting->DefaultDPI > 0 ? setting->DefaultDPI : kFallbackDpi;
}

// Fetches the whole list on each call and takes the first paper with the code. An unreadable list
// and an unknown code both give an empty result.
std::optional<PaperInfo> find_paper(host::ModuleHandle spec, std::int16_t code, bool landscape) {
    auto papers = query_papers(spec);
    if (!papers) {
        return std::nullopt;
    }
    for (const PaperInfo& paper : *papers) {
        if (paper.Code == code) {
            PaperInfo oriented = paper;
            if (landscape) {
                orient(oriented);
            }
            return oriented;
        }
    }
    return std::nullopt;
}

}  // namespace m3::gdrv
