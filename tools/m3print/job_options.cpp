#include "job_options.h"

#include <array>
#include <charconv>
#include <functional>
#include <map>

namespace m3print {
namespace {

std::optional<int> parse_int(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

struct Range {
    int low;
    int high;
};

// Image settings with the range the image library accepts.
const std::map<std::string, std::pair<std::optional<int> JobOptions::*, Range>, std::less<>> kImageOptions = {
    {"--vivid", {&JobOptions::vivid, {0, 4}}},
    {"--effect", {&JobOptions::effect, {0, 11}}},
    {"--brightness", {&JobOptions::brightness, {-128, 127}}},
    {"--contrast", {&JobOptions::contrast, {-128, 127}}},
    {"--saturation", {&JobOptions::saturation, {-128, 127}}},
    {"--white-balance", {&JobOptions::white_balance, {0, 1}}},
    {"--edge", {&JobOptions::edge, {0, 4}}},
    {"--noise", {&JobOptions::noise, {0, 1}}},
};

const std::map<std::string, std::optional<std::string> JobOptions::*, std::less<>> kNamedOptions = {
    {"--paper", &JobOptions::paper},
    {"--output-paper", &JobOptions::output_paper},
    {"--quality", &JobOptions::quality},
    {"--media", &JobOptions::media},
};

std::string range_text(Range r) { return std::to_string(r.low) + " to " + std::to_string(r.high); }

}  // namespace

std::string usage_text() {
    return "usage: m3print [options] PHOTO... | --test-page\n"
           "  --output FILE          job stream file (default out/print.prn)\n"
           "  --device PATH          send the job to this device node instead\n"
           "  --write-timeout SECONDS  fail when the device takes no bytes this long (default 60)\n"
           "  --preview-prefix P     also write each page as received to P-<page>.png\n"
           "  --root DIR             host root holding the driver (default: $M3_ROOT or the build's)\n"
           "  --title TEXT           document title (default: the first file's name)\n"
           "  --paper NAME|CODE      paper, by the model file's name or code\n"
           "  --output-paper NAME|CODE  paper in the printer\n"
           "  --orientation portrait|landscape|auto\n"
           "  --border | --borderless\n"
           "  --quality NAME|CODE    --media NAME|CODE   --copies N (1 to 999)\n"
           "  --color | --grayscale  --keep-aspect | --no-keep-aspect\n"
           "  --vivid 0-4  --effect 0-11  --brightness/--contrast/--saturation -128..127\n"
           "  --balance R,G,B (each -128..127) or a palette index\n"
           "                 --white-balance 0|1  --edge 0-4  --noise 0|1\n"
           "  --show-page            print the printable page size in pixels and stop\n";
}

ParseResult parse_options(const std::vector<std::string>& args) {
    JobOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                return std::nullopt;
            }
            return args[++i];
        };
        auto missing = [&] { return "option " + arg + " needs a value"; };

        if (arg == "--help" || arg == "-h") {
            return UsageRequest{};
        } else if (arg == "--test-page") {
            options.test_page = true;
        } else if (arg == "--show-page") {
            options.show_page = true;
        } else if (arg == "--border" || arg == "--borderless") {
            options.border = arg == "--border";
        } else if (arg == "--color" || arg == "--grayscale") {
            options.color = arg == "--color";
        } else if (arg == "--keep-aspect" || arg == "--no-keep-aspect") {
            options.keep_aspect = arg == "--keep-aspect";
        } else if (arg == "--output" || arg == "--device" || arg == "--preview-prefix" || arg == "--root" ||
                   arg == "--title") {
            auto v = value();
            if (!v || v->empty()) {
                return missing();
            }
            if (arg == "--output") options.output = *v;
            if (arg == "--device") options.device = *v;
            if (arg == "--preview-prefix") options.preview_prefix = *v;
            if (arg == "--root") options.root = *v;
            if (arg == "--title") options.title = *v;
        } else if (auto named = kNamedOptions.find(arg); named != kNamedOptions.end()) {
            auto v = value();
            if (!v || v->empty()) {
                return missing();
            }
            options.*(named->second) = *v;
        } else if (arg == "--orientation") {
            auto v = value();
            if (!v) {
                return missing();
            }
            if (*v == "portrait") options.orientation = Orientation::Portrait;
            else if (*v == "landscape") options.orientation = Orientation::Landscape;
            else if (*v == "auto") options.orientation = Orientation::Auto;
            else return "option --orientation: unknown value \"" + *v + "\" (portrait, landscape or auto)";
        } else if (arg == "--write-timeout") {
            auto v = value();
            if (!v) {
                return missing();
            }
            auto n = parse_int(*v);
            if (!n || *n < 1 || *n > 86400) {
                return "option --write-timeout: \"" + *v + "\" is not a number of seconds from 1 to 86400";
            }
            options.write_timeout = std::chrono::seconds(*n);
        } else if (arg == "--copies") {
            auto v = value();
            if (!v) {
                return missing();
            }
            auto n = parse_int(*v);
            if (!n || *n < 1 || *n > 999) {
                return "option --copies: \"" + *v + "\" is not a number from 1 to 999";
            }
            options.copies = *n;
        } else if (arg == "--balance") {
            auto v = value();
            if (!v) {
                return missing();
            }
            if (v->find(',') == std::string::npos) {
                auto index = parse_int(*v);
                if (!index || *index < 0) {
                    return "option --balance: \"" + *v + "\" is neither R,G,B nor a palette index";
                }
                options.balance_index = *index;
                options.balance.reset();
                continue;
            }
            std::array<int, 3> rgb{};
            std::string_view rest = *v;
            bool good = true;
            for (int k = 0; k < 3 && good; ++k) {
                const auto comma = rest.find(',');
                const auto part = k < 2 ? rest.substr(0, comma) : rest;
                auto n = parse_int(part);
                good = n && *n >= -128 && *n <= 127 && (k == 2 || comma != std::string_view::npos);
                if (good) {
                    rgb[static_cast<std::size_t>(k)] = *n;
                    rest = k < 2 ? rest.substr(comma + 1) : std::string_view{};
                }
            }
            if (!good) {
                return "option --balance: \"" + *v + "\" is not R,G,B with each from -128 to 127";
            }
            options.balance = rgb;
            options.balance_index.reset();
        } else if (auto image = kImageOptions.find(arg); image != kImageOptions.end()) {
            auto v = value();
            if (!v) {
                return missing();
            }
            const Range range = image->second.second;
            auto n = parse_int(*v);
            if (!n || *n < range.low || *n > range.high) {
                return "option " + arg + ": \"" + *v + "\" is not a number from " + range_text(range);
            }
            options.*(image->second.first) = *n;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option " + arg;
        } else {
            options.photos.emplace_back(arg);
        }
    }
    if (!options.show_page && options.photos.empty() && !options.test_page) {
        return std::string("nothing to print: give one or more photos or --test-page");
    }
    return options;
}

std::variant<m3::DriverDevmode, std::string> apply_settings(const JobOptions& options, const ModelSettings& model) {
    m3::DriverDevmode dm = model.defaults;
    auto& pub = dm.Public;
    auto& priv = dm.Private;
    auto choose = [](const std::optional<std::string>& wanted, const std::vector<NamedItem>& items,
                     const char* option) -> std::variant<std::optional<NamedItem>, std::string> {
        if (!wanted) {
            return std::optional<NamedItem>{};
        }
        if (auto item = find_item(items, *wanted)) {
            return item;
        }
        return std::string("option ") + option + ": unknown value \"" + *wanted + "\"; the model offers " +
               list_items(items);
    };
    struct Named {
        const std::optional<std::string>& wanted;
        const std::vector<NamedItem>& items;
        const char* option;
        std::function<void(std::int16_t)> set;
    };
    const Named named[] = {
        {options.paper, model.papers, "--paper",
         [&](std::int16_t code) {
             pub.dmPaperSize = code;
             pub.dmFields |= m3::kDmPaperSize;
         }},
        {options.output_paper, model.output_papers, "--output-paper",
         [&](std::int16_t code) { priv.OutputPaperSize = code; }},
        {options.quality, model.qualities, "--quality",
         [&](std::int16_t code) {
             pub.dmPrintQuality = code;
             pub.dmYResolution = code;
             pub.dmFields |= m3::kDmPrintQuality | m3::kDmYResolution;
         }},
        {options.media, model.media_kinds, "--media",
         [&](std::int16_t code) {
             pub.dmMediaType = static_cast<std::uint16_t>(code);
             pub.dmFields |= m3::kDmMediaType;
         }},
    };
    for (const Named& n : named) {
        auto chosen = choose(n.wanted, n.items, n.option);
        if (auto* error = std::get_if<std::string>(&chosen)) {
            return *error;
        }
        if (const auto& item = std::get<std::optional<NamedItem>>(chosen)) {
            n.set(item->code);
        }
    }
    if (options.orientation == Orientation::Portrait || options.orientation == Orientation::Landscape) {
        pub.dmOrientation = options.orientation == Orientation::Portrait ? m3::kPortrait : m3::kLandscape;
        pub.dmFields |= m3::kDmOrientation;
    }
    if (options.border) priv.Frame = *options.border ? 1 : 0;
    if (options.color) {
        pub.dmColor = *options.color ? m3::kColor : m3::kMonochrome;
        pub.dmFields |= m3::kDmColor;
    }
    if (options.keep_aspect) priv.AspectRatio = *options.keep_aspect ? 1 : 0;
    if (options.copies) {
        pub.dmCopies = static_cast<std::int16_t>(*options.copies);
        pub.dmFields |= m3::kDmCopies;
    }
    auto& image = priv.Image;
    auto set = [](std::int8_t& field, const std::optional<int>& value) {
        if (value) field = static_cast<std::int8_t>(*value);
    };
    set(image.IP_VividTone, options.vivid);
    set(image.IP_EffectType, options.effect);
    set(image.IP_Brightness, options.brightness);
    set(image.IP_Contrast, options.contrast);
    set(image.IP_Saturation, options.saturation);
    set(image.IP_White, options.white_balance);
    set(image.IP_Edge, options.edge);
    set(image.IP_Noise, options.noise);
    if (options.balance_index) {
        if (static_cast<std::size_t>(*options.balance_index) >= model.palette.size()) {
            return "option --balance: palette index " + std::to_string(*options.balance_index) +
                   " is not in the model's palette of " + std::to_string(model.palette.size()) + " entries";
        }
        const auto& entry = model.palette[static_cast<std::size_t>(*options.balance_index)];
        image.IP_Red = entry[0];
        image.IP_Green = entry[1];
        image.IP_Blue = entry[2];
    }
    if (options.balance) {
        image.IP_Red = static_cast<std::int8_t>((*options.balance)[0]);
        image.IP_Green = static_cast<std::int8_t>((*options.balance)[1]);
        image.IP_Blue = static_cast<std::int8_t>((*options.balance)[2]);
    }
    return dm;
}

}  // namespace m3print
