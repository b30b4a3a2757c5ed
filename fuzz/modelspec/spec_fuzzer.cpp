// Treats the input as a model file: parses it and runs every record and list query
// on the result, with the counts the file claims and one item more.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "modelspec/spec_queries.h"
#include "modelspec/spec_store.h"

namespace {

using m3::spec::SpecStore;

// Keeps one run's buffers bounded; lists longer than this are still built in full.
constexpr std::int32_t kMaxItems = 512;

// Runs one list query into a buffer of exactly the size it is told, so that a write past the
// requested items leaves the allocation.
template <typename Item, typename Query>
void enumerate(const SpecStore* store, std::int32_t count, Query query) {
    // Clamping comes before the addition, so a huge count cannot overflow: 3 asks for 4 items, 600
    // for 513, and a negative count for 0.
    const std::int32_t asked = std::clamp<std::int32_t>(count, -1, kMaxItems) + 1;
    // One element is kept even when 0 items are asked for, so the query still gets a pointer to
    // real storage.
    std::vector<Item> items(static_cast<std::size_t>(std::max(asked, 1)));
    query(store, asked, items.data());
}

// The store may be null, and every query then runs with that null. Counts are fetched before the
// lists they size.
void run_all(const SpecStore* store) {
    namespace s = m3::spec;
    // No field of these five records is read here, so they need no starting values.
    m3::DevmodeSetting devmode;
    m3::DriverSetting driver;
    m3::GUISetting gui;
    m3::GDIDefault16 gdi16;
    m3::GDIDefault32 gdi32;
    s::get_devmode_setting(store, &devmode);
    s::get_driver_setting(store, &driver);
    s::get_gui_setting(store, &gui);
    s::get_gdi_default16(store, &gdi16);
    s::get_gdi_default32(store, &gdi32);

    // Starts at zero so that a query which writes nothing still leaves a defined count; the list
    // is then asked for one item.
    std::int16_t papers = 0;
    s::get_paper_setting(store, &papers);
    enumerate<m3::PaperInfo>(store, papers, s::enum_paper_info);
    std::int16_t colours = 0;
    s::get_color_setting(store, &colours);
    enumerate<m3::ColorParam>(store, colours, s::enum_color_param);

    // Zeroed because its fields are read as counts even if the query fills in nothing.
    m3::DeviceSetting counts{};
    s::get_device_setting(store, &counts);
    enumerate<m3::NamedCode>(store, counts.SrcPaperInfoNum, s::enum_src_paper_info);
    enumerate<m3::NamedCode>(store, counts.OutputPaperInfoNum, s::enum_output_paper_info);
    enumerate<m3::NamedCode>(store, counts.MediaKindInfoNum, s::enum_media_kind_info);
    enumerate<m3::NamedCode>(store, counts.QualityInfoNum, s::enum_quality_info);

    // Each list is sized by its own count: PaperNamesNum and PapersNum, for instance, are separate
    // fields and may disagree in a malformed file.
    m3::DeviceCapability caps{};
    s::get_device_capability(store, &caps);
    enumerate<m3::NameSlot>(store, caps.FiledePendenciesNum, s::enum_file_dependencies);
    enumerate<m3::NameSlot>(store, caps.PaperNamesNum, s::enum_paper_names);
    enumerate<std::int16_t>(store, caps.PapersNum, s::enum_papers);
    enumerate<m3::ShortPair>(store, caps.PaperSizeNum, s::enum_paper_size);
    enumerate<m3::ShortPair>(store, caps.EnumResolutionsNum, s::enum_resolutions);
    enumerate<std::int16_t>(store, caps.BinsNum, s::enum_bins);
    enumerate<m3::NameSlot>(store, caps.BinNamesNum, s::enum_bin_names);
    enumerate<std::int16_t>(store, caps.NupNum, s::enum_nup);
    enumerate<m3::NameSlot>(store, caps.DataTypeNum, s::enum_data_type);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Input that does not parse is not dropped: it becomes a null store, which exercises the
    // queries without a model.
    const auto store = SpecStore::parse(std::span(data, size));
    run_all(store ? &*store : nullptr);
    return 0;
}
