// m3print with the preview: played from a script it prints what the script accepted,
// or nothing when it cancels; a wrong script or a missing desktop stops the run before
// anything prints.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "page_image.h"
#include "picture_read.h"
#include "stream_parser.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

using m3test::RunResult;

// Where a dialog's client area starts in its picture: below the caption, inside the frame.
struct Origin {
    int x, y;
};
Origin client_origin(const picture::RgbImage& image, int client_width, int client_height) {
    const int frame = (image.width - client_width) / 2;
    return {frame, image.height - client_height - frame};
}

// The dialog's face: the margin left of the preview dialog's buttons.
std::array<std::uint8_t, 3> face_of(const picture::RgbImage& image, Origin at) {
    const std::uint8_t* p = image.at(at.x + 4, at.y + 446);
    return {p[0], p[1], p[2]};
}
bool same(const std::uint8_t* p, const std::array<std::uint8_t, 3>& c) { return p[0] == c[0] && p[1] == c[1] && p[2] == c[2]; }

double luma(const picture::RgbImage& image, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sum += image.at(x, y)[0] + image.at(x, y)[1] + image.at(x, y)[2];
    return sum / ((x1 - x0) * (y1 - y0) * 3.0);
}

class M3PrintPreview : public m3test::ToolRunTest {
protected:
    M3PrintPreview() : ToolRunTest("m3print-preview-test") {}

    RunResult print(const std::string& output, std::vector<std::string> extra, std::vector<std::string> env = {}) const {
        std::vector<std::string> command = {M3PRINT_PROGRAM, "--root", M3PRINT_ROOT, "--test-page",
                                            "--output", (dir / output).string()};
        command.insert(command.end(), extra.begin(), extra.end());
        m3test::RunOptions options;
        options.environment = std::move(env);
        return run_program(command, options);
    }

    std::string script(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }

    // The mean RGB sample of the printed page.
    double mean_printed(const std::string& output) const {
        const std::string bytes = m3test::read_text(dir / output);
        const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        const auto stream = m3::stream::parse_stream(view);
        EXPECT_EQ(stream.pages.size(), 1u);
        if (stream.pages.empty()) return 0;
        auto image = m3::stream::decode_page_image(stream.pages.front(), view);
        EXPECT_TRUE(image) << image.message();
        if (!image) return 0;
        return std::accumulate(image->pixels.begin(), image->pixels.end(), 0.0) /
               static_cast<double>(image->pixels.size());
    }
};

TEST_F(M3PrintPreview, CancelInThePreviewPrintsNothingAndSaysSo) {
    const RunResult r = print("cancelled.prn", {"--preview-script", script("s", "adjust\nbrightness 60\nok\ncancel\n")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the job was cancelled in the preview; nothing was printed"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "cancelled.prn"));
}

TEST_F(M3PrintPreview, AcceptedPreviewPrintsWhatItShowed) {
    ASSERT_EQ(print("plain.prn", {}).status, 0);
    const RunResult same = print("same.prn", {"--preview-script", script("same", "adjust\nok\nok\n")});
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(m3test::read_text(dir / "same.prn"), m3test::read_text(dir / "plain.prn"));
    const RunResult bright = print("bright.prn", {"--preview-script", script("bright", "adjust\nbrightness 80\nok\nok\n")});
    ASSERT_EQ(bright.status, 0) << bright.err;
    EXPECT_GT(mean_printed("bright.prn"), mean_printed("plain.prn") + 5);
}

// The pictures a scripted preview leaves beside its script, one for each dialog shown
// and each change in it: the page is in them, and the adjusted picture is brighter.
TEST_F(M3PrintPreview, ScriptedPreviewLeavesAPictureOfEachDialogShown) {
    const RunResult r = print("pictured.prn", {"--preview-script", script("pictured", "adjust\nbrightness 80\nok\nok\n")});
    ASSERT_EQ(r.status, 0) << r.err;
    const char* expected[] = {"pictured-1-preview.png", "pictured-2-adjustment.png", "pictured-3-adjustment.png",
                              "pictured-4-preview.png"};
    for (const char* name : expected) {
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    }
    auto first = picture::read_picture(dir / "pictured-1-preview.png");
    auto last = picture::read_picture(dir / "pictured-4-preview.png");
    auto adjusting = picture::read_picture(dir / "pictured-3-adjustment.png");
    ASSERT_TRUE(first && last && adjusting) << first.message() << last.message() << adjusting.message();
    // The dialogs' client areas (360 x 488 and 660 x 466), with any frame and caption.
    ASSERT_GE(first->width, 360);
    ASSERT_GE(first->height, 488);
    ASSERT_GE(adjusting->width, 660);
    ASSERT_GE(adjusting->height, 466);
    const Origin at = client_origin(*first, 360, 488);
    const Origin adjust_at = client_origin(*adjusting, 660, 466);
    // Inside the paper of the preview control lies the page, not the dialog's face.
    EXPECT_FALSE(same(first->at(at.x + 180, at.y + 225), face_of(*first, at))) << "no page in the preview";
    EXPECT_GT(luma(*last, at.x + 40, at.y + 40, at.x + 320, at.y + 400),
              luma(*first, at.x + 40, at.y + 40, at.x + 320, at.y + 400) + 5)
        << "the accepted brightness is not shown";
    // In the adjustment dialog the adjusted picture (right) is brighter than the original (left).
    EXPECT_GT(luma(*adjusting, adjust_at.x + 500, adjust_at.y + 40, adjust_at.x + 640, adjust_at.y + 240),
              luma(*adjusting, adjust_at.x + 327, adjust_at.y + 40, adjust_at.x + 467, adjust_at.y + 240) + 5);
}

// A landscape page lies across in its preview: above and below it the control's face.
TEST_F(M3PrintPreview, LandscapePageLiesAcrossInThePreview) {
    for (const char* orientation : {"portrait", "landscape"}) {
        const std::string stem = std::string("turned-") + orientation;
        const RunResult r = print(stem + ".prn", {"--orientation", orientation, "--preview-script", script(stem, "ok\n")});
        ASSERT_EQ(r.status, 0) << r.err;
        auto shown = picture::read_picture(dir / (stem + "-1-preview.png"));
        ASSERT_TRUE(shown) << shown.message();
        const Origin at = client_origin(*shown, 360, 488);
        const std::array<std::uint8_t, 3> face = face_of(*shown, at);
        const bool landscape = std::string(orientation) == "landscape";
        EXPECT_EQ(same(shown->at(at.x + 180, at.y + 40), face), landscape) << orientation;
        EXPECT_FALSE(same(shown->at(at.x + 180, at.y + 225), face)) << orientation;
        EXPECT_FALSE(same(shown->at(at.x + 60, at.y + 225), face)) << orientation;
    }
}

TEST_F(M3PrintPreview, RunsThatCannotShowThePreviewStopAtOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"NoDisplay", {"--preview"}, {"DISPLAY="}, "there is none (DISPLAY is not set)"},
        {"BadScriptLine", {"--preview-script", script("bad", "adjust\nedge 9\nok\nok\n")}, {},
         "preview script line 2: edge 9 is out of range"},
        {"ScriptLeftOpen", {"--preview-script", script("open", "adjust\n")}, {}, "must end by closing the preview"},
        {"NoScriptFile", {"--preview-script", (dir / "absent").string()}, {}, "cannot read"},
    };
    for (const Case& c : cases) {
        const RunResult r = print(std::string(c.name) + ".prn", c.args, c.env);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir / (std::string(c.name) + ".prn"))) << c.name;
    }
}

}  // namespace
