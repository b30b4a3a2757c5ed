// The settings pages on the window system's own property sheet, worked by its input
// script on the headless back end: real clicks, tab switches and slider drags reach the
// page procedures as window messages, and Apply stores the record.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/win.h"
#include "sheet_fixture.h"
#include "window_sheet.h"

namespace {

using m3test::kPrinter;

struct ScriptCase {
    const char* name;
    const char* script;
    bool applied;
    std::function<void(m3::DriverDevmode&)> change;  // what the stored record differs in
};

std::ostream& operator<<(std::ostream& out, const ScriptCase& c) { return out << c.name; }

class WindowSheetTest : public ::testing::TestWithParam<ScriptCase> {
protected:
    void SetUp() override { ASSERT_TRUE(host::win::start_display(host::win::Backend::headless)); }
    void TearDown() override { host::win::clear_input_script(); }
    m3test::SheetRoot root_;
};

TEST_P(WindowSheetTest, ChangesTheRightFieldsAndStoresOnApply) {
    const ScriptCase& c = GetParam();
    auto sheet = uc2k::WindowSheet::open(kPrinter);
    ASSERT_TRUE(sheet) << sheet.message();
    const m3::DriverDevmode before = (*sheet)->saved();
    ASSERT_TRUE(host::win::set_input_script(c.script));
    auto ran = (*sheet)->run();
    ASSERT_TRUE(ran) << ran.message();
    EXPECT_EQ(host::win::script_error(), "");
    EXPECT_EQ(*ran, c.applied);
    auto stored = uc2k::saved_settings(kPrinter);
    ASSERT_EQ(stored.has_value(), c.applied);
    if (!stored) return;
    m3::DriverDevmode expected = before;
    c.change(expected);
    EXPECT_TRUE(m3test::same_record(expected, *stored));
}

const ScriptCase kScripts[] = {
    {"border_and_brightness_applied",
     "check 1013\n"     // Setup: with border
     "pick 12320 2\n"   // the Color tab
     "drag 3001 148\n"  // brightness +20
     "click 12321\n",   // Apply
     true,
     [](m3::DriverDevmode& dm) {
         dm.Private.Frame = 1;
         dm.Private.Image.IP_Brightness = 20;
     }},
    {"copies_typed_then_ok",
     "type 1007 3\n"   // typed before the 1 that was there
     "key end\n"       // then the 1 taken away
     "key backspace\n"
     "click 1\n",      // OK
     true, [](m3::DriverDevmode& dm) { dm.Public.dmCopies = 3; }},
    {"changes_cancelled", "check 1013\nclick 2\n", false, [](m3::DriverDevmode&) {}},
};

INSTANTIATE_TEST_SUITE_P(Scripts, WindowSheetTest, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
