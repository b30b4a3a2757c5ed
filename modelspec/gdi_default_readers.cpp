// The device descriptions offered to the graphics engine's callers outside the package.
#include <cstring>
#include <iterator>

#include "modelspec/field_table.h"
#include "modelspec/record_fields.h"
#include "modelspec/section_readers.h"

namespace m3::spec {
namespace {

using F = FieldForm;

// Starts at 4 and has no entry for Version or Technology, which SetDefaults sets. Bytes 96 to 103,
// between Caps1 and NumPalReg, have no key either. A Point16 entry fills four bytes: MLoWin puts
// its numbers at 48 and 50, and MLoVpt follows at 52.
constexpr FieldSpec kGdi16Fields[] = {
    {"HorzSize", 4, F::Dec16},    {"VertSize", 6, F::Dec16},    {"HorzRes", 8, F::Dec16},
    {"VertRes", 10, F::Dec16},    {"BitsPixel", 12, F::Dec16},  {"Planes", 14, F::Dec16},
    {"NumBrushes", 16, F::Dec16}, {"NumPens", 18, F::Dec16},    {"CapsFE", 20, F::Dec16},
    {"NumFonts", 22, F::Dec16},   {"NumColors", 24, F::Dec16},  {"DEVICEsize", 26, F::Dec16},
    {"Curves", 28, F::Dec16},     {"Lines", 30, F::Dec16},      {"Polygonals", 32, F::Dec16},
    {"Text", 34, F::Dec16},       {"Clip", 36, F::Hex16},       {"Raster", 38, F::Dec16},
    {"AspectX", 40, F::Dec16},    {"AspectY", 42, F::Dec16},    {"AspectXY", 44, F::Dec16},
    {"StyleLen", 46, F::Dec16},   {"MLoWin", 48, F::Point16},   {"MLoVpt", 52, F::Point16},
    {"MHiWin", 56, F::Point16},   {"MHiVpt", 60, F::Point16},   {"ELoWin", 64, F::Point16},
    {"ELoVpt", 68, F::Point16},   {"EHiWin", 72, F::Point16},   {"EHiVpt", 76, F::Point16},
    {"TwpWin", 80, F::Point16},   {"TwpVpt", 84, F::Point16},   {"LogPixelsX", 88, F::Dec16},
    {"LogPixelsY", 90, F::Dec16}, {"DCManage", 92, F::Dec16},   {"Caps1", 94, F::Hex16},
    {"NumPalReg", 104, F::Dec16}, {"PalReserved", 106, F::Dec16}, {"ColorRes", 108, F::Dec16},
};
// The count catches a lost row and fields_fit an entry past the end; neither notices a wrong
// offset inside the record, which would put a value into a neighbouring field.
static_assert(std::size(kGdi16Fields) == 39 && fields_fit(kGdi16Fields, sizeof(GDIDefault16)));

// Record order: the scalars up to NumPalReg, the seven chromaticities and the scalars
// up to cyHTPat, then the three after the halftone pattern references.
constexpr FieldSpec kGdi32Fields[] = {
    {"HorzSize", 8, F::Dec32},          {"VertSize", 12, F::Dec32},         {"HorzRes", 16, F::Dec32},
    {"VertRes", 20, F::Dec32},          {"BitsPixel", 24, F::Dec32},        {"Planes", 28, F::Dec32},
    {"NumColors", 32, F::Dec32},        {"Raster", 36, F::Dec32},           {"LogPixelsX", 40, F::Dec32},
    {"LogPixelsY", 44, F::Dec32},       {"TextCaps", 48, F::Hex32},         {"DACRed", 52, F::Dec32},
    {"DACGreen", 56, F::Dec32},         {"DACBlue", 60, F::Dec32},          {"AspectX", 64, F::Dec32},
    {"AspectY", 68, F::Dec32},          {"AspectXY", 72, F::Dec32},         {"xStyleStep", 76, F::Dec32},
    {"yStyleStep", 80, F::Dec32},       {"denStyleStep", 84, F::Dec32},     {"PhysOffset", 88, F::Point32},
    {"PhysSize", 96, F::Point32},       {"NumPalReg", 104, F::Dec32},       {"Red", 108, F::Triple32},
    {"Green", 120, F::Triple32},        {"Blue", 132, F::Triple32},         {"Cyan", 144, F::Triple32},
    {"Magenta", 156, F::Triple32},      {"Yellow", 168, F::Triple32},       {"AlignmentWhite", 180, F::Triple32},
    {"RedGamma", 192, F::Dec32},        {"GreenGamma", 196, F::Dec32},      {"BlueGamma", 200, F::Dec32},
    {"MagentaInCyan", 204, F::Dec32},   {"YellowInCyan", 208, F::Dec32},    {"CyanInMagenta", 212, F::Dec32},
    {"YellowInMagenta", 216, F::Dec32}, {"CyanInYellow", 220, F::Dec32},    {"MagentaInYellow", 224, F::Dec32},
    {"DevicePelsDPI", 228, F::Dec32},   {"PrimaryOrder", 232, F::Dec32},    {"HTPatternSize", 236, F::Dec32},
    {"HTOutputFormat", 240, F::Dec32},  {"HTFlags", 244, F::Dec32},         {"VRefresh", 248, F::Dec32},
    {"BltAlignment", 252, F::Dec32},    {"PanningHorzRes", 256, F::Dec32},  {"PanningVertRes", 260, F::Dec32},
    {"xPanningAlign", 264, F::Dec32},   {"yPanningAlign", 268, F::Dec32},   {"cxHTPat", 272, F::Dec32},
    {"cyHTPat", 276, F::Dec32},         {"ShadeBlend", 292, F::Dec32},      {"PhysicalPixelChar", 296, F::Dec32},
    {"PhysicalPixelGamma", 300, F::Dec32},
};
// The wide forms account for the uneven steps: PhysOffset takes 88 to 95, Red takes 108 to 119. No
// entry covers 280 to 291, between cyHTPat and ShadeBlend, so no key changes those bytes.
static_assert(std::size(kGdi32Fields) == 55 && fields_fit(kGdi32Fields, sizeof(GDIDefault32)));

}  // namespace

// Callers get the same table that Read uses, so a changed row shows up in both. The table has
// static storage, so the span stays usable.
std::span<const FieldSpec> gdi_default16_fields() { return kGdi16Fields; }
std::span<const FieldSpec> gdi_default32_fields() { return kGdi32Fields; }

// Version and technology are fixed; no key changes them.
void GDIDefault16Reader::SetDefaults() {
    // Clears first, as the two assignments would otherwise be lost; the keyed fields therefore
    // start at 0.
    std::memset(&record_, 0, sizeof record_);
    record_.Version = kGDIDefault16Version;
    record_.Technology = kTechnologyRasterPrinter;
}

// The body passed to read_with does not clear the record, so values already in it stay wherever no
// key is found.
host::Status GDIDefault16Reader::Read() {
    return read_with([this] {
        if (const Section* s = section("GDIDefault16")) {
            // The byte span is as long as the record, which gives read_fields its bound for each
            // entry.
            read_fields(*s, kGdi16Fields, std::as_writable_bytes(std::span(&record_, 1)));
        }
    });
}

void GDIDefault32Reader::SetDefaults() {
    // TextCaps has a hexadecimal form, so a value without "0x" leaves it at the 0 set here.
    std::memset(&record_, 0, sizeof record_);
    record_.Version = kGDIDefault32Version;
    record_.Technology = kTechnologyRasterPrinter;
}

// Differs from the 16-bit reader in section, table and record. The three have to match, as the
// table's offsets are checked at compile time against GDIDefault32 alone.
host::Status GDIDefault32Reader::Read() {
    return read_with([this] {
        if (const Section* s = section("GDIDefault32")) {
            read_fields(*s, kGdi32Fields, std::as_writable_bytes(std::span(&record_, 1)));
        }
    });
}

}  // namespace m3::spec
