// m3settings: opens the settings sheet of a printer, the way the printer's "Printing
// preferences" open it, and saves the settings on Apply. Headless, a script drives the
// pages and each page can be written as a PNG picture.
#include <fstream>
#include <iostream>

#include "host/paths.h"
#include "page_picture.h"
#include "settings_script.h"
#include "tool_cli.h"

namespace {

constexpr const char* kDescription = R"(Opens the settings sheet (Setup, Layout, Color, Utility and About pages) of a
printer of the host root and saves the settings as the printer's defaults on
Apply; m3print then prints with them wherever its command line gives no option.)";

constexpr const char* kFooter = R"(Headless (--script): the script's steps work the pages as a person would, one
step a line ('#' starts a comment):
  page NAME            Setup, Layout, Color, Utility or About to the front
  choose CONTROL N     pick entry N (from 0) of a list
  click CONTROL        press a button, toggle a check box, pick a radio button
  type CONTROL TEXT    replace an edit field's text
  slide CONTROL POS    move a slider (brightness, saturation, contrast: 0 to 255,
                       128 is no change; sharpness 0 to 4)
  palette CELL         click a cell of the colour palette (0 to 80)
  snapshot             write the page in front as PNG (with --png-prefix)
  apply                save the settings as the printer's defaults
  cancel               drop the changes since the last apply
CONTROL is an identifier or a name: paper, output-paper, keep-aspect, media,
quality, portrait, landscape, copies, collate, descending, color, monochrome,
border, borderless, pages-per-sheet, page-order, page-border, vivid-tone,
brightness, saturation, contrast, sharpness, effect, white-balance,
noise-reduction, preview, defaults.
With --png-prefix P every page is written to P-<page>.png after the script.
Exit status: 0 done, 1 a step or the saving failed, 2 wrong arguments or no sheet.
)";

}  // namespace

int main(int argc, char** argv) {
    std::string printer = "M3 Photo";
    std::string script_file;
    std::string png_prefix;
    bool about_only = false;
    m3cli::ToolApp tool("m3settings", kDescription);
    CLI::App& app = tool.app();
    app.footer(kFooter);
    app.add_option_function<std::string>("--root", [](const std::string& v) { host::set_root_directory(v); },
                                         "host root holding the driver and the printer ($M3_ROOT, else the build's)")
        ->type_name("DIR");
    app.add_option("--printer", printer, "the printer whose settings to edit (default \"M3 Photo\")")->type_name("NAME");
    app.add_option("--script", script_file, "run headless: the steps of FILE (- reads standard input)")->type_name("FILE");
    app.add_option("--png-prefix", png_prefix, "write each page as P-<page>.png")->type_name("P");
    app.add_flag("--about", about_only, "the About page alone");
    if (auto stop = tool.parse(argc, argv)) return stop->status;

    if (script_file.empty()) {
        std::cerr << "m3settings: this build shows the sheet headless only: give --script FILE\n";
        return 2;
    }
    std::string text;
    if (script_file == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        std::ifstream in(script_file, std::ios::binary);
        if (!in) {
            std::cerr << "m3settings: cannot read the script " << script_file << "\n";
            return 2;
        }
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto steps = m3settings::parse_script(text);
    if (!steps) {
        std::cerr << "m3settings: " << steps.message() << "\n";
        return 2;
    }
    auto sheet = uc2k::SettingsSheet::open(std::u16string(printer.begin(), printer.end()), about_only ? 2 : 1);
    if (!sheet) {
        std::cerr << "m3settings: " << sheet.message() << "\n";
        return 2;
    }
    auto snapshot = [&](uc2k::SettingsSheet& s) -> host::Status {
        if (png_prefix.empty()) return host::Error{"snapshot needs --png-prefix"};
        ui2k::HeadlessDialog& page = s.page(s.current());
        return m3settings::write_page_png(s, page, png_prefix + "-" + m3settings::page_name(page.template_id()) + ".png");
    };
    if (auto status = m3settings::run_script(**sheet, *steps, snapshot); !status) {
        std::cerr << "m3settings: " << status.message() << "\n";
        return 1;
    }
    if (!png_prefix.empty()) {
        for (std::size_t i = 0; i < (*sheet)->page_count(); ++i) {
            ui2k::HeadlessDialog& page = (*sheet)->page(i);
            (*sheet)->select(i);
            const std::string file = png_prefix + "-" + m3settings::page_name(page.template_id()) + ".png";
            if (auto status = m3settings::write_page_png(**sheet, page, file); !status) {
                std::cerr << "m3settings: " << status.message() << "\n";
                return 1;
            }
        }
    }
    return 0;
}
