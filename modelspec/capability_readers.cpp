// The capability tables: papers, the four named-code lists, the palette and the
// device capabilities with their nine lists.
#include <cstring>

#include "modelspec/list_items.h"
#include "modelspec/section_readers.h"
#include "modelspec/value_forms.h"

namespace m3::spec {
namespace {

// A 16-bit decimal key, or `fallback` when the section lacks it.
std::int16_t short_key(const Section& section, std::string_view key, std::int16_t fallback) {
    const auto value = section.find(key);
    // The fallback stands in for a missing key, not for a zero value: Copies=0 in the section
    // replaces the default of 999.
    return value ? low16(to_decimal(*value)) : fallback;
}

}  // namespace

// The record of this reader is just the count, so it is reset together with the list it describes.
void PaperSettingReader::SetDefaults() {
    record_ = 0;
    papers_.clear();
}

// The work is passed to read_with as a callback, and its status becomes the result. Without a
// PaperInfo section the callback changes neither the count nor the list.
host::Status PaperSettingReader::Read() {
    return read_with([this] {
        if (const Section* s = section("PaperInfo")) {
            // The count has to be read first because the next call takes it as an argument. A
            // section without PaperInfoNum leaves the count at its earlier value, which is 0 after
            // SetDefaults.
            record_ = short_key(*s, "PaperInfoNum", record_);
            papers_ = read_paper_infos(*s, "PaperInfo", record_);
        }
    });
}

void ColorSettingReader::SetDefaults() {
    record_ = 0;
    palette_.clear();
}

// Works like the paper reader, but the section name and the key prefix differ here: entries named
// ColorParam are looked up inside ColorAdjust.
host::Status ColorSettingReader::Read() {
    return read_with([this] {
        if (const Section* s = section("ColorAdjust")) {
            record_ = short_key(*s, "ColorParamNum", record_);
            palette_ = read_color_params(*s, "ColorParam", record_);
        }
    });
}

void DeviceSettingReader::SetDefaults() {
    // Clearing by bytes requires record_ to stay plain data; a member with a constructor, such as
    // a string, would be corrupted. The lists live outside the record and are cleared one by one.
    std::memset(&record_, 0, sizeof record_);
    sources_.clear();
    output_papers_.clear();
    media_kinds_.clear();
    qualities_.clear();
}

host::Status DeviceSettingReader::Read() {
    return read_with([this] {
        const Section* s = section("DeviceInfo");
        // A missing section ends the callback early, leaving the record and the four lists
        // untouched.
        if (s == nullptr) {
            return;
        }
        // The fallback is a literal 0, not the current field as in the other readers, so a missing
        // count key resets the count even if the record held another value. The same holds for the
        // three counts below.
        record_.SrcPaperInfoNum = short_key(*s, "SrcPaperInfoNum", 0);
        sources_ = read_named_codes(*s, "SrcPaperInfo", record_.SrcPaperInfoNum);
        record_.OutputPaperInfoNum = short_key(*s, "OutputPaperInfoNum", 0);
        output_papers_ = read_named_codes(*s, "OutputPaperInfo", record_.OutputPaperInfoNum);
        record_.MediaKindInfoNum = short_key(*s, "MediaKindInfoNum", 0);
        media_kinds_ = read_named_codes(*s, "MediaKindInfo", record_.MediaKindInfoNum);
        record_.QualityInfoNum = short_key(*s, "QualityInfoNum", 0);
        qualities_ = read_named_codes(*s, "QualityInfo", record_.QualityInfoNum);
    });
}

// The zero fill must come first, since it would wipe the non-zero defaults set after it. Fields
// not assigned here, such as Collate and the list counts, start at 0.
void DeviceCapabilityReader::SetDefaults() {
    std::memset(&record_, 0, sizeof record_);
    record_.Copies = 999;
    record_.Duplex = 1;
    record_.TrueType = 1;
    record_.Orientation = 90;
    record_.ColorDevice = 1;
    record_.EMFCompliant = 1;
    dependent_files_.clear();
    paper_names_.clear();
    papers_.clear();
    paper_sizes_.clear();
    resolutions_.clear();
    bins_.clear();
    bin_names_.clear();
    nup_.clear();
    data_types_.clear();
}

host::Status DeviceCapabilityReader::Read() {
    return read_with([this] {
        const Section* s = section("DeviceCapabilities");
        if (s == nullptr) {
            return;
        }
        // An alias, not a copy: each assignment below changes the member at once. Passing a field
        // as its own fallback therefore keeps its present value when the key is absent, for
        // example Orientation at 90 after SetDefaults.
        DeviceCapability& r = record_;
        r.FiledePendenciesNum = short_key(*s, "FiledePendenciesNum", r.FiledePendenciesNum);
        // Each list is read straight after its count, which sets how many entries are requested.
        // Moving a list above its count would make it use the value from before this read.
        dependent_files_ = read_name_slots(*s, "FiledePendencies", r.FiledePendenciesNum);
        r.Copies = short_key(*s, "Copies", r.Copies);
        r.Duplex = short_key(*s, "Duplex", r.Duplex);
        r.TrueType = short_key(*s, "TrueType", r.TrueType);
        r.Orientation = short_key(*s, "Orientation", r.Orientation);
        // Names, paper codes and sizes are requested with three separate counts, so a change to
        // one does not resize the others.
        r.PaperNamesNum = short_key(*s, "PaperNamesNum", r.PaperNamesNum);
        paper_names_ = read_name_slots(*s, "PaperNames", r.PaperNamesNum);
        r.PapersNum = short_key(*s, "PapersNum", r.PapersNum);
        papers_ = read_shorts(*s, "Papers", r.PapersNum);
        r.PaperSizeNum = short_key(*s, "PaperSizeNum", r.PaperSizeNum);
        paper_sizes_ = read_short_pairs(*s, "PaperSize", r.PaperSizeNum);
        r.EnumResolutionsNum = short_key(*s, "EnumResolutionsNum", r.EnumResolutionsNum);
        resolutions_ = read_short_pairs(*s, "EnumResolutions", r.EnumResolutionsNum);
        r.Collate = short_key(*s, "Collate", r.Collate);
        r.ColorDevice = short_key(*s, "ColorDevice", r.ColorDevice);
        r.EMFCompliant = short_key(*s, "EMFCompliant", r.EMFCompliant);
        // Bins and their names likewise have a count each, and a new list needs its own count
        // field, a read here and a clear in SetDefaults.
        r.BinsNum = short_key(*s, "BinsNum", r.BinsNum);
        bins_ = read_shorts(*s, "Bins", r.BinsNum);
        r.BinNamesNum = short_key(*s, "BinNamesNum", r.BinNamesNum);
        bin_names_ = read_name_slots(*s, "BinNames", r.BinNamesNum);
        r.NupNum = short_key(*s, "NupNum", r.NupNum);
        nup_ = read_shorts(*s, "Nup", r.NupNum);
        r.DataTypeNum = short_key(*s, "DataTypeNum", r.DataTypeNum);
        data_types_ = read_name_slots(*s, "DataType", r.DataTypeNum);
    });
}

}  // namespace m3::spec
