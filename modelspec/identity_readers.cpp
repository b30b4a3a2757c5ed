// The driver's identity (DriverSetting) and the page and control switches (GUISetting).
#include <cstring>
#include <iterator>

#include "modelspec/field_table.h"
#include "modelspec/record_fields.h"
#include "modelspec/section_readers.h"

namespace m3::spec {
namespace {

using F = FieldForm;

// A capacity includes the ending zero, so a 64-byte text holds 63 characters. Each capacity also
// fixes the next offset: LogFileName at 386 plus 256 gives LogOut at 642. A new size has to move
// everything after it, together with the record.
constexpr FieldSpec kDriverFields[] = {
    {"PrinterKind", 0, F::Dec16},         {"VersionInfo", 2, F::Text, 64},  {"PrinterID", 66, F::Text, 64},
    {"ModelName", 130, F::Text, 64},      {"PortName", 194, F::Text, 64},   {"DeviceName", 258, F::Text, 64},
    {"DriverName", 322, F::Text, 64},     {"LogFileName", 386, F::Text, 256}, {"LogOut", 642, F::Dec16},
    {"DriverVersion", 644, F::Hex16},     {"MinCopies", 646, F::Dec16},     {"MaxCopies", 648, F::Dec16},
    {"DefaultDPI", 650, F::Dec16},        {"DefaultInchMM", 652, F::Dec16},
};
static_assert(std::size(kDriverFields) == 14 && fields_fit(kDriverFields, sizeof(DriverSetting)));

// Switches are stored as 16-bit numbers and not reduced to 0 or 1; only the low half is kept, so
// 65536 would be stored as 0.
constexpr FieldSpec kGuiFields[] = {
    {"ShowPropertySetup", 0, F::Dec16},         {"ShowPropertyLayout", 2, F::Dec16},
    {"ShowPropertyColor", 4, F::Dec16},         {"ShowPropertyUtility", 6, F::Dec16},
    {"ShowSetupSrcPaperSize", 8, F::Dec16},     {"ShowSetupOutputPaperSize", 10, F::Dec16},
    {"ShowSetupMediaKind", 12, F::Dec16},       {"ShowSetupQuality", 14, F::Dec16},
    {"ShowSetupOrientation", 16, F::Dec16},     {"ShowSetupCopies", 18, F::Dec16},
    {"ShowSetupCollate", 20, F::Dec16},         {"ShowSetupDescending", 22, F::Dec16},
    {"ShowSetupColor", 24, F::Dec16},           {"ShowSetupFrame", 26, F::Dec16},
    {"ShowLayoutAspectRatio", 28, F::Dec16},    {"ShowLayoutNup", 30, F::Dec16},
    {"ShowLayoutNupOrder", 32, F::Dec16},       {"ShowLayoutNupBorder", 34, F::Dec16},
    {"ShowColorVividTone", 36, F::Dec16},       {"ShowColorBrightness", 38, F::Dec16},
    {"ShowColorSaturation", 40, F::Dec16},      {"ShowColorContrast", 42, F::Dec16},
    {"ShowColorEdge", 44, F::Dec16},            {"ShowColorRGB", 46, F::Dec16},
    {"ShowColorEffect", 48, F::Dec16},          {"ShowColorWhite", 50, F::Dec16},
    {"ShowColorNoise", 52, F::Dec16},           {"ShowColorPreview", 54, F::Dec16},
    {"ShowUtilityStatus", 56, F::Dec16},        {"ShowUtilityMainte", 58, F::Dec16},
    {"ShowUtilityHomePage", 60, F::Dec16},
};
// The last switch is at 60, so the table needs 62 bytes of the record.
static_assert(std::size(kGuiFields) == 31 && fields_fit(kGuiFields, sizeof(GUISetting)));

}  // namespace

std::span<const FieldSpec> driver_setting_fields() { return kDriverFields; }
std::span<const FieldSpec> gui_setting_fields() { return kGuiFields; }

void DriverSettingReader::SetDefaults() {
    // Leaves the text fields empty, and PrinterKind and LogOut at 0, for a model that does not
    // name them.
    std::memset(&record_, 0, sizeof record_);
    // The key is read as hexadecimal: a value of 400 without "0x" is not taken and this default
    // stays.
    record_.DriverVersion = 0x0400;
    record_.MinCopies = 1;
    record_.MaxCopies = 99;
    record_.DefaultDPI = 300;
    record_.DefaultInchMM = 255;
}

host::Status DriverSettingReader::Read() {
    return read_with([this] {
        // Without this section nothing is written and the record keeps its values; the status
        // returned is the one read_with gives.
        if (const Section* s = section("DriverSetting")) {
            read_fields(*s, kDriverFields, std::as_writable_bytes(std::span(&record_, 1)));
        }
    });
}

// With every switch 0 every page and control is hidden: a model names what it shows.
void GUISettingReader::SetDefaults() { std::memset(&record_, 0, sizeof record_); }

host::Status GUISettingReader::Read() {
    return read_with([this] {
        // A model without this section leaves the record untouched, which after SetDefaults means
        // that the switches are all 0.
        if (const Section* s = section("GUISetting")) {
            read_fields(*s, kGuiFields, std::as_writable_bytes(std::span(&record_, 1)));
        }
    });
}

}  // namespace m3::spec
