// m3colorlab: applies image settings to a photo through the image library exactly as a
// printed page is processed, and writes the result as PNG; or writes a labelled contact
// sheet of every automatic-correction mode and effect.
//
//   m3colorlab INPUT OUTPUT.png [--vivid N] [--effect N] [--brightness N] [--saturation N]
//              [--contrast N] [--red N] [--green N] [--blue N] [--white] [--edge N] [--noise]
//              [--basic] [--orientation 0|90|180|270] [--reference-width N]
//              [--contact-sheet] [--thumb-width N] [--font FILE] [--root DIR]
//
// INPUT is a PNG or JPEG file. M3KVCA.DLL is loaded from the driver directory of the host
// root (--root, else $M3_ROOT, else the build's root image).
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "contact_sheet.h"
#include "host/paths.h"
#include "page_pipeline.h"
#include "picture_read.h"
#include "picture_write.h"
#include "thumbnail.h"

namespace {

using namespace colorlab;

const char* const kUsage =
    "usage: m3colorlab INPUT OUTPUT.png [--vivid N] [--effect N] [--brightness N] [--saturation N]\n"
    "                  [--contrast N] [--red N] [--green N] [--blue N] [--white] [--edge N] [--noise]\n"
    "                  [--basic] [--orientation 0|90|180|270] [--reference-width N]\n"
    "                  [--contact-sheet] [--thumb-width N] [--font FILE] [--root DIR]\n";

struct Options {
    std::string input, output;
    PageOptions page;
    bool contact_sheet = false;
    int thumb_width = 360;
    std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::optional<std::string> root;
};

int fail(const std::string& message) {
    std::fprintf(stderr, "m3colorlab: %s\n", message.c_str());
    return 1;
}

bool parse_int(std::string_view text, int low, int high, int& out) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || v < low || v > high) return false;
    out = v;
    return true;
}

std::optional<std::string> parse(int argc, char** argv, Options& o) {
    std::vector<std::string> positional;
    auto& s = o.page.settings;
    struct Setting {
        const char* flag;
        std::int8_t* target;
        int low, high;
    };
    const Setting settings[] = {{"--vivid", &s.IP_VividTone, 0, 4},        {"--effect", &s.IP_EffectType, 0, 11},
                                {"--brightness", &s.IP_Brightness, -128, 127}, {"--saturation", &s.IP_Saturation, -128, 127},
                                {"--contrast", &s.IP_Contrast, -128, 127},   {"--red", &s.IP_Red, -128, 127},
                                {"--green", &s.IP_Green, -128, 127},         {"--blue", &s.IP_Blue, -128, 127},
                                {"--edge", &s.IP_Edge, 0, 4}};
    s.IP_VividTone = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string_view(argv[++i]);
        };
        bool matched = false;
        for (const Setting& st : settings) {
            if (arg != st.flag) continue;
            int v;
            const auto text = value();
            if (!text || !parse_int(*text, st.low, st.high, v))
                return std::string(st.flag) + " needs a number from " + std::to_string(st.low) + " to " + std::to_string(st.high);
            *st.target = std::int8_t(v);
            matched = true;
        }
        if (matched) continue;
        int v;
        if (arg == "--white") {
            s.IP_White = 1;
        } else if (arg == "--noise") {
            s.IP_Noise = 1;
        } else if (arg == "--basic") {
            o.page.color_mode = 0;
        } else if (arg == "--contact-sheet") {
            o.contact_sheet = true;
        } else if (arg == "--orientation") {
            const auto text = value();
            if (!text || !parse_int(*text, 0, 270, v) || v % 90) return std::string("--orientation needs 0, 90, 180 or 270");
            o.page.orientation = v;
        } else if (arg == "--reference-width") {
            const auto text = value();
            if (!text || !parse_int(*text, 1, 1 << 20, v)) return std::string("--reference-width needs a positive number");
            o.page.reference_width = std::uint32_t(v);
        } else if (arg == "--thumb-width") {
            const auto text = value();
            if (!text || !parse_int(*text, 16, 4000, v)) return std::string("--thumb-width needs a number from 16 to 4000");
            o.thumb_width = v;
        } else if (arg == "--font" || arg == "--root") {
            const auto text = value();
            if (!text) return std::string(arg) + " needs a path";
            (arg == "--font" ? o.font : o.root.emplace()) = std::string(*text);
        } else if (arg == "--help" || arg == "-h") {
            return std::string("");
        } else if (!arg.empty() && arg[0] == '-') {
            return "unknown option " + std::string(arg);
        } else {
            positional.emplace_back(arg);
        }
    }
    if (positional.size() != 2) return std::string("needs an input and an output file");
    o.input = positional[0];
    o.output = positional[1];
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (auto problem = parse(argc, argv, o)) {
        if (!problem->empty()) std::fprintf(stderr, "m3colorlab: %s\n", problem->c_str());
        std::fputs(kUsage, stderr);
        return problem->empty() ? 0 : 2;
    }
    if (o.root) host::set_root_directory(*o.root);

    auto read = picture::read_picture(o.input);
    if (!read) return fail(read.message());
    RgbImage image = std::move(*read);

    auto loaded = ImageLibrary::load();
    if (!loaded) return fail(loaded.message() + " (host root " + host::root_directory().string() + ")");
    const ImageLibrary& lib = *loaded;

    RgbImage result;
    if (o.contact_sheet) {
        auto font = LabelFont::open(o.font, 15);
        if (!font) return fail(font.message());
        PageOptions base = o.page;
        if (!base.reference_width) base.reference_width = std::uint32_t(image.width);  // textures as on the print
        const RgbImage thumb = shrink_to_width(image, o.thumb_width);
        if (std::string error = build_contact_sheet(lib, *font, thumb, base, result); !error.empty())
            return fail(error);
    } else {
        if (std::string error = lib.process(image, o.page); !error.empty()) return fail(error);
        result = std::move(image);
    }
    if (auto status = picture::write_png(o.output, result); !status) return fail(status.message());
    std::printf("%s: %d x %d\n", o.output.c_str(), result.width, result.height);
    return 0;
}
