// m3colorlab: applies image settings to a photo through the image library exactly as a
// printed page is processed, and writes the result as PNG; or writes a labelled contact
// sheet of every automatic-correction mode and effect.
//
//   m3colorlab [options] INPUT OUTPUT.png     (m3colorlab --help lists the options)
//
// The image settings are spelt as m3print spells them. INPUT is a PNG or JPEG file.
// M3KVCA.DLL is loaded from the driver directory of the host root (--root, else
// $M3_ROOT, else the build's root image). Exit status: 0 done, 1 the job failed,
// 2 a usage error.
#include <cstdio>
#include <optional>
#include <string>

#include "contact_sheet.h"
#include "host/paths.h"
#include "image_setting_options.h"
#include "page_pipeline.h"
#include "picture_read.h"
#include "picture_write.h"
#include "thumbnail.h"
#include "tool_cli.h"

namespace {

using namespace colorlab;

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

void describe(m3cli::ToolApp& tool, Options& o) {
    CLI::App& app = tool.app();
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.footer(m3cli::kImageSettingsHelp);
    auto& s = o.page.settings;
    s.IP_VividTone = 1;
    app.add_option("input", o.input, "the photo, PNG or JPEG")->type_name("INPUT")->required();
    app.add_option("output", o.output, "the PNG to write")->type_name("OUTPUT.png")->required();
    m3cli::add_image_setting_options(app, s);
    app.add_flag_callback("--basic", [&o] { o.page.color_mode = 0; }, "basic processing, without the picture's analysis");
    app.add_option_function<int>("--orientation", [&o](int v) { o.page.orientation = v; }, "page orientation for textures")
        ->check(CLI::IsMember({0, 90, 180, 270}))
        ->type_name("DEGREES");
    app.add_option_function<int>("--reference-width", [&o](int v) { o.page.reference_width = std::uint32_t(v); },
                                 "the page width textures are scaled for")
        ->check(m3cli::int_range(1, 1 << 20))
        ->type_name("N");
    app.add_flag("--contact-sheet", o.contact_sheet, "write a labelled sheet of every mode and effect instead");
    app.add_option("--thumb-width", o.thumb_width, "width of each picture on the contact sheet")
        ->check(m3cli::int_range(16, 4000))
        ->type_name("N");
    app.add_option("--font", o.font, "TrueType font of the contact sheet's labels")->type_name("FILE");
    app.add_option("--root", o.root, "host root holding the driver")->type_name("DIR");
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    m3cli::ToolApp tool("m3colorlab", "Applies image settings to a photo through the image library as a printed page "
                                      "is processed, and writes the result as PNG; or writes a labelled contact sheet.");
    describe(tool, o);
    if (auto stop = tool.parse(argc, argv)) return stop->status;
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
