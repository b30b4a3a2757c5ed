/*
 * Fills one DevmodeSetting record from two sections of a model: a public part in the first 40
 * bytes and a private part after it. SetDefaults clears the record and sets starting values; Read
 * writes only the fields whose keys are present, so the defaults have to be in place before it.
 * Both tables address the same record by byte offset, and they are also handed out to callers that
 * want to walk the fields themselves.
 */
#include <iterator>
#include <cstring>

#include "modelspec/field_table.h"
#include "modelspec/record_fields.h"
#include "modelspec/section_readers.h"

namespace m3::spec {
namespace {

using F = FieldForm;

// Each block is looked up only in its own section, in record order.
constexpr FieldSpec kPublicFields[] = {
    {"Fields", 0, F::Hex32},        {"Orientation", 4, F::Dec16},  {"PaperSize", 6, F::Dec16},
    {"PaperLength", 8, F::Dec16},   {"PaperWidth", 10, F::Dec16},  {"Scale", 12, F::Dec16},
    {"Copies", 14, F::Dec16},       {"DefaultSource", 16, F::Dec16}, {"PrintQuality", 18, F::Dec16},
    {"Color", 20, F::Dec16},        {"Duplex", 22, F::Dec16},      {"YResolution", 24, F::Dec16},
    {"TTOption", 26, F::Dec16},     {"Collate", 28, F::Dec16},     {"LogPixels", 30, F::Dec16},
    {"ICMMethod", 32, F::Dec16},    {"ICMIntent", 34, F::Dec16},   {"MediaType", 36, F::Dec16},
    {"DitherType", 38, F::Dec16},
};

// Offsets count from the start of the whole record, not of its private part, so the first entry is
// at 40, where the public table ends (DitherType at 38 plus 2 bytes).
constexpr FieldSpec kPrivateFields[] = {
    {"PrivDATA", 40, F::Hex32},          {"DevmodeVersion", 44, F::Hex32},   {"Flags", 48, F::Hex32},
    {"FieldsBase", 52, F::Hex32},        {"FieldsExtra1", 56, F::Hex32},     {"FieldsExtra2", 60, F::Hex32},
    {"FieldsExtra3", 64, F::Hex32},      {"JobSignature", 68, F::Dec32},     {"Metric", 72, F::Dec16},
    {"PrintKind", 74, F::Dec16},         {"TotalPages", 76, F::Dec16},       {"UseEMF", 78, F::Hex16},
    {"PageCache", 80, F::Dec16},         {"Compress", 82, F::Hex16},         {"OutputPaperSize", 84, F::Dec16},
    {"OutputPaperWidth", 86, F::Dec16},  {"OutputPaperLength", 88, F::Dec16}, {"RotateOrient", 90, F::Dec16},
    {"PaperOutput", 92, F::Dec16},       {"LayoutPrint", 94, F::Dec16},      {"NupSetting", 96, F::Dec16},
    {"NupOrder", 98, F::Dec16},          {"NupBorder", 100, F::Dec16},       {"NupBorderWidth", 102, F::Dec16},
    {"ScaleTo", 104, F::Dec16},          {"Align", 106, F::Dec16},           {"AspectRatio", 108, F::Dec16},
    {"Frame", 110, F::Dec16},            {"Resolution", 112, F::Dec16},      {"PageOrder", 114, F::Dec16},
    {"MirrorPrint", 116, F::Dec16},      {"MultiPrint", 118, F::Dec16},      {"Preview", 120, F::Dec16},
    {"PreviewPage", 122, F::Dec16},      {"IP_VividTone", 124, F::Dec16},    {"IP_EffectType", 126, F::Dec16},
    {"IP_Brightness", 128, F::Dec16},    {"IP_Saturation", 130, F::Dec16},   {"IP_Contrast", 132, F::Dec16},
    {"IP_Red", 134, F::Dec16},           {"IP_Green", 136, F::Dec16},        {"IP_Blue", 138, F::Dec16},
    {"IP_White", 140, F::Dec16},         {"IP_Edge", 142, F::Dec16},         {"IP_Noise", 144, F::Dec16},
    {"IP_RedEye", 146, F::Dec16},        {"CA_Brightness", 148, F::Dec16},   {"CA_Saturation", 150, F::Dec16},
    {"CA_Red", 152, F::Dec16},           {"CA_Green", 154, F::Dec16},        {"CA_Blue", 156, F::Dec16},
    {"CA_NaturalRevise", 158, F::Dec16}, {"CA_Sharpness", 160, F::Dec16},    {"CA_Mirror", 162, F::Dec16},
    {"CA_Gamma", 164, F::Dec16},         {"CA_ColorPlane", 166, F::Dec16},
};
// The counts turn a lost row into a compile error; a key added on purpose needs its count raised
// here too.
static_assert(std::size(kPublicFields) == 19 && std::size(kPrivateFields) == 56);
// The limit is 40 rather than the record size, so a public entry cannot reach into the private
// part.
static_assert(fields_fit(kPublicFields, 40));
// Only the upper end is checked: overlapping entries would still compile. The last entry,
// CA_ColorPlane at 166, ends at byte 168.
static_assert(fields_fit(kPrivateFields, sizeof(DevmodeSetting)));

}  // namespace

std::span<const FieldSpec> devmode_public_fields() { return kPublicFields; }
std::span<const FieldSpec> devmode_private_fields() { return kPrivateFields; }

void DevmodeSettingReader::SetDefaults() {
    // Has to come first, as it would wipe the values below; fields not assigned here, Collate for
    // example, start at 0.
    std::memset(&record_, 0, sizeof record_);
    DefaultDevmode& pub = record_.Public;
    pub.Orientation = 1;
    pub.Scale = 100;
    pub.Copies = 1;
    pub.DefaultSource = 7;  // automatic selection
    // PrintQuality, YResolution and LogPixels are separate keys; a model that sets one leaves the
    // others at 300.
    pub.PrintQuality = 300;
    pub.Color = 2;
    pub.Duplex = 1;
    pub.YResolution = 300;
    pub.TTOption = 1;
    pub.LogPixels = 300;
    pub.ICMMethod = 1;
    pub.ICMIntent = 2;
    pub.MediaType = 1;
    pub.DitherType = 1;
    DefaultPrivateDevmode& priv = record_.Private;
    priv.PrivDATA = kPrivDataTag;
    priv.PrintKind = 1;
    priv.Compress = 1;
    priv.OutputPaperSize = 258;
    priv.ScaleTo = 100;
    priv.Align = 4;
    // These two defaults look exchanged, but the settings pages and the job records
    // were built against them; they stay.
    priv.Resolution = 0;
    priv.PageOrder = 300;
    priv.IP_VividTone = 1;
    priv.CA_ColorPlane = 1;
}

host::Status DevmodeSettingReader::Read() {
    return read_with([this] {
        // A view of the record itself, not a copy. It spans both parts because the private offsets
        // need the full range.
        const auto bytes = std::as_writable_bytes(std::span(&record_, 1));
        // A missing section is not an error here; its fields keep the values they had.
        if (const Section* s = section("DefaultDevmode")) {
            read_fields(*s, kPublicFields, bytes);
        }
        if (const Section* s = section("DefaultPrivateDevmode")) {
            read_fields(*s, kPrivateFields, bytes);
        }
    });
}

}  // namespace m3::spec
