/*
 * Answers the library's queries by running a fresh reader over the store and copying its result
 * into the caller's buffer. Two templates do the work: record_query copies a record, in full or in
 * part, through a copy function, and list_query copies the first items of one list. The public
 * functions just pick the reader and the copy function or list. Queries share nothing but the
 * store, so they may be called in any order, and each pays for a complete reading.
 */
#include "modelspec/spec_queries.h"

#include <cstring>
#include <memory>
#include <new>
#include <span>

#include "modelspec/section_readers.h"

namespace m3::spec {
namespace {

// A query's result: 0 when the reading succeeded, -1 when it failed.
constexpr int kOk = 0;
constexpr int kFailed = -1;

// The error text in the status is dropped here; callers learn just that the reading failed.
int query_result(const host::Status& read) { return read.ok() ? kOk : kFailed; }

// The whole record, copied as it is.
template <typename Record>
void copy_whole(const void* data, Record& out) {
    // A byte copy, padding included. It needs a trivially copyable Record, and data must point at
    // a record of that same type, which the compiler cannot check through the void pointer.
    std::memcpy(&out, data, sizeof out);
}

// Returns -1 with the caller's record untouched when the buffer is null or the reader cannot be
// allocated. Past those two checks the record is written.
template <typename Reader, typename Record, typename Copy>
int record_query(const SpecStore* store, Record* out, Copy copy) {
    if (out == nullptr) {
        return kFailed;
    }
    std::unique_ptr<Reader> reader(new (std::nothrow) Reader(store));
    if (!reader) {
        return kFailed;
    }
    const int result = query_result(reader->Read());
    // The copy does not depend on the result. Without a store, Read fails and the caller gets -1
    // together with the defaults the constructor wrote.
    copy(reader->Data(), *out);
    return result;
}

// Record is deduced from the caller's pointer, so it must be the record type of the chosen Reader.
template <typename Reader, typename Record>
int record_query(const SpecStore* store, Record* out) {
    return record_query<Reader>(store, out, copy_whole<Record>);
}

// Copies the first count items of one list. With a count of 5 and a list of 3, items 0 to 2 are
// copied and the step at 3 returns -1. With a count of 0 the loop does not run and the reading's
// result comes back.
template <typename Reader, typename Item, typename List>
int list_query(const SpecStore* store, std::int32_t count, Item* out, List list_of) {
    if (out == nullptr) {
        return kFailed;
    }
    std::unique_ptr<Reader> reader(new (std::nothrow) Reader(store));
    if (!reader) {
        return kFailed;
    }
    const int result = query_result(reader->Read());
    // The view points into the reader, which the unique_ptr keeps alive until the function
    // returns.
    const std::span<const Item> list = list_of(*reader);
    for (std::int32_t i = 0; i < count; ++i) {
        // The index starts at 0 and grows, so the cast to an unsigned size cannot wrap. The test
        // comes before the item is touched.
        if (static_cast<std::size_t>(i) >= list.size()) {
            return kFailed;
        }
        std::memcpy(&out[i], &list[static_cast<std::size_t>(i)], sizeof(Item));
    }
    return result;
}

// Copies one field of a record at its own offset.
template <typename Record, typename Field>
void copy_field(const Record& from, Record& to, Field Record::*field) {
    // Copying by member leaves the padding and the other fields of the target as the caller had
    // them, which a whole-record copy would not.
    std::memcpy(&(to.*field), &(from.*field), sizeof(Field));
}

// Writes four counts into the caller's record; the rest of the reader's DeviceSetting is not
// passed on.
void copy_counts(const void* data, DeviceSetting& out) {
    const auto& in = *static_cast<const DeviceSetting*>(data);
    copy_field(in, out, &DeviceSetting::SrcPaperInfoNum);
    copy_field(in, out, &DeviceSetting::OutputPaperInfoNum);
    copy_field(in, out, &DeviceSetting::MediaKindInfoNum);
    copy_field(in, out, &DeviceSetting::QualityInfoNum);
}

void copy_capabilities(const void* data, DeviceCapability& out) {
    // Work on a local copy, since the reader's record is const here and its references must not be
    // changed.
    DeviceCapability in;
    std::memcpy(&in, data, sizeof in);
    // The library's own lists never leave it: the references go out as 0.
    in.FiledePendenciesList = in.PaperNamesList = in.PapersList = in.PaperSizeList = 0;
    in.EnumResolutionsList = in.BinsList = in.BinNamesList = in.NupList = in.DataTypeList = 0;
    using C = DeviceCapability;
    // The pointers in one braced list must share a type, hence one loop for the plain values and
    // counts and another for the references. A field added to the record must be named in a loop
    // too, or it never reaches the caller.
    for (auto field : {&C::Copies, &C::Duplex, &C::TrueType, &C::Orientation, &C::Collate,
                       &C::FiledePendenciesNum, &C::PaperNamesNum, &C::PapersNum, &C::PaperSizeNum,
                       &C::EnumResolutionsNum, &C::ColorDevice, &C::EMFCompliant, &C::BinsNum,
                       &C::BinNamesNum, &C::NupNum, &C::DataTypeNum}) {
        copy_field(in, out, field);
    }
    for (auto field : {&C::FiledePendenciesList, &C::PaperNamesList, &C::PapersList, &C::PaperSizeList,
                       &C::EnumResolutionsList, &C::BinsList, &C::BinNamesList, &C::NupList,
                       &C::DataTypeList}) {
        copy_field(in, out, field);
    }
}

// For readers whose record is a bare 16-bit count, so data points straight at the number.
void copy_count(const void* data, std::int16_t& out) { std::memcpy(&out, data, sizeof out); }

}  // namespace

int get_devmode_setting(const SpecStore* store, DevmodeSetting* out) {
    return record_query<DevmodeSettingReader>(store, out);
}
int get_driver_setting(const SpecStore* store, DriverSetting* out) {
    return record_query<DriverSettingReader>(store, out);
}
int get_gui_setting(const SpecStore* store, GUISetting* out) { return record_query<GUISettingReader>(store, out); }
int get_device_capability(const SpecStore* store, DeviceCapability* out) {
    return record_query<DeviceCapabilityReader>(store, out, copy_capabilities);
}
int get_device_setting(const SpecStore* store, DeviceSetting* out) {
    return record_query<DeviceSettingReader>(store, out, copy_counts);
}
// Gives the count alone; the table itself comes from enum_paper_info, which is bounded by the real
// length of the list and not by this number.
int get_paper_setting(const SpecStore* store, std::int16_t* count) {
    return record_query<PaperSettingReader>(store, count, copy_count);
}
int get_color_setting(const SpecStore* store, std::int16_t* count) {
    return record_query<ColorSettingReader>(store, count, copy_count);
}
int get_gdi_default16(const SpecStore* store, GDIDefault16* out) {
    return record_query<GDIDefault16Reader>(store, out);
}
int get_gdi_default32(const SpecStore* store, GDIDefault32* out) {
    return record_query<GDIDefault32Reader>(store, out);
}

// The lambda returns a view and copies no items. The item type is deduced from the buffer, so a
// list of another item type does not compile.
int enum_paper_info(const SpecStore* store, std::int32_t count, PaperInfo* out) {
    return list_query<PaperSettingReader>(store, count, out, [](const auto& r) { return r.papers(); });
}
// This and the next three queries run the same reader and differ in the list they pick. As all
// four use NamedCode, a wrong pick would still compile.
int enum_src_paper_info(const SpecStore* store, std::int32_t count, NamedCode* out) {
    return list_query<DeviceSettingReader>(store, count, out, [](const auto& r) { return r.sources(); });
}
int enum_output_paper_info(const SpecStore* store, std::int32_t count, NamedCode* out) {
    return list_query<DeviceSettingReader>(store, count, out, [](const auto& r) { return r.output_papers(); });
}
int enum_media_kind_info(const SpecStore* store, std::int32_t count, NamedCode* out) {
    return list_query<DeviceSettingReader>(store, count, out, [](const auto& r) { return r.media_kinds(); });
}
int enum_quality_info(const SpecStore* store, std::int32_t count, NamedCode* out) {
    return list_query<DeviceSettingReader>(store, count, out, [](const auto& r) { return r.qualities(); });
}
int enum_color_param(const SpecStore* store, std::int32_t count, ColorParam* out) {
    return list_query<ColorSettingReader>(store, count, out, [](const auto& r) { return r.palette(); });
}
// From here on the lists come from DeviceCapabilityReader.
int enum_file_dependencies(const SpecStore* store, std::int32_t count, NameSlot* out) {
    return list_query<DeviceCapabilityReader>(store, count, out, [](const auto& r) { return r.dependent_files(); });
}
int enum_paper_names(const SpecStore* store, std::int32_t count, NameSlot* out) {
    return list_query<DeviceCapabilityReader>(store, count, out, [](const auto& r) { return r.paper_names(); });
}
// Fills plain 16-bit numbers, where enum_paper_info fills PaperInfo records from a different
// reader.
int enum_papers(const SpecStore* store, std::int32_t count, std::int16_t* out) {
    return list_query<DeviceCapabilityReader>(store, count, out, [](const auto& r) { return r.papers(); });
}
int enum_paper_size(const SpecStore* store, std::int32_t count, ShortPair* out) {
    return list_query<DeviceCapabilityReader>(store, count, out, [](const auto& r) { return r.paper_sizes(); });
}
int enum_resolutions(const SpecStore* store, std::int32_t count, ShortPair* out) {
    return list_query<DeviceCapabilityReader>(store, count, out, [](const auto& r) { return r.resolutions(); });
}
int enum_bins(const SpecStore* store, std::int32_t count, std::int16_t* out) {
    return list_query<DeviceCapabilityReader>(store, count, out, [](const auto& r) { return r.bins(); });
}
int enum_bin_names(const SpecStore* store, std::int32_t count, NameSlot* out) {
    return list_query<DeviceCapabilityReader>(store, count, out, [](const auto& r) { return r.bin_names(); });
}
int enum_nup(const SpecStore* store, std::int32_t count, std::int16_t* out) {
    return list_query<DeviceCapabilityReader>(store, count, out, [](const auto& r) { return r.nup(); });
}
int enum_data_type(const SpecStore* store, std::int32_t count, NameSlot* out) {
    return list_query<DeviceCapabilityReader>(store, count, out, [](const auto& r) { return r.data_types(); });
}

}  // namespace m3::spec
