/*
 * Collects what a printer model offers from its model library into one ModelSettings and looks up
 * user input in the lists it holds. load_model_settings() queries the library step by step: a
 * count from one call sizes the buffer for the next, and a failure ends the load except for the
 * optional palette. The defaults pass through devmode_from() into the form the driver takes.
 * find_item() and find_paper_code() turn a typed name or number into an entry or code.
 * saved_printer_settings() reads a stored record, which use_saved_settings() can put in place of
 * the defaults before options are applied.
 */
#include "model_settings.h"

#include <charconv>
#include <cstring>

#include "common/color_param.h"
#include "common/devmode_setting.h"
#include "common/device_setting.h"
#include "common/driver_setting.h"
#include "common/named_code.h"
#include "common/paper_info.h"
#include "host/ascii_case.h"
#include "host/modules.h"
#include "host/paths.h"
#include "spooler/spooler.h"
#include "paper_names.h"

namespace m3print {
namespace {

// The model file's defaults widened into the job settings record the driver takes.
m3::DriverDevmode devmode_from(const m3::DevmodeSetting& s) {
    // Starts out zeroed, so a field that is not copied below is zero rather than undefined.
    m3::DriverDevmode dm{};
    auto& pub = dm.Public;
    const auto& d = s.Public;
    pub.dmSpecVersion = 0x401;
    // These two sizes describe the layout of the record. saved_printer_settings() compares the
    // same pair before it accepts a stored one.
    pub.dmSize = m3::kPublicDevmodeSize;
    pub.dmDriverExtra = m3::kPrivateDevmodeSize;
    pub.dmFields = d.Fields;
    pub.dmOrientation = d.Orientation;
    pub.dmPaperSize = d.PaperSize;
    pub.dmPaperLength = d.PaperLength;
    pub.dmPaperWidth = d.PaperWidth;
    pub.dmScale = d.Scale;
    pub.dmCopies = d.Copies;
    pub.dmDefaultSource = d.DefaultSource;
    pub.dmPrintQuality = d.PrintQuality;
    pub.dmColor = d.Color;
    pub.dmDuplex = d.Duplex;
    pub.dmYResolution = d.YResolution;
    pub.dmTTOption = d.TTOption;
    pub.dmCollate = d.Collate;
    pub.dmLogPixels = static_cast<std::uint16_t>(d.LogPixels);
    pub.dmICMMethod = static_cast<std::uint32_t>(d.ICMMethod);
    pub.dmICMIntent = static_cast<std::uint32_t>(d.ICMIntent);
    pub.dmMediaType = static_cast<std::uint32_t>(d.MediaType);
    pub.dmDitherType = static_cast<std::uint32_t>(d.DitherType);

    auto& priv = dm.Private;
    const auto& p = s.Private;
    priv.Metric = p.Metric;
    priv.PrintKind = p.PrintKind;
    priv.TotalPages = p.TotalPages;
    priv.UseEMF = p.UseEMF;
    priv.PageCache = p.PageCache;
    priv.Compress = p.Compress;
    priv.OutputPaperSize = p.OutputPaperSize;
    priv.OutputPaperWidth = p.OutputPaperWidth;
    priv.OutputPaperLength = p.OutputPaperLength;
    priv.RotateOrient = p.RotateOrient;
    priv.PaperOutput = p.PaperOutput;
    priv.LayoutPrint = p.LayoutPrint;
    priv.NupSetting = static_cast<std::uint16_t>(p.NupSetting);
    priv.NupOrder = p.NupOrder;
    priv.NupBorder = p.NupBorder;
    priv.NupBorderWidth = p.NupBorderWidth;
    priv.ScaleTo = p.ScaleTo;
    priv.Align = p.Align;
    priv.AspectRatio = p.AspectRatio;
    priv.Frame = p.Frame;
    priv.Resolution = p.Resolution;
    priv.PageOrder = p.PageOrder;
    priv.MirrorPrint = p.MirrorPrint;
    priv.MultiPrint = p.MultiPrint;
    priv.Preview = p.Preview;
    priv.PreviewPage = p.PreviewPage;
    auto& image = priv.Image;
    // Limits to the range of a signed byte instead of cutting off high bits: 200 becomes 127,
    // where a plain cast would turn it into -56.
    auto narrow = [](std::int16_t v) { return static_cast<std::int8_t>(v < -128 ? -128 : v > 127 ? 127 : v); };
    image.IP_VividTone = narrow(p.IP_VividTone);
    image.IP_EffectType = narrow(p.IP_EffectType);
    image.IP_Brightness = narrow(p.IP_Brightness);
    image.IP_Saturation = narrow(p.IP_Saturation);
    image.IP_Contrast = narrow(p.IP_Contrast);
    image.IP_Red = narrow(p.IP_Red);
    image.IP_Green = narrow(p.IP_Green);
    image.IP_Blue = narrow(p.IP_Blue);
    image.IP_White = narrow(p.IP_White);
    image.IP_Edge = narrow(p.IP_Edge);
    image.IP_Noise = narrow(p.IP_Noise);
    image.IP_RedEye = narrow(p.IP_RedEye);
    return dm;
}

// Owns the loaded module: the constructor loads it and the destructor frees it. Copying is ruled
// out because two owners would free one module twice. Function pointers from find() must not be
// used after this object is gone.
class ModelLibrary {
public:
    ModelLibrary() : module_(host::load_module(u"M3KVSPEC.DLL")) {}
    ~ModelLibrary() {
        if (module_ != nullptr) {
            host::free_module(module_);
        }
    }
    ModelLibrary(const ModelLibrary&) = delete;
    ModelLibrary& operator=(const ModelLibrary&) = delete;
    bool loaded() const { return module_ != nullptr; }

    // The caller states the function type and the compiler cannot check it against the export, so
    // Fn must match the library's real signature. The callers here test the result for null before
    // they use it.
    template <typename Fn>
    Fn find(const char* name) const {
        return host::find_export_as<Fn>(module_, name);
    }

    // One of the named lists, `count` items long.
    std::optional<std::vector<NamedItem>> named_list(const char* export_name, std::int16_t count) const {
        auto enumerate = find<m3::EnumNamedCodeFn>(export_name);
        // A missing export or a negative count gives no value, which the caller treats as a
        // failure. A count of 0 is fine: the library is not called and the list comes out empty.
        if (enumerate == nullptr || count < 0) {
            return std::nullopt;
        }
        std::vector<m3::NamedCode> raw(static_cast<std::size_t>(count));
        if (count > 0 && enumerate(count, raw.data()) != 0) {
            return std::nullopt;
        }
        std::vector<NamedItem> items;
        for (const m3::NamedCode& item : raw) {
            // The name is copied into a string, so the item does not depend on raw, which ends
            // with this function.
            items.push_back({std::string(m3::name_of(item.Name)), item.Code});
        }
        return items;
    }

private:
    host::ModuleHandle module_;
};

}  // namespace

// The library's calls answer 0 for success. Whichever return is taken, the library object goes out
// of scope and frees the module, so settings must hold copies and no pointers into it.
host::Result<ModelSettings> load_model_settings() {
    ModelLibrary library;
    if (!library.loaded()) {
        return host::Error{"cannot load M3KVSPEC.DLL from the driver directory"};
    }
    ModelSettings settings;
    m3::DevmodeSetting record{};
    auto get_defaults = library.find<m3::GetDevmodeSettingFn>("GetDevmodeSetting");
    if (get_defaults == nullptr || get_defaults(&record) != 0) {
        return host::Error{"the model library gives no default settings (GetDevmodeSetting failed)"};
    }
    settings.defaults = devmode_from(record);

    std::int16_t paper_count = 0;
    auto get_paper_count = library.find<m3::GetPaperSettingFn>("GetPaperSetting");
    auto enum_papers = library.find<m3::EnumPaperInfoFn>("EnumPaperInfo");
    // The order of the tests matters: the count is fetched after both exports are known to exist,
    // and its sign is checked before it becomes a buffer size.
    if (get_paper_count == nullptr || enum_papers == nullptr || get_paper_count(&paper_count) != 0 || paper_count < 0) {
        return host::Error{"the model library gives no paper table"};
    }
    std::vector<m3::PaperInfo> papers(static_cast<std::size_t>(paper_count));
    if (paper_count > 0 && enum_papers(paper_count, papers.data()) != 0) {
        return host::Error{"the model library gives no paper table"};
    }
    m3::DriverSetting driver{};
    auto get_driver = library.find<m3::GetDriverSettingFn>("GetDriverSetting");
    if (get_driver == nullptr || get_driver(&driver) != 0) {
        return host::Error{"the model library gives no driver setting (GetDriverSetting failed)"};
    }
    // Refused here because no number of copies could satisfy a range such as 5 to 2 when
    // apply_settings() checks it.
    if (driver.MinCopies < 1 || driver.MaxCopies < driver.MinCopies) {
        return host::Error{"the model file's copies range " + std::to_string(driver.MinCopies) + " to " +
                           std::to_string(driver.MaxCopies) + " is empty"};
    }
    settings.min_copies = driver.MinCopies;
    settings.max_copies = driver.MaxCopies;
    // Length of one dot in millimetres. At 600 dpi it is 25.4 / 600, about 0.0423, so a sheet 4960
    // dots wide comes to 210 mm. A resolution of 0 or less is replaced by 300, which also avoids
    // dividing by zero.
    const double mm_per_dot = driver.DefaultDPI > 0 ? 25.4 / driver.DefaultDPI : 25.4 / 300;

    std::vector<PaperSize> sizes;
    for (const m3::PaperInfo& paper : papers) {
        settings.papers.push_back({std::string(m3::name_of(paper.Name)), paper.Code});
        // The sheet in dots of the default resolution.
        sizes.push_back({settings.papers.back().name, paper.Width * mm_per_dot, paper.Length * mm_per_dot});
    }
    // sizes was filled in step with settings.papers, and the answer is matched up by the same
    // index. Papers must not be sorted or filtered between the two loops.
    const std::vector<std::string> standard = standard_paper_names(sizes);
    for (std::size_t i = 0; i < settings.papers.size(); ++i) settings.papers[i].standard_name = standard[i];

    m3::DeviceSetting counts{};
    auto get_counts = library.find<m3::GetDeviceSettingFn>("GetDeviceSetting");
    if (get_counts == nullptr || get_counts(&counts) != 0) {
        return host::Error{"the model library gives no device setting (GetDeviceSetting failed)"};
    }
    auto source = library.named_list("EnumSrcPaperInfo", counts.SrcPaperInfoNum);
    auto output = library.named_list("EnumOutputPaperInfo", counts.OutputPaperInfoNum);
    auto media = library.named_list("EnumMediaKindInfo", counts.MediaKindInfoNum);
    auto quality = library.named_list("EnumQualityInfo", counts.QualityInfoNum);
    // Stops on a list that could not be read; one that is merely empty passes.
    if (!source || !output || !media || !quality) {
        return host::Error{"the model library gives no paper source, output paper, media or quality list"};
    }
    settings.source_papers = std::move(*source);
    settings.output_papers = std::move(*output);
    settings.media_kinds = std::move(*media);
    settings.qualities = std::move(*quality);

    // A model without a palette offers balance by offsets only.
    std::int16_t palette_count = 0;
    auto get_palette_count = library.find<m3::GetColorSettingFn>("GetColorSetting");
    auto enum_palette = library.find<m3::EnumColorParamFn>("EnumColorParam");
    // Nothing in this block is an error: a missing export, a failed call or a count of 0 leaves
    // the palette empty, and apply_settings() then refuses any palette index.
    if (get_palette_count != nullptr && enum_palette != nullptr && get_palette_count(&palette_count) == 0 &&
        palette_count > 0) {
        std::vector<m3::ColorParam> entries(static_cast<std::size_t>(palette_count));
        if (enum_palette(palette_count, entries.data()) == 0) {
            for (const m3::ColorParam& e : entries) {
                settings.palette.push_back({static_cast<std::int8_t>(e.Red), static_cast<std::int8_t>(e.Green),
                                            static_cast<std::int8_t>(e.Blue)});
            }
        }
    }
    return settings;
}

// The whole list is searched by name before any code is tried, so an item named "9" wins over
// another whose code is 9. As a code the text must be a number to its last character: "9"
// qualifies, "9x" does not. Where items share a name or code, the first is taken.
std::optional<NamedItem> find_item(const std::vector<NamedItem>& items, std::string_view wanted) {
    for (const NamedItem& item : items) {
        if (host::equal_ignoring_ascii_case(item.name, wanted)) {
            return item;
        }
    }
    int code = 0;
    const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), code);
    if (error == std::errc{} && end == wanted.data() + wanted.size()) {
        for (const NamedItem& item : items) {
            if (item.code == code) {
                return item;
            }
        }
    }
    return std::nullopt;
}

// The order settles clashes: standard names first, then the model's papers, the output papers and
// the source papers, each by name and then by code. The code may come from a list that the user's
// option does not take, so apply_settings() checks it against the right one afterwards.
std::optional<std::int16_t> find_paper_code(const ModelSettings& model, std::string_view wanted) {
    for (const NamedItem& paper : model.papers) {
        if (!paper.standard_name.empty() && host::equal_ignoring_ascii_case(paper.standard_name, wanted)) return paper.code;
    }
    for (const auto* list : {&model.papers, &model.output_papers, &model.source_papers}) {
        if (auto item = find_item(*list, wanted)) return item->code;
    }
    return std::nullopt;
}

// Gives text such as "A4" (9), "A5" (11) for error messages, with a comma before each item but the
// first. An empty list gives an empty string.
std::string list_items(const std::vector<NamedItem>& items) {
    std::string text;
    for (const NamedItem& item : items) {
        text += (text.empty() ? "" : ", ") + ("\"" + item.name + "\" (" + std::to_string(item.code) + ")");
    }
    return text;
}

// The spooler calls take no root, so the host's root directory is switched for the lookup and put
// back before the result is judged. A new early return must not come between the two switches. A
// printer that cannot be opened ends like one with no stored settings: no value.
std::optional<m3::DriverDevmode> saved_printer_settings(const std::filesystem::path& root, std::u16string_view printer) {
    const std::filesystem::path previous = host::root_directory();
    host::set_root_directory(root);
    std::optional<spooler::PrinterData> value;
    if (const auto handle = spooler::open_printer(printer); handle != spooler::PrinterHandle::None) {
        value = spooler::get_printer_data(handle, u"DefaultSettings");
        spooler::close_printer(handle);
    }
    host::set_root_directory(previous);
    // The byte count has to match exactly, because the copy below reads a full record from the
    // buffer.
    if (!value || value->type != spooler::kDataBinary || value->bytes.size() != sizeof(m3::DriverDevmode)) {
        return std::nullopt;
    }
    m3::DriverDevmode dm{};
    std::memcpy(&dm, value->bytes.data(), sizeof dm);
    // Bytes of the right total length can still be split differently between the public and
    // private parts, so the sizes noted inside the record are compared as well.
    if (dm.Public.dmSize != m3::kPublicDevmodeSize || dm.Public.dmDriverExtra != m3::kPrivateDevmodeSize) {
        return std::nullopt;
    }
    return dm;
}

// Replaces the defaults as a whole, so it has to run before apply_settings() for the options to
// lie over the saved record. The lists, the palette and the copies range stay those of the model.
void use_saved_settings(ModelSettings& model, const m3::DriverDevmode& saved) { model.defaults = saved; }

}  // namespace m3print
