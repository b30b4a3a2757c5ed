/*
 * Builds the capability record of the printer by loading the model's library, calling its exported
 * functions and turning their tables into PWG paper names, media keywords, resolutions and
 * defaults. The driver, default, paper, media and quality queries must succeed, or loading ends
 * with an error; the device capability and palette queries may fail. Papers come before the
 * defaults, which are checked against them. The library is freed on return, so the record holds
 * copies only.
 */
#include "model_caps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <cups/cups.h>
#include <set>

#include "common/color_param.h"
#include "common/device_capability.h"
#include "common/device_setting.h"
#include "common/devmode_setting.h"
#include "common/driver_setting.h"
#include "common/named_code.h"
#include "common/paper_info.h"
#include "host/modules.h"

namespace printerapp {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Lower-case letters and digits, every other run of characters one hyphen.
std::string slug(std::string_view text) {
    // Looking at the last character joins runs and drops a leading one: "(A4)  Sheet" gives
    // "a4-sheet". A text without letters or digits gives "paper", so the result is never empty.
    std::string out;
    for (char c : lower(text)) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (keep) {
            out += c;
        } else if (!out.empty() && out.back() != '-') {
            out += '-';
        }
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? std::string("paper") : out;
}

// Hundredths of a millimetre as PWG writes millimetres: to a tenth, no trailing zeros.
std::string millimetres(int hundredths) {
    // 10160 becomes 1016 tenths and "101.6"; 8900 becomes 890 tenths and "89".
    const long tenths = std::lround(hundredths / 10.0);
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
    return text;
}

int hundredths_of_mm(std::int32_t dots, int dpi) {
    // An inch is 2540 hundredths of a millimetre, so 1200 dots at 300 dpi give 10160. `dpi` must
    // not be 0.
    return static_cast<int>(std::lround(static_cast<double>(dots) * 2540.0 / dpi));
}

// Owns the loaded module for one scope. Functions found through it may be called only while the
// object lives, and copying is off so that the module is freed once.
class ModelLibrary {
public:
    ModelLibrary() : module_(host::load_module(u"M3KVSPEC.DLL")) {}
    ~ModelLibrary() {
        if (module_ != nullptr) host::free_module(module_);
    }
    ModelLibrary(const ModelLibrary&) = delete;
    ModelLibrary& operator=(const ModelLibrary&) = delete;
    bool loaded() const { return module_ != nullptr; }
    template <typename Fn>
    Fn find(const char* name) const {
        return host::find_export_as<Fn>(module_, name);
    }
    // The caller brings the count, and the export fills that many items and returns 0 on success.
    // A count of 0 gives an empty list without a call; nullopt means a missing export, a negative
    // count or a failed call.
    template <typename Item, typename Fn>
    std::optional<std::vector<Item>> list(const char* name, int count) const {
        auto enumerate = find<Fn>(name);
        if (enumerate == nullptr || count < 0) return std::nullopt;
        std::vector<Item> items(static_cast<std::size_t>(count));
        if (count > 0 && enumerate(count, items.data()) != 0) return std::nullopt;
        return items;
    }

private:
    host::ModuleHandle module_;
};

}  // namespace

std::string media_type_keyword(std::string_view kind_name) {
    const std::string name = lower(kind_name);
    auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
    // The order of the tests decides for names with several of the words: "Photo sticker" is
    // photographic. Parts of words count, so "Postcard" is cardstock. A name with none of them,
    // such as "Film 2", gets com.m3-film-2.
    if (has("photo") || has("glossy")) return "photographic";
    if (has("sticker") || has("label")) return "labels";
    if (has("standard") || has("plain")) return "stationery";
    if (has("envelope")) return "envelope";
    if (has("card")) return "cardstock";
    if (has("transparen")) return "transparency";
    return "com.m3-" + slug(kind_name);
}

std::string custom_pwg_name(std::string_view paper_name, int width, int length) {
    // The name part stops where the size in the model's name begins ("Sticker sheet 100 x ...").
    std::size_t cut = paper_name.size();
    // Only a space with a digit after it cuts, so "A4 sheet" stays whole. "Sticker sheet 100 x
    // 148" with 10000 by 14800 is cut at 13 and gives om_sticker-sheet_100x148mm. Starting at 1
    // leaves the name part at least one character.
    for (std::size_t i = 1; i + 1 < paper_name.size(); ++i) {
        if (paper_name[i] == ' ' && paper_name[i + 1] >= '0' && paper_name[i + 1] <= '9') {
            cut = i;
            break;
        }
    }
    return "om_" + slug(paper_name.substr(0, cut)) + "_" + millimetres(width) + "x" + millimetres(length) + "mm";
}

// This and the three lookups below return the first match as a pointer into the vector, or null;
// it goes stale when the vector grows or the ModelCaps is destroyed.
const OutputPaper* ModelCaps::paper_by_pwg(std::string_view pwg) const {
    auto it = std::find_if(papers.begin(), papers.end(), [&](const OutputPaper& p) { return p.pwg == pwg; });
    return it == papers.end() ? nullptr : &*it;
}
const OutputPaper* ModelCaps::paper_by_code(std::int16_t code) const {
    auto it = std::find_if(papers.begin(), papers.end(), [&](const OutputPaper& p) { return p.code == code; });
    return it == papers.end() ? nullptr : &*it;
}
const MediaKind* ModelCaps::media_by_keyword(std::string_view keyword) const {
    auto it = std::find_if(media.begin(), media.end(), [&](const MediaKind& m) { return m.keyword == keyword; });
    return it == media.end() ? nullptr : &*it;
}
const MediaKind* ModelCaps::media_by_code(std::int16_t code) const {
    auto it = std::find_if(media.begin(), media.end(), [&](const MediaKind& m) { return m.code == code; });
    return it == media.end() ? nullptr : &*it;
}

host::Result<ModelCaps> load_model_caps() {
    ModelLibrary library;
    if (!library.loaded()) return host::Error{"cannot load M3KVSPEC.DLL from the driver directory"};
    ModelCaps caps;

    m3::DriverSetting driver{};
    auto get_driver = library.find<m3::GetDriverSettingFn>("GetDriverSetting");
    if (get_driver == nullptr || get_driver(&driver) != 0) {
        return host::Error{"the model library gives no driver setting (GetDriverSetting failed)"};
    }
    // strnlen bounds the copy, since a name that fills its whole array has no terminator.
    caps.model_name.assign(driver.ModelName, strnlen(driver.ModelName, sizeof driver.ModelName));
    // The paper sizes below are divided by this value, so it has to be above 0.
    caps.default_dpi = driver.DefaultDPI > 0 ? driver.DefaultDPI : 300;
    caps.min_copies = std::max<int>(1, driver.MinCopies);
    caps.max_copies = std::max<int>(caps.min_copies, driver.MaxCopies);

    m3::DevmodeSetting defaults{};
    auto get_defaults = library.find<m3::GetDevmodeSettingFn>("GetDevmodeSetting");
    if (get_defaults == nullptr || get_defaults(&defaults) != 0) {
        return host::Error{"the model library gives no default settings (GetDevmodeSetting failed)"};
    }

    std::int16_t paper_count = 0;
    auto get_paper_count = library.find<m3::GetPaperSettingFn>("GetPaperSetting");
    if (get_paper_count == nullptr || get_paper_count(&paper_count) != 0) {
        return host::Error{"the model library gives no paper table"};
    }
    auto paper_table = library.list<m3::PaperInfo, m3::EnumPaperInfoFn>("EnumPaperInfo", paper_count);
    m3::DeviceSetting counts{};
    auto get_counts = library.find<m3::GetDeviceSettingFn>("GetDeviceSetting");
    if (!paper_table || get_counts == nullptr || get_counts(&counts) != 0) {
        return host::Error{"the model library gives no paper table or device setting"};
    }
    auto outputs = library.list<m3::NamedCode, m3::EnumNamedCodeFn>("EnumOutputPaperInfo", counts.OutputPaperInfoNum);
    auto kinds = library.list<m3::NamedCode, m3::EnumNamedCodeFn>("EnumMediaKindInfo", counts.MediaKindInfoNum);
    auto qualities = library.list<m3::NamedCode, m3::EnumNamedCodeFn>("EnumQualityInfo", counts.QualityInfoNum);
    if (!outputs || !kinds || !qualities || outputs->empty()) {
        return host::Error{"the model library gives no output paper, media or quality list"};
    }

    // The PWG names already given out. paper_by_pwg stops at the first match, so a second paper
    // under the same name could not be reached.
    std::set<std::string> used;
    for (const m3::NamedCode& output : *outputs) {
        auto entry = std::find_if(paper_table->begin(), paper_table->end(),
                                  [&](const m3::PaperInfo& p) { return p.Code == output.Code; });
        if (entry == paper_table->end()) continue;  // a paper the driver could not lay out
        const m3::PaperPoint sheet = entry->Bordered[m3::kPaperPhysicalSize];
        const m3::PaperPoint offset = entry->Bordered[m3::kPaperImageOffset];
        if (sheet.x <= 0 || sheet.y <= 0) continue;
        OutputPaper paper;
        paper.name = std::string(m3::name_of(output.Name));
        paper.code = output.Code;
        paper.width = hundredths_of_mm(sheet.x, caps.default_dpi);
        paper.length = hundredths_of_mm(sheet.y, caps.default_dpi);
        paper.margin_x = hundredths_of_mm(std::max(0, offset.x), caps.default_dpi);
        paper.margin_y = hundredths_of_mm(std::max(0, offset.y), caps.default_dpi);
        // pwgMediaForSize answers an unknown size with a custom_ name, which is replaced by one
        // made from the model's paper name. Of two papers of one size, the first takes the
        // standard name and the second an om_ name; if that is taken as well, the paper is
        // dropped.
        pwg_media_t* known = pwgMediaForSize(paper.width, paper.length);
        paper.pwg = known != nullptr && std::string_view(known->pwg).substr(0, 7) != "custom_" &&
                            !used.count(known->pwg)
                        ? std::string(known->pwg)
                        : custom_pwg_name(paper.name, paper.width, paper.length);
        if (!used.insert(paper.pwg).second) continue;
        caps.papers.push_back(std::move(paper));
    }
    if (caps.papers.empty()) return host::Error{"no output paper of the model has an entry in its paper table"};

    for (const m3::NamedCode& kind : *kinds) {
        MediaKind media{std::string(m3::name_of(kind.Name)), kind.Code, {}};
        media.keyword = media_type_keyword(media.name);
        // Two kinds that map to one keyword: the later one keeps a vendor keyword.
        if (caps.media_by_keyword(media.keyword) != nullptr) media.keyword = "com.m3-" + slug(media.name);
        caps.media.push_back(std::move(media));
    }
    // The codes are used as dots per inch and keep the library's order, because settings_for takes
    // the first as its default.
    for (const m3::NamedCode& quality : *qualities) {
        if (quality.Code > 0) caps.resolutions.push_back(quality.Code);
    }
    if (caps.resolutions.empty()) caps.resolutions.push_back(caps.default_dpi);

    m3::DeviceCapability device{};
    auto get_device = library.find<m3::GetDeviceCapabilityFn>("GetDeviceCapability");
    // Without this export the colour flag and the copy limit stay as they are. A failed palette
    // query below leaves the palette empty, which removes the colour balance attribute.
    if (get_device != nullptr && get_device(&device) == 0) {
        caps.color = device.ColorDevice != 0;
        if (device.Copies > 0) caps.max_copies = std::min<int>(caps.max_copies, device.Copies);
    }

    std::int16_t palette_count = 0;
    auto get_palette = library.find<m3::GetColorSettingFn>("GetColorSetting");
    if (get_palette != nullptr && get_palette(&palette_count) == 0 && palette_count > 0) {
        if (auto cells = library.list<m3::ColorParam, m3::EnumColorParamFn>("EnumColorParam", palette_count)) {
            for (const m3::ColorParam& c : *cells) {
                // The casts read the low byte as signed, so 250 becomes -6. The order red, green,
                // blue has to match the balance triple below, because balance_cell compares the
                // two.
                caps.palette.push_back({static_cast<std::int8_t>(c.Red), static_cast<std::int8_t>(c.Green),
                                        static_cast<std::int8_t>(c.Blue)});
            }
        }
    }

    const auto& pub = defaults.Public;
    const auto& priv = defaults.Private;
    // The model's default may be a paper the loop above skipped, so it is kept only when found;
    // otherwise the first paper takes its place. Media follow the same rule, with 0 when there are
    // none.
    caps.default_paper = caps.paper_by_code(priv.OutputPaperSize) ? priv.OutputPaperSize : caps.papers.front().code;
    caps.default_media = caps.media_by_code(pub.MediaType) ? pub.MediaType
                         : caps.media.empty()              ? std::int16_t{0}
                                                           : caps.media.front().code;
    // A model without colour never defaults to it, whatever its default settings say.
    caps.default_color = caps.color && pub.Color != 1;
    caps.default_border = priv.Frame != 0;
    // The braces fill the struct by position, so the values have to follow the member order of
    // ImageSettings.
    caps.image = ImageSettings{priv.IP_VividTone, priv.IP_EffectType, priv.IP_Brightness, priv.IP_Contrast,
                               priv.IP_Saturation, priv.IP_White,      priv.IP_Edge,       priv.IP_Noise,
                               {priv.IP_Red, priv.IP_Green, priv.IP_Blue}};
    return caps;
}

}  // namespace printerapp
