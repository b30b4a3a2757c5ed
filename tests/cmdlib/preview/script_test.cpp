// Preview scripts: what is refused before anything is shown, and what a played script
// leaves in the page's settings.
#include <gtest/gtest.h>

#include <string>

#include "cmdlib/command_library.h"
#include "cmdlib/preview/script.h"
#include "host/modules.h"
#include "page_fixtures.h"
#include "stream_fixtures.h"

namespace {

using m3::cmd::CommandLibrary;
using m3::cmd::Result;
using namespace m3::cmd::preview;

// A script, and a piece of the message its refusal must contain; the whole wording is not fixed by
// these tests.
struct BadScript {
    const char* name;
    const char* text;
    const char* message;  // part of the error
};

class BadScriptTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadScriptTest, IsRefusedWithItsLine) {
    const auto steps = parse_script(GetParam().text);
    // The assertion is fatal because the message below may only be read when parsing has failed.
    ASSERT_FALSE(steps);
    EXPECT_NE(steps.message().find(GetParam().message), std::string::npos) << steps.message();
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, BadScriptTest,
    ::testing::Values(BadScript{"Empty", "", "must end by closing the preview"},
                      BadScript{"LeftOpen", "adjust\nok\n", "must end by closing the preview"},
                      BadScript{"UnknownCommand", "ok\n\nblink\n", "line 3: unknown command \"blink\""},
                      BadScript{"AfterClosing", "ok\nadjust\n", "line 2: the preview is already closed"},
                      BadScript{"SettingOutsideAdjustment", "brightness 4\nok\n", "needs the adjustment dialog"},
                      BadScript{"BrightnessTooHigh", "adjust\nbrightness 128\nok\nok\n", "out of range"},
                      BadScript{"EdgeTooHigh", "adjust\nedge 5\nok\nok\n", "out of range"},
                      BadScript{"EffectTooHigh", "adjust\neffect 12\nok\nok\n", "out of range"},
                      BadScript{"CellTooHigh", "adjust\ncell 81\nok\nok\n", "out of range"},
                      BadScript{"NotANumber", "adjust\ncontrast high\nok\nok\n", "whole number"},
                      BadScript{"CheckWithoutState", "adjust\nwhite\nok\nok\n", "on or off"},
                      BadScript{"TrailingWords", "ok now\n", "takes nothing after it"},
                      BadScript{"AdjustTwice", "adjust\nadjust\nok\nok\n", "already open"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptTest, CommentsBlankLinesAndSpacesAreIgnored) {
    const auto steps = parse_script("# a picture of the dialog\n\n  adjust  \n\tbrightness -128 # darkest\r\nok\nok");
    ASSERT_TRUE(steps) << steps.message();
    ASSERT_EQ(steps->size(), 4u);
    EXPECT_EQ((*steps)[1].kind, StepKind::Slider);
    EXPECT_EQ((*steps)[1].value, -128);
    EXPECT_EQ((*steps)[1].line, 4);
}

// A page collected in a library of this process, so the settings it ends with can be read.
class ScriptPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        const m3::JobPageInfo job = m3test::postcard_record();
        ASSERT_EQ(lib_.set_job_info(&job, nullptr, nullptr), Result::Ok);
        const m3::JobPageInfo page = m3test::page_record({.orientation = 1, .source = {32, 48}, .image = {32, 48}});
        m3::ImageSettings settings{};
        // Starting at 5 rather than 0 lets the tests tell the page's own value from a plain zero,
        // above all when default is played.
        settings.IP_Brightness = 5;
        ASSERT_EQ(lib_.set_page_info(&page, nullptr, &settings), Result::Ok);
        // Only brightness, effect and saturation are switched on. Contrast keeps its zeroed state
        // and therefore counts as hidden in the cases below.
        model_.gui = m3::GUISetting{};
        model_.gui->ShowColorBrightness = m3::kGuiShownEnabled;
        model_.gui->ShowColorEffect = m3::kGuiShownEnabled;
        model_.gui->ShowColorSaturation = m3::kGuiShownEnabled;
    }

    // Parses the text, opens a session on the page set by SetUp and plays the steps, collecting
    // each reported dialog if the caller wants the list.
    std::int32_t play(const char* text, std::vector<Shown>* shown = nullptr) {
        const auto steps = parse_script(text);
        EXPECT_TRUE(steps) << steps.message();
        auto session = PreviewSession::open(lib_, &paper_);
        EXPECT_TRUE(session);
        // The expectations above do not stop the function, so this check keeps the failed results
        // from being dereferenced.
        if (!steps || !session) return 0;
        return play_script(*steps, *session, model_, lib_, [&](Shown s, const PreviewSession&, const Adjustment*) {
            if (shown) shown->push_back(s);
        });
    }

    CommandLibrary lib_{host::own_module()};
    // The session receives a pointer to this record, so it is a member and outlives every session
    // that play opens.
    m3::PaperInfo paper_{};
    ModelChoices model_;
};

TEST_F(ScriptPlayTest, OnlyTheAcceptedPreviewReachesThePage) {
    struct Case {
        const char* script;
        std::int32_t result;
        std::int8_t brightness;
        std::int8_t saturation;
    };
    // Default returns to 5, the value the page came with, not to 0. The last two cases differ only
    // in the effect: while effect 3 is chosen, saturation 40 has no result, and after going back
    // to effect 0 it is taken.
    const Case cases[] = {
        {"adjust\nbrightness 60\nok\ncancel\n", kPreviewCancelled, 5, 0},
        {"adjust\nbrightness 60\nok\nok\n", kPreviewAccepted, 60, 0},
        {"adjust\nbrightness 60\ncancel\nok\n", kPreviewAccepted, 5, 0},
        {"adjust\nbrightness 60\nok\nadjust\ndefault\nok\nok\n", kPreviewAccepted, 5, 0},
        {"adjust\ncontrast 60\nok\nok\n", kPreviewAccepted, 5, 0},  // hidden: untouched
        {"adjust\neffect 3\nsaturation 40\nok\nok\n", kPreviewAccepted, 5, 0},
        {"adjust\neffect 3\neffect 0\nsaturation 40\nok\nok\n", kPreviewAccepted, 5, 40},
    };
    for (const Case& c : cases) {
        // The framework ran SetUp once for the whole test. It is called again for each case
        // because an accepted script writes its values to the page, and the next case must start
        // from brightness 5 again.
        SetUp();
        EXPECT_EQ(play(c.script), c.result) << c.script;
        EXPECT_EQ(lib_.page_image_settings().IP_Brightness, c.brightness) << c.script;
        EXPECT_EQ(lib_.page_image_settings().IP_Saturation, c.saturation) << c.script;
    }
}

TEST_F(ScriptPlayTest, EachDialogIsReportedWhenShownAndWhenItChanges) {
    std::vector<Shown> shown;
    play("adjust\nbrightness 5\nbrightness 9\nok\nok\n", &shown);
    // The preview, the adjustment, its one real change (5 is what it had), the preview again.
    EXPECT_EQ(shown, (std::vector<Shown>{Shown::Preview, Shown::Adjustment, Shown::Adjustment, Shown::Preview}));
}

}  // namespace
