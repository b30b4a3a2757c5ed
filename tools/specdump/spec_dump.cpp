/*
 * Asks a loaded library for its records and lists by export name and prints the answers as text.
 * Dumper makes each call, prints a heading with the result and counts failures; the dump_
 * functions lay out one group of exports each. The usual path is a record that holds counts, then
 * one list export for each count. dump_library asks for the driver setting first, because its
 * resolution is what turns dots into millimetres in the paper section.
 */
#include "spec_dump.h"

#include <cstdio>
#include <cstring>
#include <iomanip>
#include <string>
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
#include "host/codepage.h"
#include "modelspec/record_fields.h"

namespace m3::specdump {
namespace {

using spec::FieldForm;
using spec::FieldSpec;

// Texts of the model file are in the ANSI code page; the terminal wants UTF-8.
std::string text(std::string_view ansi) { return host::utf16_to_utf8(host::ansi_to_utf16(ansi)); }
std::string quoted(std::string_view ansi) { return "\"" + text(ansi) + "\""; }

// Arguments reach snprintf as long long, so the pattern needs an ll conversion for each number;
// values the pattern does not use are ignored. Text beyond 63 characters is cut.
std::string format(const char* pattern, long long a, long long b = 0, long long c = 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
    return buffer;
}

template <typename T>
T at(const std::uint8_t* record, std::size_t offset) {
    T v;
    // Copied rather than read through a cast pointer, so the offset need not be aligned for T.
    std::memcpy(&v, record + offset, sizeof v);
    return v;
}

// Reads one field straight from the record's bytes, with the offset and form given by the table.
// The 16-bit forms of a point step 2 bytes to the next number, the 32-bit forms 4.
std::string field_value(const FieldSpec& f, const std::uint8_t* record) {
    switch (f.form) {
        case FieldForm::Dec16: return std::to_string(at<std::int16_t>(record, f.offset));
        case FieldForm::Dec32: return std::to_string(at<std::int32_t>(record, f.offset));
        case FieldForm::Hex16: return format("0x%04llX", at<std::uint16_t>(record, f.offset));
        case FieldForm::Hex32: return format("0x%08llX", at<std::uint32_t>(record, f.offset));
        case FieldForm::Text: {
            const char* s = reinterpret_cast<const char*>(record + f.offset);
            // Bounded by the field's capacity, so a name that fills its field without a closing
            // zero does not run into the next one.
            return quoted(std::string_view(s, strnlen(s, f.capacity)));
        }
        case FieldForm::Point16:
            return format("%lld, %lld", at<std::int16_t>(record, f.offset), at<std::int16_t>(record, f.offset + 2));
        case FieldForm::Point32:
            return format("%lld, %lld", at<std::int32_t>(record, f.offset), at<std::int32_t>(record, f.offset + 4));
        case FieldForm::Triple32:
            return format("%lld, %lld, %lld", at<std::int32_t>(record, f.offset),
                          at<std::int32_t>(record, f.offset + 4), at<std::int32_t>(record, f.offset + 8));
    }
    return {};
}

// Holds the library, the output stream and the failure count for one dump. It does not own the
// module, which must stay loaded while the dump runs.
class Dumper {
public:
    Dumper(host::ModuleHandle library, std::ostream& out) : library_(library), out_(out) {}

    int failures() const { return failures_; }

    // Calls a record export into `record`; prints the heading with the result.
    template <typename Record>
    bool record(const char* export_name, Record& record) {
        // Cleared first, so that a field the library leaves alone prints as zero. Record must
        // therefore be a plain type that can be filled bytewise.
        std::memset(&record, 0, sizeof record);
        auto fn = host::find_export_as<int (*)(Record*)>(library_, export_name);
        const int result = fn != nullptr ? fn(&record) : -1;
        out_ << "\n" << export_name << ": " << describe(fn != nullptr, result) << "\n";
        // True means the export exists, not that it succeeded: a library without a model file
        // answers -1 but still fills in defaults, and those are worth printing.
        return fn != nullptr;
    }

    // Calls a list export for `count` items.
    template <typename Item>
    std::vector<Item> list(const char* export_name, int count) {
        // A count of zero or less gives an empty vector.
        std::vector<Item> items(static_cast<std::size_t>(count > 0 ? count : 0));
        auto fn = host::find_export_as<int (*)(std::int32_t, Item*)>(library_, export_name);
        const int result = fn != nullptr ? fn(count, items.data()) : -1;
        out_ << "\n" << export_name << " (" << count << " items): " << describe(fn != nullptr, result) << "\n";
        // Unlike record(), a list whose query failed is dropped, so the callers' loops print
        // nothing after the heading.
        if (fn == nullptr || result != 0) {
            items.clear();
        }
        return items;
    }

    // The table must belong to the record's type: the pointer is untyped, and offsets from the
    // wrong table would read other bytes.
    void fields(std::span<const FieldSpec> table, const void* record) {
        for (const FieldSpec& f : table) {
            out_ << "  " << std::left << std::setw(25) << f.key << " " << field_value(f, static_cast<const std::uint8_t*>(record))
                 << "\n";
        }
    }

    std::ostream& out() { return out_; }

private:
    // Also does the counting, so it is to be called exactly once for each query. A missing export
    // and a non-zero result both add one; a result of -1 reads "-1 (failed)".
    std::string describe(bool found, int result) {
        if (!found) {
            ++failures_;
            return "not exported";
        }
        if (result != 0) {
            ++failures_;
        }
        return result == 0 ? "0 (ok)" : std::to_string(result) + " (failed)";
    }

    host::ModuleHandle library_;
    std::ostream& out_;
    int failures_ = 0;
};

// Dots at the model's resolution, with millimetres.
struct Dots {
    int dpi;
    // One inch is 25.4 mm: 1200 dots at 300 dpi print as "1200 (101.6 mm)". dpi must not be zero,
    // which dump_library sees to.
    std::string operator()(std::int32_t v) const {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%d (%.1f mm)", v, v * 25.4 / dpi);
        return buffer;
    }
    std::string operator()(const PaperPoint& p) const { return (*this)(p.x) + " x " + (*this)(p.y); }
};

void dump_papers(Dumper& d, const Dots& dots) {
    // This export's whole record is one 16-bit count, so a plain integer stands in for a
    // structure.
    std::int16_t count = 0;
    if (!d.record("GetPaperSetting", count)) {
        return;
    }
    d.out() << "  PaperInfoNum " << count << "\n";
    const auto papers = d.list<PaperInfo>("EnumPaperInfo", count);
    // In the order of the pairs in Bordered and Borderless; the index k below ties name and value
    // together.
    static const char* const kPairNames[5] = {"sheet", "physical page", "image on sheet", "printable image",
                                              "image on page"};
    for (std::size_t i = 0; i < papers.size(); ++i) {
        const PaperInfo& p = papers[i];
        d.out() << format("  %02lld ", static_cast<long long>(i + 1)) << quoted(name_of(p.Name)) << "  code "
                << p.Code << "\n";
        d.out() << "     width x length  " << dots(p.Width) << " x " << dots(p.Length) << "\n";
        d.out() << "     margins         top " << dots(p.MarginTop) << ", bottom " << dots(p.MarginBottom) << "\n";
        for (const auto& [group, pairs] : {std::pair{"bordered", p.Bordered}, std::pair{"borderless", p.Borderless}}) {
            d.out() << "     " << group << "\n";
            for (int k = 0; k < 5; ++k) {
                d.out() << "       pair " << k << " " << std::left << std::setw(16) << kPairNames[k]
                        << dots(pairs[k]) << "\n";
            }
        }
    }
}

void dump_named(Dumper& d, const char* export_name, int count) {
    for (const NamedCode& item : d.list<NamedCode>(export_name, count)) {
        // Alignment is set again here because fields() and dump_papers leave the stream
        // left-aligned.
        d.out() << "  " << std::right << std::setw(6) << item.Code << "  " << quoted(name_of(item.Name)) << "\n";
    }
}

void dump_palette(Dumper& d) {
    std::int16_t count = 0;
    if (!d.record("GetColorSetting", count)) {
        return;
    }
    d.out() << "  ColorParamNum " << count << "\n";
    const auto palette = d.list<ColorParam>("EnumColorParam", count);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // The cast matters for negative offsets: a byte of 0xFB prints as -5, not 251. Two format
        // calls are needed because one takes at most three numbers.
        const ColorParam& c = palette[i];
        // The offsets are signed bytes.
        d.out() << format("  %02lld  red %4lld", static_cast<long long>(i + 1), static_cast<std::int8_t>(c.Red))
                << format("  green %4lld  blue %4lld", static_cast<std::int8_t>(c.Green), static_cast<std::int8_t>(c.Blue))
                << ((i % 9 == 8) ? "   (end of row)" : "") << "\n";
    }
}

void dump_names(Dumper& d, const char* export_name, int count) {
    int i = 0;
    for (const NameSlot& slot : d.list<NameSlot>(export_name, count)) {
        d.out() << format("  %02lld ", ++i) << quoted(name_of(slot)) << "\n";
    }
}

void dump_shorts(Dumper& d, const char* export_name, int count) {
    int i = 0;
    for (std::int16_t v : d.list<std::int16_t>(export_name, count)) {
        d.out() << format("  %02lld %lld", ++i, v) << "\n";
    }
}

void dump_pairs(Dumper& d, const char* export_name, int count, const char* unit) {
    int i = 0;
    for (const ShortPair& p : d.list<ShortPair>(export_name, count)) {
        d.out() << format("  %02lld %lld x %lld ", ++i, p.first, p.second) << unit << "\n";
    }
}

// One record carries the counts for all the lists below; if its export is missing there are no
// counts to ask with, and the lists are skipped without being counted as failures.
void dump_capabilities(Dumper& d) {
    DeviceCapability c;
    if (!d.record("GetDeviceCapability", c)) {
        return;
    }
    d.out() << "  Copies " << c.Copies << ", Duplex " << c.Duplex << ", TrueType " << c.TrueType << ", Orientation "
            << c.Orientation << ", Collate " << c.Collate << ", ColorDevice " << c.ColorDevice << ", EMFCompliant "
            << c.EMFCompliant << "\n";
    dump_names(d, "EnumFiledePendencies", c.FiledePendenciesNum);
    dump_names(d, "EnumPaperNames", c.PaperNamesNum);
    dump_shorts(d, "EnumPapers", c.PapersNum);
    // Paper sizes answer the system's query in tenths of a millimetre.
    int i = 0;
    for (const ShortPair& p : d.list<ShortPair>("EnumPaperSize", c.PaperSizeNum)) {
        char buffer[96];
        // A size of 1000 x 1480 prints as 100.0 x 148.0 mm.
        std::snprintf(buffer, sizeof buffer, "  %02d %d x %d (%.1f x %.1f mm)", ++i, p.first, p.second,
                      p.first / 10.0, p.second / 10.0);
        d.out() << buffer << "\n";
    }
    dump_pairs(d, "EnumResolutions", c.EnumResolutionsNum, "dpi");
    dump_shorts(d, "EnumBins", c.BinsNum);
    dump_names(d, "EnumBinNames", c.BinNamesNum);
    dump_shorts(d, "EnumNup", c.NupNum);
    dump_names(d, "EnumDataType", c.DataTypeNum);
}

}  // namespace

// Each section stands alone: a missing export skips that section's details and the dump goes on
// with the next.
int dump_library(host::ModuleHandle library, std::ostream& out) {
    Dumper d(library, out);

    DriverSetting driver;
    // Stays in force when GetDriverSetting is missing or gives no usable resolution.
    int dpi = 300;
    if (d.record("GetDriverSetting", driver)) {
        d.fields(spec::driver_setting_fields(), &driver);
        // Only a positive value is taken, since Dots divides by it.
        if (driver.DefaultDPI > 0) {
            dpi = driver.DefaultDPI;
        } else {
            out << "  (DefaultDPI is not positive: millimetres below assume 300 dpi)\n";
        }
    }
    const Dots dots{dpi};

    GUISetting gui;
    if (d.record("GetGUISetting", gui)) {
        out << "  (pages: non-zero adds the page; controls: 0 hidden, 1 shown disabled, 2 shown enabled)\n";
        d.fields(spec::gui_setting_fields(), &gui);
    }

    // One record printed through two tables, the public fields first and then the private ones.
    DevmodeSetting devmode;
    if (d.record("GetDevmodeSetting", devmode)) {
        out << "  [DefaultDevmode]\n";
        d.fields(spec::devmode_public_fields(), &devmode);
        out << "  [DefaultPrivateDevmode]\n";
        d.fields(spec::devmode_private_fields(), &devmode);
    }

    dump_papers(d, dots);

    DeviceSetting counts;
    // The four counts are used even if the query failed, as they are then the library's defaults.
    if (d.record("GetDeviceSetting", counts)) {
        out << "  SrcPaperInfoNum " << counts.SrcPaperInfoNum << ", OutputPaperInfoNum " << counts.OutputPaperInfoNum
            << ", MediaKindInfoNum " << counts.MediaKindInfoNum << ", QualityInfoNum " << counts.QualityInfoNum << "\n";
        dump_named(d, "EnumSrcPaperInfo", counts.SrcPaperInfoNum);
        dump_named(d, "EnumOutputPaperInfo", counts.OutputPaperInfoNum);
        dump_named(d, "EnumMediaKindInfo", counts.MediaKindInfoNum);
        dump_named(d, "EnumQualityInfo", counts.QualityInfoNum);
    }

    dump_palette(d);
    dump_capabilities(d);

    GDIDefault16 gdi16;
    if (d.record("GetGDIDefault16", gdi16)) {
        out << "  Version " << format("0x%04llX", gdi16.Version) << ", Technology " << gdi16.Technology << "\n";
        d.fields(spec::gdi_default16_fields(), &gdi16);
    }
    GDIDefault32 gdi32;
    if (d.record("GetGDIDefault32", gdi32)) {
        out << "  Version " << format("0x%04llX", gdi32.Version) << ", Technology " << gdi32.Technology << "\n";
        d.fields(spec::gdi_default32_fields(), &gdi32);
    }
    return d.failures();
}

}  // namespace m3::specdump
