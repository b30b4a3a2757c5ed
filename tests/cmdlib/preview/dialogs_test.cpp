// The preview and adjustment dialogs themselves, on the window system's headless back end
// and driven by its input scripts as a person would use them: the resource module's
// templates, the controls set from the page's settings, the effect greying its groups,
// Print and Cancel.
#include <gtest/gtest.h>

#include <string>

#include "cmdlib/command_library.h"
#include "cmdlib/preview/dialogs.h"
#include "cmdlib/preview/session.h"
#include "host/modules.h"
#include "host/window/backend.h"
#include "page_fixtures.h"
#include "stream_fixtures.h"
#include "support/temp_root.h"

namespace {

using m3::cmd::CommandLibrary;
using m3::cmd::Result;
using namespace m3::cmd::preview;

// Keeps one library object and one loaded module per test. The module handle serves both the
// library and the dialogs.
class PreviewDialogsTest : public ::testing::Test {
protected:
    // Both modules' files are put in place before anything is loaded, and the job is set here
    // because show() sets just the page.
    void SetUp() override {
        root_.install_page_path();
        root_.install_module("M3KVRC32.DLL");
        own_ = host::load_module(u"M3KVCMD.dll");
        ASSERT_NE(own_, nullptr);
        library_.emplace(own_);
        const m3::JobPageInfo job = m3test::postcard_record();
        ASSERT_EQ(library_->set_job_info(&job, nullptr, nullptr), Result::Ok);
        // The borderless block gets equal sheet and image sizes; its offset and the whole bordered
        // block stay zero.
        paper_.Borderless[m3::kPaperPhysicalSize] = {1218, 1784};
        paper_.Borderless[m3::kPaperImageSize] = {1218, 1784};
    }
    void TearDown() override {
        // The script is global to the window back end, so it is cleared before the next test. The
        // library was built on the module's handle and is therefore destroyed before the module is
        // freed.
        host::win::clear_input_script();
        library_.reset();
        host::free_module(own_);
    }

    // A grey page with the given settings, then the dialogs played from `script`.
    std::int32_t show(const m3::ImageSettings& settings, const std::string& script) {
        const m3::JobPageInfo page = m3test::page_record({.orientation = 1, .source = {64, 96}, .image = {64, 96}});
        EXPECT_EQ(library_->set_page_info(&page, nullptr, &settings), Result::Ok);
        // Three bands of 32 rows make up the 96 rows of the page.
        for (const m3test::Picture& band : m3test::portrait_bands(m3test::Picture(64, 96, {110, 110, 110}), 32)) {
            const m3::BandInfo info = band.band();
            EXPECT_EQ(library_->cache_band_data(&info), Result::Ok);
        }
        // The script has to be set before the dialogs open, since the call below returns only once
        // they are closed.
        EXPECT_TRUE(host::win::set_input_script(script, root_.path()).ok());
        return show_preview_dialogs(*library_, &paper_, own_);
    }

    m3test::TempRoot root_;
    host::ModuleHandle own_ = nullptr;
    std::optional<CommandLibrary> library_;
    m3::PaperInfo paper_{};
};

TEST_F(PreviewDialogsTest, SlidersShowThePagesSettings) {
    m3::ImageSettings s{};
    s.IP_Brightness = -128;
    s.IP_Edge = 4;
    // Button 6000 opens the adjustment dialog. After "expect-text 3018" one space separates the
    // argument and the other two belong to the padded label "  4". Click 2 then cancels the
    // adjustment and click 1 prints.
    EXPECT_EQ(show(s, "click 6000\nexpect-text 3012 -128\nexpect-text 3018   4\nclick 2\nclick 1\n"), kPreviewAccepted);
    EXPECT_EQ(host::win::script_error(), "");
    EXPECT_EQ(library_->page_image_settings().IP_Brightness, -128);
}

// The first closing click answers the adjustment dialog, the second the preview. A new brightness
// reaches the page only if both are accepted; dragging to 200 gives 200 - 128 = 72.
TEST_F(PreviewDialogsTest, WhatTheUserAcceptsIsWhatThePageKeeps) {
    struct Case {
        const char* name;
        const char* script;
        std::int32_t result;
        std::int8_t brightness;
    };
    const Case cases[] = {
        {"DraggedAndPrinted", "click 6000\ndrag 3001 200\nexpect-text 3012  72\nclick 1\nclick 1\n", kPreviewAccepted, 72},
        {"AcceptedThenCancelled", "click 6000\ndrag 3001 200\nclick 1\nclick 2\n", kPreviewCancelled, 10},
        {"AdjustmentCancelled", "click 6000\ndrag 3001 200\nclick 2\nclick 1\n", kPreviewAccepted, 10},
        {"DefaultUndoesTheDrag", "click 6000\ndrag 3001 0\nclick 3009\nexpect-text 3012  10\nclick 1\nclick 1\n",
         kPreviewAccepted, 10},
    };
    // The library is shared by the cases, but show() sets the page again with brightness 10, so no
    // result carries over.
    for (const Case& c : cases) {
        m3::ImageSettings s{};
        s.IP_Brightness = 10;
        EXPECT_EQ(show(s, c.script), c.result) << c.name;
        EXPECT_EQ(host::win::script_error(), "") << c.name;
        EXPECT_EQ(library_->page_image_settings().IP_Brightness, c.brightness) << c.name;
    }
}

TEST_F(PreviewDialogsTest, AnEffectGreysOutSaturationAndNoneGivesItBack) {
    const m3::ImageSettings s{};
    // Saturation cannot be dragged under effect 3: the script stops there, and the
    // dialogs it leaves open are closed, which cancels.
    EXPECT_EQ(show(s, "click 6000\npick 3005 3\ndrag 3002 200\nclick 1\nclick 1\n"), kPreviewCancelled);
    EXPECT_NE(host::win::script_error(), "");
    // Picking effect 0 again enables saturation, and the same drag now gives 200 - 128 = 72. The
    // script error of the first run must be gone as well.
    EXPECT_EQ(show(s, "click 6000\npick 3005 3\npick 3005 0\ndrag 3002 200\nclick 1\nclick 1\n"), kPreviewAccepted);
    EXPECT_EQ(host::win::script_error(), "");
    EXPECT_EQ(library_->page_image_settings().IP_Saturation, 72);
    EXPECT_EQ(library_->page_image_settings().IP_EffectType, 0);
}

TEST_F(PreviewDialogsTest, NoPageOrPaperIsNotShown) {
    // SetUp sets a job but no page, so there is nothing to show yet. The last check has a page and
    // lacks the paper instead, which keeps the two conditions apart.
    EXPECT_EQ(show_preview_dialogs(*library_, &paper_, own_), kPreviewNotShown);
    const m3::ImageSettings s{};
    EXPECT_EQ(show(s, "click 1\n"), kPreviewAccepted);
    EXPECT_EQ(show_preview_dialogs(*library_, nullptr, own_), kPreviewNotShown);
}

}  // namespace
