// m3print --preview on a real X11 desktop (Xvfb): the preview comes up as a window, a
// screenshot shows the page in it, and a click on Print prints the job. Skipped, saying
// why, where Xvfb, xdotool or ImageMagick's import is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "picture_read.h"
#include "tool_run.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool installed(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string slurp(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits up to `limit` for `file` to hold something.
bool wait_for(const fs::path& file, std::chrono::milliseconds limit) {
    for (auto waited = 0ms; waited < limit; waited += 100ms) {
        std::error_code ec;
        if (fs::exists(file, ec) && fs::file_size(file, ec) > 0) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

class M3PrintDesktopPreview : public m3test::ToolRunTest {
protected:
    M3PrintDesktopPreview() : ToolRunTest("m3print-desktop-test") {}

    void SetUp() override {
        ToolRunTest::SetUp();
        for (const char* program : {"Xvfb", "xdotool", "import"}) {
            if (!installed(program)) GTEST_SKIP() << program << " is not installed (see the README's setup)";
        }
        // A display number of this process's own.
        display_ = ":" + std::to_string(200 + getpid() % 500);
        const std::string start = "Xvfb " + display_ + " -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & echo $! > " +
                                  (dir / "xvfb.pid").string();
        ASSERT_EQ(std::system(start.c_str()), 0);
        ASSERT_TRUE(wait_for(dir / "xvfb.pid", 5s));
        xvfb_ = std::stoi(slurp(dir / "xvfb.pid"));
        const fs::path socket = "/tmp/.X11-unix/X" + display_.substr(1);
        for (auto waited = 0ms; waited < 10s && !fs::exists(socket); waited += 100ms) std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(fs::exists(socket)) << "Xvfb did not start on " << display_;
    }

    void TearDown() override {
        if (xvfb_ > 0) ::kill(xvfb_, SIGTERM);
        ToolRunTest::TearDown();
    }

    // A shell command on the test's display, its output.
    std::string on_display(const std::string& command) const {
        const fs::path out = dir / "command.out";
        std::system(("DISPLAY=" + display_ + " " + command + " > " + out.string() + " 2>&1").c_str());
        return slurp(out);
    }

    std::string display_;
    pid_t xvfb_ = -1;
};

TEST_F(M3PrintDesktopPreview, PreviewWindowShowsThePageAndPrintPrints) {
    const fs::path output = dir / "desktop.prn";
    // The desktop libraries keep a few allocations of their own to the end; a sanitized
    // m3print is told to overlook those, as the window system's own desktop test does.
    const std::string run = std::string("(LSAN_OPTIONS=suppressions=") + M3_DESKTOP_LSAN_SUPPRESSIONS + " DISPLAY=" +
                            display_ + " " + M3PRINT_PROGRAM + " --root " + M3PRINT_ROOT +
                            " --test-page --preview --output " + output.string() + " > " + (dir / "m3print.log").string() +
                            " 2>&1; echo $? > " + (dir / "m3print.status").string() + ") &";
    ASSERT_EQ(std::system(run.c_str()), 0);

    const std::string window = on_display("timeout 30 xdotool search --sync --name 'Print Preview' | head -n 1");
    ASSERT_FALSE(window.empty()) << "no preview window came up: " << slurp(dir / "m3print.log");
    const std::string id = window.substr(0, window.find('\n'));
    const std::string geometry = on_display("xdotool getwindowgeometry --shell " + id);
    int x = -1, y = -1;
    std::istringstream lines(geometry);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("X=", 0) == 0) x = std::stoi(line.substr(2));
        if (line.rfind("Y=", 0) == 0) y = std::stoi(line.substr(2));
    }
    ASSERT_GE(x, 0) << geometry;
    ASSERT_GE(y, 0) << geometry;

    // The screenshot: the page lies in the preview control, a white sheet with the test
    // page's colours on it, not an empty face.
    std::this_thread::sleep_for(500ms);
    const fs::path shot = dir / "screen.png";
    on_display("import -window root " + shot.string());
    auto screen = picture::read_picture(shot);
    ASSERT_TRUE(screen) << screen.message();
    int white = 0, coloured = 0;
    for (int py = y + 20; py < y + 430; py += 3) {
        for (int px = x + 20; px < x + 340; px += 3) {
            const std::uint8_t* p = screen->at(px, py);
            if (p[0] > 245 && p[1] > 245 && p[2] > 245) ++white;
            if (std::abs(p[0] - p[1]) > 60 || std::abs(p[1] - p[2]) > 60) ++coloured;
        }
    }
    EXPECT_GT(white, 3000) << "no paper in the preview";
    EXPECT_GT(coloured, 100) << "no picture on the paper";
    EXPECT_FALSE(fs::exists(dir / "m3print.status")) << "the job did not wait for the preview";

    // Print: the button right of Adjust.
    on_display("xdotool mousemove " + std::to_string(x + 212) + " " + std::to_string(y + 465) + " click 1");
    ASSERT_TRUE(wait_for(dir / "m3print.status", 30s)) << "m3print did not end after Print";
    EXPECT_EQ(std::stoi(slurp(dir / "m3print.status")), 0) << slurp(dir / "m3print.log");
    EXPECT_GT(fs::file_size(output), 0u);
}

}  // namespace
