// m3settings run as a person runs it, and m3print printing with what it saved.
#include <filesystem>
#include <fstream>
#include <numeric>

#include "picture_read.h"
#include "picture_write.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDriverFolder = "C/WINDOWS/system32/spool/drivers/w32x86/3";

// Each test builds a root with make_root(), changes its settings through the program, then calls
// print() on the same root to see what a separate m3print process picks up. The root folder is the
// only thing that carries settings from one program to the other.
class M3Settings : public m3test::ToolRunTest {
protected:
    M3Settings() : ToolRunTest("m3settings-test") {}

    // A host root with the built driver and one printer, "M3 Photo".
    fs::path make_root(const std::string& name) const {
        const fs::path root = dir / name;
        fs::create_directories(root / kDriverFolder);
        // The target folder already exists, so the contents of the image's folder land directly in
        // it, subfolders included.
        fs::copy(fs::path(M3_ROOT_IMAGE) / kDriverFolder, root / kDriverFolder, fs::copy_options::recursive);
        // The unnamed stream closes at the end of the statement, so the file is complete on disk
        // before a program is started on this root.
        std::ofstream(root / "C/WINDOWS/system32/spool/printers.ini")
            << "[Printer M3 Photo]\nPort = FILE:\nDriver = M3 Photo Driver\n";
        return root;
    }
    // The script file is rewritten on each call, so one test can run several scripts in turn.
    // `extra` goes after the fixed arguments.
    m3test::RunResult settings(const fs::path& root, const std::string& script,
                               const std::vector<std::string>& extra = {}) const {
        std::ofstream(dir / "script.txt") << script;
        std::vector<std::string> command = {M3SETTINGS_PROGRAM, "--root", root.string(), "--script",
                                            (dir / "script.txt").string()};
        command.insert(command.end(), extra.begin(), extra.end());
        return run_program(command);
    }
    // Prints a photo of a dark grey with a lighter middle; the stream's job lines and the
    // mean of the page as printed.
    std::pair<std::string, double> print(const fs::path& root, const std::string& name,
                                         const std::vector<std::string>& options = {}) const {
        const fs::path photo = dir / "photo.png";
        // The photo is made once and reused while it exists, so prints compared within a test
        // start from the same picture. The lighter middle is 150 by 100 of 300 by 200 pixels, a
        // quarter of the area, which puts the photo's own mean at 70 + 60 / 4 = 85.
        if (!fs::exists(photo)) {
            picture::RgbImage image = picture::blank_image(300, 200, 70);
            for (int y = 50; y < 150; ++y) {
                for (int x = 75; x < 225; ++x) std::fill(image.at(x, y), image.at(x, y) + 3, std::uint8_t{130});
            }
            EXPECT_TRUE(picture::write_png(photo, image));
        }
        std::vector<std::string> command = {M3PRINT_PROGRAM, "--root", root.string(), photo.string(), "--output",
                                            (dir / (name + ".prn")).string(), "--preview-prefix", (dir / name).string()};
        command.insert(command.end(), options.begin(), options.end());
        const auto run = run_program(command);
        // The checks here are EXPECT ones because ASSERT can only return from a void function.
        // After a failure the helper goes on and still returns a pair.
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string stream = m3test::read_text(dir / (name + ".prn"));
        std::string lines;
        // Each match is copied up to and including its newline, which the + 1 takes in. The next
        // search begins one character further on, or it would find the same match forever.
        for (std::size_t at = stream.find("@VTL SET"); at != std::string::npos; at = stream.find("@VTL SET", at + 1)) {
            lines += stream.substr(at, stream.find('\n', at) - at + 1);
        }
        auto page = picture::read_picture(dir / (name + "-1.png"));
        EXPECT_TRUE(page) << page.message();
        double mean = 0;
        // The mean runs over the single channel values, not over pixels. Starting from 0.0 makes
        // the sum a double, so a large page cannot overflow an int. An unreadable page leaves the
        // mean at 0.
        if (page) mean = std::accumulate(page->pixels.begin(), page->pixels.end(), 0.0) / static_cast<double>(page->pixels.size());
        return {lines, mean};
    }
};

TEST_F(M3Settings, WhatItAppliesIsWhatM3PrintPrintsWithoutOptions) {
    const fs::path root = make_root("saved");
    const auto run = settings(root,
                              "page Setup\n"
                              "click border      # borderless off\n"
                              "type copies 3\n"
                              "page Color\n"
                              "slide brightness 148   # +20\n"
                              "apply\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto [saved_lines, saved_mean] = print(root, "saved");
    EXPECT_NE(saved_lines.find("@VTL SET BORDERLESS = OFF"), std::string::npos) << saved_lines;
    // The space after the number belongs to the check: without it, 30 copies would match as well.
    EXPECT_NE(saved_lines.find("@VTL SET COPIES = 3 "), std::string::npos) << saved_lines;

    // The same page with the model's defaults but the same border and copies: darker.
    const fs::path plain = make_root("plain");
    // A fresh root keeps the saved settings out of this print. The options repeat the saved border
    // and copies, so brightness is the setting left to explain a difference in the mean.
    const auto [plain_lines, plain_mean] = print(plain, "plain", {"--border", "--copies", "3"});
    EXPECT_NE(plain_lines.find("@VTL SET BORDERLESS = OFF"), std::string::npos);
    EXPECT_GT(saved_mean, plain_mean + 1.5) << "brightness +20 through the automatic correction";


    // Options on m3print's command line still win over the saved settings.
    const auto [option_lines, option_mean] = print(root, "option", {"--borderless", "--copies", "2"});
    EXPECT_NE(option_lines.find("@VTL SET BORDERLESS = ON"), std::string::npos) << option_lines;
    EXPECT_NE(option_lines.find("@VTL SET COPIES = 2 "), std::string::npos) << option_lines;
    (void)option_mean;
}

// The real property sheet, worked by the window system's input script headless: what it
// applies is what m3print prints with, and its snapshot is the sheet as shown.
TEST_F(M3Settings, TheWindowSheetAppliesWhatM3PrintPrints) {
    const fs::path root = make_root("window");
    // The copies field goes from "1" to "31" when the 3 is typed in front; End then moves the
    // caret behind the 1 and Backspace deletes it, leaving "3". The snapshot must come before the
    // click on OK, which closes the sheet.
    std::ofstream(dir / "input.txt") << "check 1013\n"       // with border
                                        "type 1007 3\n"      // 3 before the 1 there
                                        "key end\n"
                                        "key backspace\n"
                                        "pick 12320 2\n"     // the Color tab
                                        "drag 3001 148\n"    // brightness +20
                                        "snapshot color.png\n"
                                        "click 1\n";         // OK
    const auto run = run_program({M3SETTINGS_PROGRAM, "--root", root.string(), "--input", (dir / "input.txt").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto [lines, mean] = print(root, "window");
    EXPECT_NE(lines.find("@VTL SET BORDERLESS = OFF"), std::string::npos) << lines;
    EXPECT_NE(lines.find("@VTL SET COPIES = 3 "), std::string::npos) << lines;
    const auto [plain_lines, plain_mean] = print(make_root("window-plain"), "window-plain", {"--border", "--copies", "3"});
    (void)plain_lines;
    // The same margin as in the scripted test, since both move the brightness slider to 148.
    EXPECT_GT(mean, plain_mean + 1.5);
    auto shot = picture::read_picture(dir / "color.png");
    ASSERT_TRUE(shot) << shot.message();
    EXPECT_GT(shot->width, 300);
}

// A step that cannot act stops the script; the sheet closes without saving.
TEST_F(M3Settings, AWindowScriptThatCannotActFailsAndSavesNothing) {
    const fs::path root = make_root("window");
    // The border is checked before the failing step, so there is a change that could be lost. The
    // last line is the OK click, which would save that change if the script ran on past 9999.
    std::ofstream(dir / "input.txt") << "check 1013\nclick 9999\nclick 1\n";
    const auto run = run_program({M3SETTINGS_PROGRAM, "--root", root.string(), "--input", (dir / "input.txt").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("9999"), std::string::npos) << run.err;
    const auto [lines, mean] = print(root, "stopped");
    (void)mean;
    EXPECT_NE(lines.find("@VTL SET BORDERLESS = ON"), std::string::npos) << lines;
}

TEST_F(M3Settings, NothingIsSavedWithoutApplyOrAfterCancel) {
    const fs::path root = make_root("root");
    // The apply after cancel has no effect, yet the script still ends with status 0.
    ASSERT_EQ(settings(root, "click border\ntype copies 4\ncancel\napply\n").status, 0);
    // A second run on the same root changes another setting and ends without apply. The single
    // print below then covers both ways of leaving the settings alone.
    ASSERT_EQ(settings(root, "click monochrome\n").status, 0);
    const auto [lines, mean] = print(root, "page");
    (void)mean;
    EXPECT_NE(lines.find("@VTL SET COPIES = 1 "), std::string::npos) << lines;
    EXPECT_NE(lines.find("@VTL SET RENDERMODE = COLOR"), std::string::npos) << lines;
    EXPECT_NE(lines.find("@VTL SET BORDERLESS = ON"), std::string::npos) << lines;
}

TEST_F(M3Settings, WritesEveryPageAsAPicture) {
    const fs::path root = make_root("root");
    // The prefix is joined to each page's name, giving sheet-Setup.png and so on. The script has
    // no snapshot step and names just one page, but pictures of all five are expected.
    const auto run = settings(root, "page Layout\nchoose pages-per-sheet 2\n", {"--png-prefix", (dir / "sheet").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* page : {"Setup", "Layout", "Color", "Utility", "About"}) {
        auto picture = picture::read_picture(dir / (std::string("sheet-") + page + ".png"));
        ASSERT_TRUE(picture) << page << ": " << picture.message();
        EXPECT_GT(picture->height, 100) << page;
    }
}

// `message` is a fragment looked for anywhere in stderr, so an entry can leave out the parts of
// the text it does not care about.
struct ScriptFault {
    const char* name;
    const char* script;
    int status;
    const char* message;
};

// Lets GoogleTest show a failing parameter by its name instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const ScriptFault& f) { return out << f.name; }

class M3SettingsScripts : public M3Settings, public ::testing::WithParamInterface<ScriptFault> {};

TEST_P(M3SettingsScripts, AreRefusedWithTheirLine) {
    const fs::path root = make_root("root");
    const auto run = settings(root, GetParam().script);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

const ScriptFault kScriptFaults[] = {
    {"unknown_step", "page Setup\nwiggle copies\n", 2, "script line 2: unknown step \"wiggle\""},
    {"missing_value", "type copies\n", 2, "script line 1: \"type\" takes 2 value(s)"},
    {"unknown_control", "click sparkle\n", 1, "script line 1: unknown control \"sparkle\""},
    {"control_of_another_page", "page Setup\nslide brightness 10\n", 1, "the Setup page has no control \"brightness\""},
    {"disabled_control", "click collate\n", 1, "control \"collate\" is disabled"},
    {"entry_out_of_the_list", "choose media 9\n", 1, "the list has 3 entries"},
    {"slider_out_of_range", "page Color\nslide sharpness 9\n", 1, "the slider goes from 0 to 4"},
    {"unknown_page", "page Extras\n", 1, "the sheet has no page \"Extras\""},
    {"snapshot_without_prefix", "snapshot\n", 1, "snapshot needs --png-prefix"},
};
// The names become part of the test names, so they must be unique and keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Faults, M3SettingsScripts, ::testing::ValuesIn(kScriptFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(M3Settings, RefusesAPrinterTheSpoolerDoesNotKnow) {
    const fs::path root = make_root("root");
    // The script itself is valid, so the status of 2 comes from the printer name alone.
    const auto run = settings(root, "apply\n", {"--printer", "Nowhere"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("no printer named \"Nowhere\""), std::string::npos) << run.err;
}

}  // namespace
