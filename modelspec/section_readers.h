/*
 * Turns sections of the parsed store into typed records and the lists that go with them. Making a
 * reader writes the built-in defaults at once, so its record is usable even before or without a
 * successful Read. Read then overlays what the store holds, and the caller takes the result
 * through Data, record or the list accessors. Those hand out pointers, references and views into
 * the reader itself, so the reader has to outlive their use. The queries in spec_queries.cpp
 * follow this order: make a reader, call Read, copy out, destroy it.
 */
#pragma once
// One reader per record of the model file.
//
//   reader                   record            section
//   DevmodeSettingReader     DevmodeSetting    DefaultDevmode, DefaultPrivateDevmode
//   DriverSettingReader      DriverSetting     DriverSetting
//   GUISettingReader         GUISetting        GUISetting
//   DeviceCapabilityReader   DeviceCapability  DeviceCapabilities (and nine lists)
//   PaperSettingReader       PaperInfoNum      PaperInfo (and the paper table)
//   DeviceSettingReader      DeviceSetting     DeviceInfo (and four named-code lists)
//   ColorSettingReader       ColorParamNum     ColorAdjust (and the palette)
//   GDIDefault16Reader       GDIDefault16      GDIDefault16
//   GDIDefault32Reader       GDIDefault32      GDIDefault32
#include <cstdint>
#include <span>
#include <vector>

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
#include "modelspec/section_reader.h"

namespace m3::spec {

// A reader whose result is one record of type Record.
template <typename Record>
class RecordReader : public SectionReader {
public:
    using SectionReader::SectionReader;
    // The address comes without its type, so the caller must copy it as exactly the Record of this
    // reader. It stays valid as long as the reader lives.
    const void* Data() const override { return &record_; }
    const Record& record() const { return record_; }

protected:
    // Value-initialised before the derived constructor's body runs, so SetDefaults starts from a
    // record with no indeterminate fields.
    Record record_{};
};

class DevmodeSettingReader final : public RecordReader<DevmodeSetting> {
public:
    // The defaults are applied here and not in the base, because SetDefaults is still pure while
    // SectionReader is being constructed. The qualified name makes it plain that this class's own
    // version runs.
    explicit DevmodeSettingReader(const SpecStore* store) : RecordReader(store) { DevmodeSettingReader::SetDefaults(); }
    host::Status Read() override;
    void SetDefaults() override;
};

class DriverSettingReader final : public RecordReader<DriverSetting> {
public:
    explicit DriverSettingReader(const SpecStore* store) : RecordReader(store) { DriverSettingReader::SetDefaults(); }
    host::Status Read() override;
    void SetDefaults() override;
};

class GUISettingReader final : public RecordReader<GUISetting> {
public:
    explicit GUISettingReader(const SpecStore* store) : RecordReader(store) { GUISettingReader::SetDefaults(); }
    host::Status Read() override;
    void SetDefaults() override;
};

// The 16 and 32 readers are separate because their record types differ; a query must pair a reader
// with its own record type, since the copy goes through an untyped pointer.
class GDIDefault16Reader final : public RecordReader<GDIDefault16> {
public:
    explicit GDIDefault16Reader(const SpecStore* store) : RecordReader(store) { GDIDefault16Reader::SetDefaults(); }
    host::Status Read() override;
    void SetDefaults() override;
};

class GDIDefault32Reader final : public RecordReader<GDIDefault32> {
public:
    explicit GDIDefault32Reader(const SpecStore* store) : RecordReader(store) { GDIDefault32Reader::SetDefaults(); }
    host::Status Read() override;
    void SetDefaults() override;
};

// The record carries a count and a reference field for each of the nine lists, while the items
// themselves live in the vectors below. The references are set to 0 by copy_capabilities before a
// record goes to a caller.
class DeviceCapabilityReader final : public RecordReader<DeviceCapability> {
public:
    explicit DeviceCapabilityReader(const SpecStore* store) : RecordReader(store) { DeviceCapabilityReader::SetDefaults(); }
    host::Status Read() override;
    void SetDefaults() override;

    // These views point into the vectors of this reader. Anything that refills or resizes a vector
    // may leave an earlier view dangling, so take them after Read and drop them before the reader
    // goes.
    std::span<const NameSlot> dependent_files() const { return dependent_files_; }
    std::span<const NameSlot> paper_names() const { return paper_names_; }
    // These are bare 16-bit numbers, unlike papers() of PaperSettingReader, which gives whole
    // PaperInfo items.
    std::span<const std::int16_t> papers() const { return papers_; }
    std::span<const ShortPair> paper_sizes() const { return paper_sizes_; }
    std::span<const ShortPair> resolutions() const { return resolutions_; }
    std::span<const std::int16_t> bins() const { return bins_; }
    std::span<const NameSlot> bin_names() const { return bin_names_; }
    std::span<const std::int16_t> nup() const { return nup_; }
    std::span<const NameSlot> data_types() const { return data_types_; }

private:
    std::vector<NameSlot> dependent_files_;
    std::vector<NameSlot> paper_names_;
    std::vector<std::int16_t> papers_;
    std::vector<ShortPair> paper_sizes_;
    std::vector<ShortPair> resolutions_;
    std::vector<std::int16_t> bins_;
    std::vector<NameSlot> bin_names_;
    std::vector<std::int16_t> nup_;
    std::vector<NameSlot> data_types_;
};

// The record is a bare 16-bit count, so Data points at two bytes and not at a structure. The paper
// table is kept beside it and reached through papers().
class PaperSettingReader final : public RecordReader<std::int16_t> {
public:
    explicit PaperSettingReader(const SpecStore* store) : RecordReader(store) { PaperSettingReader::SetDefaults(); }
    host::Status Read() override;
    void SetDefaults() override;
    std::span<const PaperInfo> papers() const { return papers_; }

private:
    std::vector<PaperInfo> papers_;
};

// Holds the DeviceSetting record together with four lists that share the NamedCode item type. As
// the types are alike, the compiler will not notice if one list is returned in place of another.
class DeviceSettingReader final : public RecordReader<DeviceSetting> {
public:
    explicit DeviceSettingReader(const SpecStore* store) : RecordReader(store) { DeviceSettingReader::SetDefaults(); }
    host::Status Read() override;
    void SetDefaults() override;

    std::span<const NamedCode> sources() const { return sources_; }
    std::span<const NamedCode> output_papers() const { return output_papers_; }
    std::span<const NamedCode> media_kinds() const { return media_kinds_; }
    std::span<const NamedCode> qualities() const { return qualities_; }

private:
    std::vector<NamedCode> sources_;
    std::vector<NamedCode> output_papers_;
    std::vector<NamedCode> media_kinds_;
    std::vector<NamedCode> qualities_;
};

// Built like PaperSettingReader: the record is the 16-bit count and the palette is a list of its
// own.
class ColorSettingReader final : public RecordReader<std::int16_t> {
public:
    explicit ColorSettingReader(const SpecStore* store) : RecordReader(store) { ColorSettingReader::SetDefaults(); }
    host::Status Read() override;
    void SetDefaults() override;
    std::span<const ColorParam> palette() const { return palette_; }

private:
    std::vector<ColorParam> palette_;
};

}  // namespace m3::spec
