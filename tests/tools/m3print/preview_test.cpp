// m3print with the preview: played from a script it prints what the script accepted,
// or nothing when it cancels; a wrong script or a missing desktop stops the run before
// anything prints.
#include <gtest/gtest.h>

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
    EXPECT_EQ(first->width, 360);
    EXPECT_EQ(first->height, 488);
    EXPECT_EQ(adjusting->width, 660);
    // Inside the paper of the preview control lies the page, not the dialog's face.
    const auto luma = [](const picture::RgbImage& image, int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += image.at(x, y)[0] + image.at(x, y)[1] + image.at(x, y)[2];
        return sum / ((x1 - x0) * (y1 - y0) * 3.0);
    };
    const std::uint8_t* centre = first->at(180, 225);
    EXPECT_FALSE(centre[0] == 0xD4 && centre[1] == 0xD0 && centre[2] == 0xC8) << "no page in the preview";
    EXPECT_GT(luma(*last, 40, 40, 320, 400), luma(*first, 40, 40, 320, 400) + 5) << "the accepted brightness is not shown";
    // In the adjustment dialog the adjusted picture (right) is brighter than the original (left).
    EXPECT_GT(luma(*adjusting, 500, 40, 640, 240), luma(*adjusting, 327, 40, 467, 240) + 5);
}

// A landscape page lies across in its preview: above and below it the control's face.
TEST_F(M3PrintPreview, LandscapePageLiesAcrossInThePreview) {
    const auto face = [](const std::uint8_t* p) { return p[0] == 0xD4 && p[1] == 0xD0 && p[2] == 0xC8; };
    for (const char* orientation : {"portrait", "landscape"}) {
        const std::string stem = std::string("turned-") + orientation;
        const RunResult r = print(stem + ".prn", {"--orientation", orientation, "--preview-script", script(stem, "ok\n")});
        ASSERT_EQ(r.status, 0) << r.err;
        auto shown = picture::read_picture(dir / (stem + "-1-preview.png"));
        ASSERT_TRUE(shown) << shown.message();
        const bool landscape = std::string(orientation) == "landscape";
        EXPECT_EQ(face(shown->at(180, 40)), landscape) << orientation;
        EXPECT_FALSE(face(shown->at(180, 225))) << orientation;
        EXPECT_FALSE(face(shown->at(60, 225))) << orientation;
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
