/*
 * Turns m3print's command line into a JobOptions and later lays those options over a model's
 * default settings record. Parsing comes first and knows nothing of the model: describe() binds
 * the options to a JobOptions, with numbers and fixed words checked at once, while names of
 * papers, media and qualities are kept as text. apply_settings() then looks these names up in the
 * model's lists and returns the finished record or an error that names the option. A setting the
 * user left out stays an empty optional, which lets the model's default stand. usage_text() builds
 * the same option table just for its help, and model_listing() prints the names and codes to
 * choose from.
 */
#include "job_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>

#include "image_options.h"
#include "tool_cli.h"

namespace m3print {
namespace {

// Takes a whole decimal number or nothing: "12" and "-5" are read, while "", "12x", "+5" and a
// number too large for int give no value. from_chars stops at the first character it cannot use,
// so comparing end with the end of the text is what catches trailing characters. Ranges are left
// to the callers.
std::optional<int> parse_int(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// Changes the bytes A to Z only, so the result does not depend on the locale and UTF-8 characters
// beyond ASCII pass through unchanged.
std::string lower(std::string text) {
    for (char& c : text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

// Gives a pointer to member rather than a reference, so that describe() can register the image
// options in one loop and write each through options.*field. A new setting needs a case here as
// well as its field.
std::optional<int> JobOptions::*field_of(m3cli::ImageSetting setting) {
    switch (setting) {
        case m3cli::ImageSetting::Vivid: return &JobOptions::vivid;
        case m3cli::ImageSetting::Effect: return &JobOptions::effect;
        case m3cli::ImageSetting::Brightness: return &JobOptions::brightness;
        case m3cli::ImageSetting::Contrast: return &JobOptions::contrast;
        case m3cli::ImageSetting::Saturation: return &JobOptions::saturation;
        case m3cli::ImageSetting::WhiteBalance: return &JobOptions::white_balance;
        case m3cli::ImageSetting::Edge: return &JobOptions::edge;
        case m3cli::ImageSetting::Noise: return &JobOptions::noise;
    }
    return &JobOptions::vivid;
}

// describe() puts this after the image settings in the help footer. It names the usual values;
// set_attribute() takes a few more, such as auto and process-monochrome for the colour mode.
const char* const kJobAttributeHelp =
    "Job attributes as for lp: -n N, -o copies=N, -o media=PAPER, -o media-type=KIND,\n"
    "  -o orientation-requested=3|4|5|6, -o print-color-mode=color|monochrome,\n"
    "  -o print-quality=3|4|5, -o print-scaling=auto|auto-fit|fit|fill.\n"
    "PAPER is any paper name or code of --list, or its standard name (iso_a4_210x297mm).\n"
    "--balance INDEX takes the offsets of an entry of the model's colour-balance palette.\n";

// Orientation::Model has no word here: it is the value left when no orientation was asked for. An
// unknown word gives no value, and the caller reports it with its option.
std::optional<Orientation> orientation_named(const std::string& text) {
    const std::string v = lower(text);
    if (v == "portrait") return Orientation::Portrait;
    if (v == "landscape") return Orientation::Landscape;
    if (v == "reverse-portrait") return Orientation::ReversePortrait;
    if (v == "reverse-landscape") return Orientation::ReverseLandscape;
    if (v == "auto") return Orientation::Auto;
    return std::nullopt;
}

// "auto" is missing because it is not a placement; set_scaling() deals with it before calling
// this.
std::optional<Placement> scaling_named(const std::string& text) {
    const std::string v = lower(text);
    if (v == "fill") return Placement::Fill;
    if (v == "fit" || v == "auto-fit") return Placement::Fit;
    if (v == "stretch") return Placement::Stretch;
    return std::nullopt;
}

// Shared by --scaling and -o print-scaling; option is the name to show in the message. Auto
// empties the setting, so -o print-scaling=fit followed by --scaling auto ends with no fixed
// placement.
void set_scaling(JobOptions& options, const std::string& option, const std::string& value) {
    if (lower(value) == "auto") {
        options.scaling.reset();
        return;
    }
    auto placement = scaling_named(value);
    if (!placement) m3cli::refuse(option, "unknown value \"" + value + "\" (auto, auto-fit, fit, fill or stretch)");
    options.scaling = placement;
}

// The comma tells the two forms apart: "10,0,-5" is a set of offsets, "3" a palette index. Each
// form clears the other, so the one given last counts and apply_settings() finds no more than one
// of them set.
void set_balance(JobOptions& options, const std::string& v) {
    if (v.find(',') == std::string::npos) {
        auto index = parse_int(v);
        // Only the lower bound can be checked here, as the palette's size is not known until
        // apply_settings(). The line below reads *index, so it counts on refuse() not returning.
        if (!index || *index < 0) m3cli::refuse("--balance", "\"" + v + "\" is neither R,G,B nor a palette index");
        options.balance_index = *index;
        options.balance.reset();
        return;
    }
    options.balance = m3cli::balance_or_refuse("--balance", v);
    options.balance_index.reset();
}

// 32767 is the largest value of the signed 16-bit field into which apply_settings() narrows the
// count. The model's own range is checked there too.
void set_copies(JobOptions& options, const std::string& option, const std::string& value) {
    auto n = parse_int(value);
    if (!n || *n < 1 || *n > 32767) m3cli::refuse(option, "\"" + value + "\" is not a number of copies");
    options.copies = *n;
}

// -o name=value: the job attributes of lp that a photo print has.
void set_attribute(JobOptions& options, const std::string& text) {
    // Without a '=' the position is npos and substr() takes the whole text, so the message can
    // still name the attribute. The first '=' is the split, which lets a value hold further ones.
    const auto equals = text.find('=');
    const std::string name = lower(text.substr(0, equals));
    const std::string option = "-o " + name;
    // The second test catches an empty value: in "media=" the '=' is at 5 and the size is 6.
    if (equals == std::string::npos || equals + 1 == text.size()) m3cli::refuse(option, "needs name=value");
    const std::string value = text.substr(equals + 1);
    if (name == "copies") {
        set_copies(options, option, value);
    } else if (name == "media") {
        // For lp, media means the paper size, so this sets the same field as --paper. The --media
        // option is something else: the kind of paper, called media-type here.
        options.paper = value;
    } else if (name == "media-type") {
        options.media = value;
    } else if (name == "orientation-requested") {
        // Indexed by the IPP code less 3. In IPP reverse landscape (5) comes before reverse
        // portrait (6), the opposite of the order in Orientation, so the code cannot simply be
        // cast to the enum.
        static const std::array<Orientation, 4> kByCode = {Orientation::Portrait, Orientation::Landscape,
                                                           Orientation::ReverseLandscape, Orientation::ReversePortrait};
        auto code = parse_int(value);
        if (!code || *code < 3 || *code > 6) {
            m3cli::refuse(option, "\"" + value + "\" is not 3 (portrait), 4 (landscape), 5 (reverse landscape) or 6 "
                                  "(reverse portrait)");
        }
        options.orientation = kByCode[static_cast<std::size_t>(*code - 3)];
    } else if (name == "print-color-mode") {
        // color and monochrome fix the setting, while auto empties it again and so leaves the
        // model's default colour mode in force.
        const std::string v = lower(value);
        if (v == "color") options.color = true;
        else if (v == "monochrome" || v == "process-monochrome") options.color = false;
        else if (v == "auto") options.color.reset();
        else m3cli::refuse(option, "unknown value \"" + value + "\" (color, monochrome or auto)");
    } else if (name == "print-quality") {
        auto code = parse_int(value);
        if (!code || *code < 3 || *code > 5) m3cli::refuse(option, "\"" + value + "\" is not 3 (draft), 4 (normal) or 5 (high)");
        // Relies on the order of the QualityLevel enumerators: 3 becomes 0 (Draft), 4 becomes 1
        // (Normal) and 5 becomes 2 (High). The quality by name is cleared because both describe
        // one setting and the later one counts; --quality clears the level in return.
        options.quality_level = static_cast<QualityLevel>(*code - 3);
        options.quality.reset();
    } else if (name == "print-scaling") {
        // Caught before set_scaling(), which would call it an unknown value and not give the
        // reason.
        if (lower(value) == "none") m3cli::refuse(option, "\"none\" is not offered: a photo is always scaled to the page");
        set_scaling(options, option, value);
    } else {
        m3cli::refuse(option, "not a job attribute m3print knows (copies, media, media-type, orientation-requested, "
                              "print-color-mode, print-quality, print-scaling)");
    }
}

// Builds the command line onto `options`; every option takes its last value.
void describe(m3cli::ToolApp& tool, JobOptions& options, std::vector<std::string>& photos, std::string& output) {
    CLI::App& app = tool.app();
    // CLI11 copies these defaults into an option when it is added, so this line has to stay ahead
    // of the registrations below. Without it, giving an option with a single value twice would be
    // an error.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.footer(std::string(m3cli::kImageSettingsHelp) + kJobAttributeHelp);
    // Registers an option that takes a value. The callback runs during the parse, after this
    // lambda has returned, so name and setter are captured by value, while options and output must
    // outlive the parse. trigger_on_parse() runs the callback as soon as the option is met, so
    // options that share a field, such as --paper and -o media, override each other in
    // command-line order.
    auto text = [&](const char* name, auto setter, const char* type, const char* help) {
        return app
            .add_option_function<std::string>(
                name,
                [name, setter](const std::string& v) {
                    // Setters can count on at least one character, and parse_options() can read an
                    // empty output as "not given".
                    if (v.empty()) m3cli::refuse(name, "needs a value");
                    setter(v);
                },
                help)
            ->type_name(type)
            ->trigger_on_parse();
    };
    auto flag = [&](const char* name, std::function<void()> set, const char* help) {
        return app.add_flag_callback(name, std::move(set), help)->trigger_on_parse();
    };

    app.add_option("photos", photos, "PHOTO files (JPEG, PNG) to print, one a page; - reads one from standard input")
        ->type_name("PHOTO");
    flag("--test-page", [&] { options.test_page = true; }, "print the built-in test page after the photos");
    flag("--show-page", [&] { options.show_page = true; }, "print the printable page size in pixels and stop");
    flag("--list", [&] { options.list = true; }, "print every paper, media type and quality the model offers and stop");
    text("--output", [&](const std::string& v) { output = v; }, "FILE",
         "job stream file (default out/print.prn); - writes the stream to standard output");
    text("--device", [&](const std::string& v) { options.device = v; }, "PATH", "send the job to this device node instead");
    text("--write-timeout", [&](const std::string& v) {
            auto n = parse_int(v);
            if (!n || *n < 1 || *n > 86400) {
                m3cli::refuse("--write-timeout", "\"" + v + "\" is not a number of seconds from 1 to 86400");
            }
            options.write_timeout = std::chrono::seconds(*n);
        }, "SECONDS", "fail when the device takes no bytes this long (default 60)");
    text("--preview-prefix", [&](const std::string& v) { options.preview_prefix = v; }, "P",
         "also write each page as the printer prints it to P-<page>.png");
    text("--root", [&](const std::string& v) { options.root = v; }, "DIR",
         "host root holding the driver (default: $M3_ROOT or the build's)");
    text("--title", [&](const std::string& v) { options.title = v; }, "TEXT", "document title (default: the first file's name)");
    text("--paper", [&](const std::string& v) { options.paper = v; }, "PAPER", "paper the page is laid out for");
    text("--output-paper", [&](const std::string& v) { options.output_paper = v; }, "PAPER", "paper in the printer");
    text("--media,--media-type", [&](const std::string& v) { options.media = v; }, "KIND",
         "kind of paper (media type), by name or code");
    // The name or code stays text until the model's list is known. Dropping the level keeps an
    // earlier -o print-quality from winning over this later choice.
    text("--quality", [&](const std::string& v) {
            options.quality = v;
            options.quality_level.reset();
        }, "NAME|CODE", "print quality");
    text("--orientation", [&](const std::string& v) {
            auto o = orientation_named(v);
            if (!o) {
                m3cli::refuse("--orientation", "unknown value \"" + v +
                                                   "\" (portrait, landscape, reverse-portrait, reverse-landscape or auto)");
            }
            options.orientation = *o;
        }, "WAY", "portrait, landscape, reverse-portrait, reverse-landscape or auto (as the first photo)");
    text("--scaling", [&](const std::string& v) { set_scaling(options, "--scaling", v); }, "HOW",
         "fill (crop to the page), fit (whole photo), stretch, or auto (from --border and --keep-aspect)");
    flag("--emf", [&] { options.emf = true; },
         "record the pages as enhanced metafiles, then print them through the playback module");
    // Each pair of opposite flags writes one optional, so the later flag counts. With neither
    // given it stays empty and the model's setting is kept.
    flag("--border", [&] { options.border = true; }, "print with a border");
    flag("--borderless", [&] { options.border = false; }, "print to the paper's edges");
    flag("--color", [&] { options.color = true; }, "print in colour");
    flag("--grayscale", [&] { options.color = false; }, "print in shades of grey");
    flag("--keep-aspect", [&] { options.keep_aspect = true; }, "keep the proportions when the papers differ");
    flag("--no-keep-aspect", [&] { options.keep_aspect = false; }, "stretch the page onto the paper in the printer");
    text("-n,--copies", [&](const std::string& v) { set_copies(options, "--copies", v); }, "N",
         "number of copies, within the model's range (see --list)");
    // The table's range is checked while parsing. apply_settings() later narrows the number to a
    // signed byte without another check, so a range in the table has to stay within -128 to 127.
    for (const m3cli::ImageOptionSpec& image : m3cli::kImageOptions) {
        // Captured by value below because this variable ends with the loop pass, long before the
        // callback runs.
        const auto field = field_of(image.setting);
        app.add_option_function<int>(image.name, [&options, field](int v) { options.*field = v; }, image.help)
            ->check(m3cli::int_range(image.low, image.high))
            ->type_name("N")
            ->trigger_on_parse();
    }
    text("--balance", [&](const std::string& v) { set_balance(options, v); }, "R,G,B|INDEX",
         "colour balance: offsets -128..127 each, or an entry of the model's palette");
    // Runs for each -o as it is met, so "-o copies=2 -o media=A4" sets both although options
    // otherwise keep their last value. Run once after parsing, it would see the last pair alone.
    text("-o", [&](const std::string& v) { set_attribute(options, v); }, "NAME=VALUE", "a job attribute as for lp (below)");
}

}  // namespace

// describe() needs variables to bind to, so these are made just for the help text; nothing is
// parsed into them.
std::string usage_text() {
    m3cli::ToolApp tool("m3print", "Prints photos, one a page, or a test page through the whole driver package.");
    JobOptions options;
    std::vector<std::string> photos;
    std::string output;
    describe(tool, options, photos, output);
    return tool.help();
}

ParseResult parse_options(const std::vector<std::string>& args) {
    m3cli::ToolApp tool("m3print", "Prints photos, one a page, or a test page through the whole driver package.");
    JobOptions options;
    std::vector<std::string> photos;
    std::string output;
    describe(tool, options, photos, output);
    // A value means that parsing ended the run. Status 0 carries text the user asked for, which is
    // a successful result; with any other status the text is the error.
    if (auto outcome = tool.parse_quietly(args)) {
        if (outcome->status == 0) return CommandLine{UsageRequest{outcome->text}};
        return host::Error{outcome->text};
    }
    // Without --output the string is empty and the default path set in JobOptions stays.
    if (!output.empty()) options.output = output;
    // Checks on combinations wait until here because the options may come in any order.
    if (std::count(photos.begin(), photos.end(), "-") > 1) {
        return host::Error{"standard input (-) can hold one photo only"};
    }
    options.photos.assign(photos.begin(), photos.end());
    if (options.test_page && is_reversed(options.orientation)) {
        return host::Error{"--test-page is laid out upright only: it cannot be printed in a reverse orientation"};
    }
    // --show-page and --list print information and stop, so they are accepted without a photo or
    // test page.
    if (!options.show_page && !options.list && options.photos.empty() && !options.test_page) {
        return host::Error{"nothing to print: give one or more photos or --test-page"};
    }
    return CommandLine{std::move(options)};
}

// Works on a copy of the model's defaults and changes just the fields whose option was given; on
// an error the copy is dropped and the model is untouched. A public field that is written also
// gets its bit in dmFields, the record's mark that the field holds a value. The private fields set
// here have no such mark.
host::Result<m3::DriverDevmode> apply_settings(const JobOptions& options, const ModelSettings& model) {
    m3::DriverDevmode dm = model.defaults;
    auto& pub = dm.Public;
    auto& priv = dm.Private;
    // Keeps three outcomes apart: an option left out is a success with an empty item, a match is a
    // success with the item, and an unknown value is an error that lists what can be chosen.
    auto choose = [](const std::optional<std::string>& wanted, const std::vector<NamedItem>& items,
                     const char* option) -> host::Result<std::optional<NamedItem>> {
        if (!wanted) {
            return std::optional<NamedItem>{};
        }
        if (auto item = find_item(items, *wanted)) {
            return item;
        }
        return host::Error{std::string("option ") + option + ": unknown value \"" + *wanted + "\"; the model offers " +
                           list_items(items)};
    };
    // Both paper options share one name space; each then takes only the papers of its list.
    auto choose_paper = [&](const std::optional<std::string>& wanted, const std::vector<NamedItem>& items,
                            const char* option) -> host::Result<std::optional<NamedItem>> {
        if (!wanted) return std::optional<NamedItem>{};
        const auto code = find_paper_code(model, *wanted);
        if (!code) {
            return host::Error{std::string("option ") + option + ": unknown paper \"" + *wanted +
                               "\"; the model offers " + list_items(items) + " (m3print --list shows every name)"};
        }
        // Compared by code because the lists may name the same paper differently. A paper the
        // model knows but this list lacks gets its own message below, so the user can tell it from
        // a misspelt name.
        for (const NamedItem& item : items) {
            if (item.code == *code) return std::optional<NamedItem>(item);
        }
        return host::Error{std::string("option ") + option + ": paper \"" + *wanted + "\" (" + std::to_string(*code) +
                           ") is not offered here; the model offers " + list_items(items)};
    };
    // Pairs a finished lookup with the write that follows from it, so the four options share one
    // error check and one loop.
    struct Named {
        host::Result<std::optional<NamedItem>> chosen;
        std::function<void(std::int16_t)> set;
    };
    std::optional<std::string> quality = options.quality;
    // Turns a level into a code by its place among the qualities sorted by code. With codes 300,
    // 600, 1200 and 2400, draft takes 300, high takes 2400 and normal takes index (4 - 1) / 2 = 1,
    // which is 600. With a single quality the three levels agree. The test for an empty list is
    // needed because size() - 1 would wrap around.
    if (options.quality_level && !model.qualities.empty()) {
        std::vector<NamedItem> sorted = model.qualities;
        std::sort(sorted.begin(), sorted.end(), [](const NamedItem& a, const NamedItem& b) { return a.code < b.code; });
        const std::size_t index = *options.quality_level == QualityLevel::Draft ? 0
                                  : *options.quality_level == QualityLevel::High ? sorted.size() - 1
                                                                                  : (sorted.size() - 1) / 2;
        // Passed on as text so that choose() treats it like a code typed after --quality.
        quality = std::to_string(sorted[index].code);
    }
    // The lookups run while this array is built, and the setters not before the loop below. The
    // order of the entries decides which error is reported when several values are wrong. The
    // setters hold references to pub and priv, so they must not outlive dm.
    const Named named[] = {
        {choose_paper(options.paper, model.papers, "--paper"),
         [&](std::int16_t code) {
             pub.dmPaperSize = code;
             pub.dmFields |= m3::kDmPaperSize;
         }},
        {choose_paper(options.output_paper, model.output_papers, "--output-paper"),
         [&](std::int16_t code) { priv.OutputPaperSize = code; }},
        {choose(quality, model.qualities, "--quality"),
         [&](std::int16_t code) {
             pub.dmPrintQuality = code;
             pub.dmYResolution = code;
             pub.dmFields |= m3::kDmPrintQuality | m3::kDmYResolution;
         }},
        {choose(options.media, model.media_kinds, "--media-type"),
         [&](std::int16_t code) {
             pub.dmMediaType = static_cast<std::uint16_t>(code);
             pub.dmFields |= m3::kDmMediaType;
         }},
    };
    for (const Named& n : named) {
        if (!n.chosen) {
            return host::Error{n.chosen.message()};
        }
        if (const std::optional<NamedItem>& item = *n.chosen) {
            n.set(item->code);
        }
    }
    // The record gets portrait or landscape only, so a reverse orientation is stored as its
    // upright form and its half turn is not noted here. Model and Auto leave the default
    // orientation in place.
    if (options.orientation != Orientation::Model && options.orientation != Orientation::Auto) {
        const bool portrait =
            options.orientation == Orientation::Portrait || options.orientation == Orientation::ReversePortrait;
        pub.dmOrientation = portrait ? m3::kPortrait : m3::kLandscape;
        pub.dmFields |= m3::kDmOrientation;
    }
    // Sets the lowest bit and keeps the others. Without --emf the model's value stands, so the
    // option can switch the bit on but not off.
    if (options.emf) priv.UseEMF = static_cast<std::uint16_t>(priv.UseEMF | 1u);
    if (options.border) priv.Frame = *options.border ? 1 : 0;
    if (options.color) {
        pub.dmColor = *options.color ? m3::kColor : m3::kMonochrome;
        pub.dmFields |= m3::kDmColor;
    }
    if (options.keep_aspect) priv.AspectRatio = *options.keep_aspect ? 1 : 0;
    if (options.copies) {
        // Tested as int before the count is narrowed below. The error quotes the model's limits,
        // which were not known while parsing.
        if (*options.copies < model.min_copies || *options.copies > model.max_copies) {
            return host::Error{"option --copies: " + std::to_string(*options.copies) +
                               " is outside the model's range of " + std::to_string(model.min_copies) + " to " +
                               std::to_string(model.max_copies) + " copies"};
        }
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
        // With a palette of 8 entries, 7 is the last index accepted; with an empty palette any
        // index is refused. set_balance() has already turned away negative numbers, so the cast
        // keeps the value.
        if (static_cast<std::size_t>(*options.balance_index) >= model.palette.size()) {
            return host::Error{"option --balance: palette index " + std::to_string(*options.balance_index) +
                               " is not in the model's palette of " + std::to_string(model.palette.size()) +
                               " entries"};
        }
        const auto& entry = model.palette[static_cast<std::size_t>(*options.balance_index)];
        image.IP_Red = entry[0];
        image.IP_Green = entry[1];
        image.IP_Blue = entry[2];
    }
    // After set_balance() no more than one of the two forms is present, so the order of these two
    // blocks does not matter for a parsed command line.
    if (options.balance) {
        image.IP_Red = static_cast<std::int8_t>((*options.balance)[0]);
        image.IP_Green = static_cast<std::int8_t>((*options.balance)[1]);
        image.IP_Blue = static_cast<std::int8_t>((*options.balance)[2]);
    }
    return dm;
}

std::string model_listing(const ModelSettings& model) {
    // Marks a paper by its code, as apply_settings() does for --output-paper, because names may
    // differ between the lists.
    auto held = [&](std::int16_t code) {
        return std::any_of(model.output_papers.begin(), model.output_papers.end(),
                           [&](const NamedItem& item) { return item.code == code; });
    };
    // Collects further names of the same paper from the other two lists, which find_paper_code()
    // accepts as well.
    auto other_names = [&](std::int16_t code, const std::string& name) {
        std::string names;
        for (const auto* list : {&model.output_papers, &model.source_papers}) {
            for (const NamedItem& item : *list) {
                // The search includes the quotes, so "A4" is not taken for a repeat just because
                // "A4 Plus" is already in the text.
                if (item.code == code && item.name != name && names.find("\"" + item.name + "\"") == std::string::npos) {
                    names += ", \"" + item.name + "\"";
                }
            }
        }
        return names;
    };
    std::string text = "Papers (--paper; those marked * also --output-paper, the papers the printer holds):\n";
    for (const NamedItem& paper : model.papers) {
        text += std::string(held(paper.code) ? "  * " : "    ") + std::to_string(paper.code) + "  " +
                paper.standard_name + "  \"" + paper.name + "\"" + other_names(paper.code, paper.name) + "\n";
    }
    // Adds the papers that the printer holds but the main table lacks. The loop above cannot show
    // them, though --output-paper takes them. No standard name is printed, since these are worked
    // out for the main table only.
    for (const NamedItem& paper : model.output_papers) {
        const bool in_table = std::any_of(model.papers.begin(), model.papers.end(),
                                          [&](const NamedItem& item) { return item.code == paper.code; });
        if (!in_table) text += "  * " + std::to_string(paper.code) + "  \"" + paper.name + "\"\n";
    }
    // Appends straight to text, so the order of the calls is the order in the listing.
    auto section = [&](const char* title, const std::vector<NamedItem>& items) {
        text += title;
        for (const NamedItem& item : items) text += "    " + std::to_string(item.code) + "  \"" + item.name + "\"\n";
    };
    section("Media types (--media-type):\n", model.media_kinds);
    section("Qualities (--quality):\n", model.qualities);
    text += "Copies (--copies): " + std::to_string(model.min_copies) + " to " + std::to_string(model.max_copies) + "\n";
    return text;
}

}  // namespace m3print
