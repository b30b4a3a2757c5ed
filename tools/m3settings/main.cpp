// m3settings: opens the settings sheet of a printer, the way the printer's "Printing
// preferences" open it, and saves the settings on Apply. On a desktop (or headless with
// the window system's input script) it is the real property sheet; with --script a
// script drives the pages on stand-in windows and each page can be written as PNG.
#include <fstream>
#include <iostream>

#include "host/paths.h"
#include "host/window/backend.h"
#include "window_sheet.h"
#include "page_picture.h"
#include "settings_script.h"
#include "tool_cli.h"

namespace {

// Printed by --help, so the page names and the effect of Apply described here have to stay in step
// with what the sheet does.
constexpr const char* kDescription = R"(Opens the settings sheet (Setup, Layout, Color, Utility and About pages) of a
printer of the host root and saves the settings as the printer's defaults on
Apply; m3print then prints with them wherever its command line gives no option.)";

// Help text only: nothing here is parsed. The control names repeat the keys of control_names(),
// the steps repeat kVerbs, and the palette range 0 to 80 repeats the check in run_script, so a
// change in settings_script.cpp needs the same change here.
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
On a desktop (--desktop, or DISPLAY set and no --script) the sheet opens as a
window; --input FILE runs that same window headless with the window system's input
script instead (click, check, pick, drag, type, key, snapshot FILE.png, close).
Exit status: 0 done, 1 a step or the saving failed, 2 wrong arguments or no sheet.
)";

// Runs the real sheet on the given backend and returns the exit status. Whatever fails before the
// sheet is open (display, input script, opening) gives 2; a failure while it runs or in a scripted
// step gives 1.
int run_window_sheet(const std::string& printer, bool about_only, host::win::Backend backend,
                     const std::string& input_file) {
    if (auto started = host::win::start_display(backend); !started) {
        std::cerr << "m3settings: " << started.message() << "\n";
        return 2;
    }
    // The input script is loaded after the display has started and before the sheet opens, so a
    // script that can't be loaded ends the run without a sheet ever being shown.
    if (!input_file.empty()) {
        if (auto loaded = host::win::load_input_script(input_file); !loaded) {
            std::cerr << "m3settings: " << loaded.message() << "\n";
            return 2;
        }
    }
    auto sheet = uc2k::WindowSheet::open(std::u16string(printer.begin(), printer.end()), about_only ? 2 : 1);
    if (!sheet) {
        std::cerr << "m3settings: " << sheet.message() << "\n";
        return 2;
    }
    auto ran = (*sheet)->run();
    if (!ran) {
        std::cerr << "m3settings: " << ran.message() << "\n";
        return 1;
    }
    // A failed input step is reported apart from the result of run(), so it is asked for here even
    // when run() succeeded. Without an input file there are no steps to fail.
    if (!input_file.empty() && !host::win::script_error().empty()) {
        std::cerr << "m3settings: " << host::win::script_error() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string printer = "M3 Photo";
    std::string script_file;
    std::string png_prefix;
    bool about_only = false;
    bool desktop = false;
    std::string input_file;
    m3cli::ToolApp tool("m3settings", kDescription);
    CLI::App& app = tool.app();
    app.footer(kFooter);
    // The callback runs while the command line is parsed, so the root is set before a sheet is
    // opened on either path below.
    app.add_option_function<std::string>("--root", [](const std::string& v) { host::set_root_directory(v); },
                                         "host root holding the driver and the printer ($M3_ROOT, else the build's)")
        ->type_name("DIR");
    app.add_option("--printer", printer, "the printer whose settings to edit (default \"M3 Photo\")")->type_name("NAME");
    app.add_option("--script", script_file, "run headless: the steps of FILE (- reads standard input)")->type_name("FILE");
    app.add_option("--png-prefix", png_prefix, "write each page as P-<page>.png")->type_name("P");
    app.add_flag("--about", about_only, "the About page alone");
    auto* desktop_flag = app.add_flag("--desktop", desktop, "open the sheet as a window on the desktop ($DISPLAY)");
    auto* input_option = app.add_option("--input", input_file, "run the real sheet headless with the window system's input script FILE")
                             ->type_name("FILE");
    // CLI11 applies an exclusion in both directions, so giving both options is a parse error in
    // whichever order they come. The choice of backend below relies on this.
    desktop_flag->excludes(input_option);
    // A value here means the run ends at once with the status it carries; an empty one means the
    // arguments were taken and work goes on.
    if (auto stop = tool.parse(argc, argv)) return stop->status;

    if (!script_file.empty() && (desktop || !input_file.empty())) {
        std::cerr << "m3settings: --script drives the stand-in pages; it does not go with --desktop or --input\n";
        return 2;
    }
    // Without --desktop, an input file is what led here, so the backend is headless.
    if (desktop || !input_file.empty()) {
        return run_window_sheet(printer, about_only, desktop ? host::win::Backend::desktop : host::win::Backend::headless,
                                input_file);
    }
    // With none of the three options, an available desktop gets the window. Otherwise there is
    // nothing to drive the sheet, and the run ends with 2 instead of waiting.
    if (script_file.empty()) {
        if (host::win::desktop_available()) return run_window_sheet(printer, about_only, host::win::Backend::desktop, {});
        std::cerr << "m3settings: no desktop here ($DISPLAY): give --desktop on one, or --script / --input FILE\n";
        return 2;
    }
    std::string text;
    if (script_file == "-") {
        // Stream buffer iterators take the bytes as they are, keeping blanks and line ends;
        // formatted reading would drop the line breaks that separate the steps.
        text.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        // Binary mode leaves the carriage returns of CRLF files in the text; parse_script drops
        // them at the end of each line.
        std::ifstream in(script_file, std::ios::binary);
        if (!in) {
            std::cerr << "m3settings: cannot read the script " << script_file << "\n";
            return 2;
        }
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The whole script is parsed before the sheet opens, so an unknown step on the last line stops
    // the run with 2 before any earlier step has been carried out.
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
    // Called by run_script for each snapshot step. The missing prefix is reported from here, so
    // the message gets the script's line number and the status is 1. The file is named after the
    // page in front, for example P-Setup.png, so two snapshots of one page go to the same name.
    auto snapshot = [&](uc2k::SettingsSheet& s) -> host::Status {
        if (png_prefix.empty()) return host::Error{"snapshot needs --png-prefix"};
        ui2k::HeadlessDialog& page = s.page(s.current());
        return m3settings::write_page_png(s, page, png_prefix + "-" + m3settings::page_name(page.template_id()) + ".png");
    };
    // The first failing step ends the run, and the closing pictures below are then not written.
    // Settings saved by an earlier apply are not taken back here.
    if (auto status = m3settings::run_script(**sheet, *steps, snapshot); !status) {
        std::cerr << "m3settings: " << status.message() << "\n";
        return 1;
    }
    // The closing pictures use the same names as the snapshot step, so they show the state after
    // the last step. Each page is brought to the front in turn, which leaves the last one
    // selected.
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
