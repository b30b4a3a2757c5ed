// The pages' rules: visibility from the model, the copies check, the order pictures, the
// N-up order, the effect rule, defaults, help and tooltips.
#include <cstring>

#include "color_page.h"
#include "help/help.h"
#include "host/message_box.h"
#include "info_pages.h"
#include "layout_page.h"
#include "resources.h"
#include "setup_page.h"
#include "sheet_fixture.h"

namespace {

using ui2k::Control;

// Visible and enabled are checked separately because a model switch has a middle state: 0 hides
// and disables a group, while 1 leaves it on view but disabled.
struct VisibilityCase {
    const char* name;
    m3test::ModelOverrides model;
    int page_template;
    int control;
    bool visible;
    bool enabled;
};

std::ostream& operator<<(std::ostream& out, const VisibilityCase& c) { return out << c.name; }

class Visibility : public ::testing::TestWithParam<VisibilityCase> {};

TEST_P(Visibility, FollowsTheModelSwitches) {
    // The overrides are given to the root before the sheet opens, so the pages are built with the
    // changed switches already in place.
    m3test::SheetRoot root(GetParam().model);
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    const Control* c = sheet->page_of_template(GetParam().page_template)->control(GetParam().control);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->visible, GetParam().visible);
    EXPECT_EQ(c->enabled, GetParam().enabled);
}

// Some rows combine a switch with another rule. With copies off, collate is hidden even though its
// own switch is 2. Collate at one copy and aspect with equal papers stay visible but disabled
// without an override. A switch of 7 is outside the known values and leaves the quality list shown
// and enabled.
const VisibilityCase kVisibilityCases[] = {
    {"shown_enabled", {}, 100, ui2k::kMediaList, true, true},
    {"group_at_1_shown_disabled", {{"ShowSetupMediaKind", "1"}}, 100, ui2k::kMediaList, true, false},
    {"group_at_1_disables_its_companions", {{"ShowSetupMediaKind", "1"}}, 100, 1020, true, false},
    {"group_at_0_hidden", {{"ShowSetupMediaKind", "0"}}, 100, ui2k::kMediaList, false, false},
    {"copies_off_hides_collate", {{"ShowSetupCopies", "0"}, {"ShowSetupCollate", "2"}}, 100, ui2k::kCollateCheck, false, false},
    {"copies_off_hides_page_order", {{"ShowSetupCopies", "0"}}, 100, ui2k::kDescendingCheck, false, false},
    {"one_copy_disables_collate", {}, 100, ui2k::kCollateCheck, true, false},
    {"same_papers_disable_aspect", {}, 100, ui2k::kAspectCheck, true, false},
    {"out_of_range_switch_leaves_the_control", {{"ShowSetupQuality", "7"}}, 100, ui2k::kQualityList, true, true},
    {"layout_group_at_1", {{"ShowLayoutNupBorder", "1"}}, 200, ui2k::kNupBorderCheck, true, false},
    {"no_pages_per_sheet_leaves_the_order_list_disabled", {}, 200, ui2k::kNupOrderList, true, false},
    {"color_group_at_0", {{"ShowColorEdge", "0"}}, 300, ui2k::kEdgeText, false, false},
    {"utility_maintenance_hidden", {{"ShowUtilityMainte", "0"}}, 400, ui2k::kMaintenanceButton, false, false},
    {"utility_status_disabled", {{"ShowUtilityStatus", "1"}}, 400, ui2k::kStatusButton, true, false},
};
INSTANTIATE_TEST_SUITE_P(Groups, Visibility, ::testing::ValuesIn(kVisibilityCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST runs once under the suite name Visibility, while the table's cases run under
// Groups/Visibility, so the two do not clash.
TEST(Visibility, AHiddenGroupIsNeitherLoadedNorStored) {
    m3test::SheetRoot root(m3test::ModelOverrides{{"ShowSetupCopies", "0"}, {"ShowSetupFrame", "0"}});
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    auto* setup = sheet->page_of_template(100);
    // An empty edit and two unchecked radios show that loading passed the hidden groups by.
    EXPECT_EQ(setup->control(ui2k::kCopiesEdit)->text, u"");
    EXPECT_EQ(setup->control(ui2k::kBorderRadio)->check, ui2k::kUnchecked);
    EXPECT_EQ(setup->control(ui2k::kBorderlessRadio)->check, ui2k::kUnchecked);
    // Controls changed behind the page's back are not stored either.
    setup->control(ui2k::kBorderRadio)->check = ui2k::kChecked;
    // The text is written straight into the control instead of through type(), so the page gets no
    // notice of it. The only way it could reach the record is the storing done by Apply.
    setup->control(ui2k::kCopiesEdit)->text.assign(1, u'7');
    const m3::DriverDevmode before = sheet->working();
    ASSERT_TRUE(sheet->apply());
    // Compares the saved record, since that is where a wrongly stored 7 or border would end up
    // after Apply.
    EXPECT_TRUE(m3test::same_record(before, sheet->saved()));
}

// For an accepted number the message is unused. left_in_edit is what the edit holds afterwards:
// the typed digits, possibly cut short, or the fallback that replaced a refused number.
struct CopiesCase {
    const char* name;
    m3test::ModelOverrides model;
    std::u16string typed;
    bool accepted;
    const char* message;  // the box shown for a refused number
    std::u16string left_in_edit;
};

std::ostream& operator<<(std::ostream& out, const CopiesCase& c) { return out << c.name; }

class Copies : public ::testing::TestWithParam<CopiesCase> {};

TEST_P(Copies, AreCheckedAgainstTheModelsRange) {
    m3test::SheetRoot root(GetParam().model);
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    auto* setup = sheet->page_of_template(100);
    const m3::DriverDevmode before = sheet->working();
    // The list of shown boxes outlives a single test, so it is emptied just before typing;
    // otherwise boxes from an earlier case would be counted here.
    host::clear_shown_message_boxes();
    sheet->type(*setup, ui2k::kCopiesEdit, GetParam().typed);
    const auto boxes = host::shown_message_boxes();
    EXPECT_EQ(setup->control(ui2k::kCopiesEdit)->text, GetParam().left_in_edit);
    if (GetParam().accepted) {
        EXPECT_TRUE(boxes.empty());
    } else {
        // The fallback is put in the edit and goes through the same check. If it were refused too,
        // a second box would appear, and the page could go on correcting itself without end.
        ASSERT_EQ(boxes.size(), 1u) << "one message, and the fallback is accepted";
        EXPECT_EQ(boxes[0].text, ui2k::widen(GetParam().message));
        EXPECT_EQ(boxes[0].caption, u"M3 Photo");
        // The refused number changes nothing; the fallback, validated in its turn, is stored.
        m3::DriverDevmode expected = before;
        // The expected count is read from the fallback text, so a row states it once: with a
        // minimum of 3, typing 2 leaves "3" in the edit and 3 in dmCopies.
        expected.Public.dmCopies = static_cast<std::int16_t>(std::stoi(ui2k::narrow(GetParam().left_in_edit)));
        EXPECT_TRUE(m3test::same_record(expected, sheet->working()));
    }
}

// A maximum of 99 limits the edit to two digits, so 123 becomes 12 and is accepted. The fallback
// is the lower bound. A minimum of 0 counts as 1, and a maximum below the minimum is raised to it:
// 50 and 5 give the range 50 to 50.
const CopiesCase kCopiesCases[] = {
    {"in_range", {}, u"12", true, "", u"12"},
    {"two_digits_for_99", {}, u"123", true, "", u"12"},
    {"zero", {}, u"0", false, "Enter a number of copies from 1 to 99.", u"1"},
    {"empty", {}, u"", false, "Enter a number of copies from 1 to 99.", u"1"},
    {"not_a_number", {}, u"x", false, "Enter a number of copies from 1 to 99.", u"1"},
    {"below_the_minimum", {{"MinCopies", "3"}}, u"2", false, "Enter a number of copies from 3 to 99.", u"3"},
    {"a_minimum_of_0_does_not_loop", {{"MinCopies", "0"}}, u"0", false, "Enter a number of copies from 1 to 99.", u"1"},
    {"a_minimum_above_the_maximum_does_not_loop", {{"MinCopies", "50"}, {"MaxCopies", "5"}}, u"7", false,
     "Enter a number of copies from 50 to 50.", u"50"},
};
INSTANTIATE_TEST_SUITE_P(Setup, Copies, ::testing::ValuesIn(kCopiesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Walks through five states in order, each building on the controls left by the one before, so a
// step cannot be moved or dropped alone.
TEST(OrderPictures, ShowOneForTheCopiesCollateAndOrder) {
    m3test::SheetRoot root;
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    auto* setup = sheet->page_of_template(100);
    // Returns the picture's id when exactly one is visible, otherwise the negated count: 0 for
    // none, -2 for two. A failed comparison thus tells a wrong picture from a wrong number of
    // them.
    auto shown = [&] {
        int visible = 0, id = 0;
        for (int i = ui2k::kOrderPictureFirst; i <= ui2k::kOrderPictureLast; ++i) {
            // The comma keeps both updates under the if without braces.
            if (setup->control(i)->visible) ++visible, id = i;
        }
        return visible == 1 ? id : -visible;
    };
    EXPECT_EQ(shown(), 1036);
    sheet->click(*setup, ui2k::kDescendingCheck);
    EXPECT_EQ(shown(), 1037);
    sheet->type(*setup, ui2k::kCopiesEdit, u"2");
    EXPECT_TRUE(setup->control(ui2k::kCollateCheck)->enabled);
    // Sets collate to a known state without notifying the page; the click on the next line makes
    // the page choose its picture again. That click also clears the descending check set earlier,
    // giving 1038 for two uncollated copies in ascending order.
    setup->control(ui2k::kCollateCheck)->check = ui2k::kUnchecked;
    sheet->click(*setup, ui2k::kDescendingCheck);
    EXPECT_EQ(shown(), 1038);
    sheet->click(*setup, ui2k::kCollateCheck);
    EXPECT_EQ(shown(), 1040);
    sheet->click(*setup, ui2k::kDescendingCheck);
    EXPECT_EQ(shown(), 1041);
}

TEST(Setup, APaperTheModelDoesNotOfferFallsBackToItsDefault) {
    m3test::SheetRoot root;
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    auto* setup = sheet->page_of_template(100);
    // Writes the unknown paper directly into the record, behind the page's back, so the page has
    // to be loaded again before it can react.
    sheet->working().Public.dmPaperSize = 999;
    sheet->select(1);
    sheet->select(0);  // set-active reloads
    // The fallback must reach the record as well as the list: 43 is the model's default paper and
    // stands at position 0.
    EXPECT_EQ(sheet->working().Public.dmPaperSize, 43);
    EXPECT_EQ(setup->control(ui2k::kPaperList)->selection, 0);
}

TEST(Setup, NoPaperSelectedWhenNeitherPaperNorDefaultIsOffered) {
    // Makes the model's default a paper that its own list lacks, so the usual fallback has nothing
    // to select and the list must stay at -1.
    m3test::SheetRoot root(m3test::ModelOverrides{{"PaperSize", "777"}});
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->page_of_template(100)->control(ui2k::kPaperList)->selection, -1);
}

// The from fields seed the record, to_index is the choice made on the page, and the rest is the
// expected result. order_entries is the length of the order list after the choice.
struct NupCase {
    const char* name;
    int from_index, from_order;
    int to_index;
    int order, order_entries;
    bool order_enabled;
};

std::ostream& operator<<(std::ostream& out, const NupCase& c) { return out << c.name; }

class NupOrder : public ::testing::TestWithParam<NupCase> {};

TEST_P(NupOrder, FollowsThePagesPerSheet) {
    m3test::SheetRoot root;
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    auto* layout = sheet->page_of_template(200);
    // The starting state goes into the record before the layout page is selected. What happens to
    // the order depends on the old setting as well as the new one, so the page must have loaded it
    // first.
    sheet->working().Private.NupSetting = static_cast<std::uint16_t>(GetParam().from_index);
    sheet->working().Private.NupOrder = static_cast<std::int16_t>(GetParam().from_order);
    sheet->select(1);  // the layout page loads the record
    sheet->choose(*layout, ui2k::kNupList, GetParam().to_index);
    EXPECT_EQ(sheet->working().Private.NupSetting, GetParam().to_index);
    EXPECT_EQ(sheet->working().Private.NupOrder, GetParam().order);
    const Control* order = layout->control(ui2k::kNupOrderList);
    EXPECT_EQ(static_cast<int>(order->items.size()), GetParam().order_entries);
    EXPECT_EQ(order->enabled, GetParam().order_enabled);
}

// Two pages per sheet have two orders, so order 4 comes down to 2. One page per sheet has none:
// the order becomes 0 and the list is empty and disabled. Coming from one page, the order starts
// at 1, while a move from setting 2 to 4 keeps order 3, which both allow.
const NupCase kNupCases[] = {
    {"four_up_order_4_to_two_up", 3, 4, 1, 2, 2, true},
    {"to_one_up_clears_the_order", 2, 3, 0, 0, 0, false},
    {"from_one_up_starts_at_order_1", 0, 0, 2, 1, 4, true},
    {"between_many_up_keeps_the_order", 2, 3, 4, 3, 4, true},
};
INSTANTIATE_TEST_SUITE_P(Layout, NupOrder, ::testing::ValuesIn(kNupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Layout, ABorderOf3StaysWhileTheBoxIsChecked) {
    m3test::SheetRoot root;
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    // A click on the box stores 1, so 3 is a value that the page can show as checked but would not
    // write itself.
    sheet->working().Private.NupBorder = 3;
    // No list entry matches 7, which leaves the list at -1. Storing that selection as a number
    // would destroy the setting.
    sheet->working().Private.NupSetting = 7;
    sheet->select(1);
    auto* layout = sheet->page_of_template(200);
    EXPECT_EQ(layout->control(ui2k::kNupBorderCheck)->check, ui2k::kChecked);
    EXPECT_EQ(layout->control(ui2k::kNupList)->selection, -1);
    // Leaving the page stores it. The untouched box and the empty selection must then keep 3 and 7
    // as they were.
    sheet->select(0);
    EXPECT_EQ(sheet->working().Private.NupBorder, 3);
    EXPECT_EQ(sheet->working().Private.NupSetting, 7);
}

TEST(Color, AnEffectDisablesTheColourControlsAndNoEffectRestoresThem) {
    // Contrast starts out disabled by the model, which lets the end of the test tell restoring the
    // model's state from simply enabling everything.
    m3test::SheetRoot root(m3test::ModelOverrides{{"ShowColorContrast", "1"}});
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    auto* color = sheet->page_of_template(300);
    sheet->choose(*color, ui2k::kEffectList, 3);
    for (int id : {ui2k::kSaturationSlider, ui2k::kContrastSlider, ui2k::kPalette, ui2k::kWhiteCheck}) {
        // An effect disables these controls but must not hide them.
        EXPECT_TRUE(color->control(id)->visible) << id;
        EXPECT_FALSE(color->control(id)->enabled) << id;
    }
    // Brightness stays usable under an effect, so the rule may not disable the whole page.
    EXPECT_TRUE(color->control(ui2k::kBrightnessSlider)->enabled);
    sheet->choose(*color, ui2k::kEffectList, 0);
    EXPECT_TRUE(color->control(ui2k::kSaturationSlider)->enabled);
    EXPECT_FALSE(color->control(ui2k::kContrastSlider)->enabled) << "back to its model state, 1";
}

TEST(Color, SliderTextsShowTheSignedValue) {
    m3test::SheetRoot root;
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    auto* color = sheet->page_of_template(300);
    // The slider's lowest position is stored as 0 - 128 = -128.
    sheet->slide(*color, ui2k::kBrightnessSlider, 0);
    EXPECT_EQ(sheet->working().Private.Image.IP_Brightness, -128);
    EXPECT_EQ(color->control(ui2k::kBrightnessText)->text, u"-128");
    sheet->slide(*color, ui2k::kSaturationSlider, 133);
    // Position 133 gives 133 - 128 = 5, and the text is padded with spaces to three characters.
    EXPECT_EQ(color->control(ui2k::kSaturationText)->text, u"  5");
}

TEST(Color, PreviewOffKeepsThePreviewPage) {
    m3test::SheetRoot root;
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    auto* color = sheet->page_of_template(300);
    sheet->choose(*color, ui2k::kPreviewList, 2);
    // Position 0 turns the preview off but leaves the page field at the 1 that position 2 had just
    // written.
    sheet->choose(*color, ui2k::kPreviewList, 0);
    EXPECT_EQ(sheet->working().Private.Preview, 0);
    EXPECT_EQ(sheet->working().Private.PreviewPage, 1);
}

TEST(Color, DefaultsRestoreAllTwelveSettingBytes) {
    m3test::SheetRoot root;
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    // Taken right after opening, when the record still holds the model's defaults, so it can serve
    // as the expected result below.
    const m3::DriverDevmode defaults = sheet->working();
    auto* color = sheet->page_of_template(300);
    // Overwrites the twelve setting bytes at the start of Image in one go; a byte that the button
    // forgot would keep the 5 and show up in the comparison.
    std::memset(&sheet->working().Private.Image, 5, 12);
    // The preview is changed too, because the button is expected to restore it along with the
    // image settings.
    sheet->working().Private.Preview = 1;
    sheet->click(*color, ui2k::kDefaultsButton);
    EXPECT_TRUE(m3test::same_record(defaults, sheet->working()));
    EXPECT_TRUE(sheet->apply_enabled());
}

TEST(Color, APaletteWithoutTheCurrentBalanceSelectsNoCell) {
    // Cuts the colour table to two entries, so a cell as far along as 40 has no balance behind it.
    m3test::SheetRoot root(m3test::ModelOverrides{{"ColorParamNum", "2"}});
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    auto* color = sheet->page_of_template(300);
    const m3::DriverDevmode before = sheet->working();
    sheet->click_palette(*color, 40);  // a cell without a table entry
    sheet->click_palette(*color, -1);  // between cells
    EXPECT_TRUE(m3test::same_record(before, sheet->working()));
    // A click without effect must also not report a change, or Apply would be enabled with nothing
    // to apply.
    EXPECT_EQ(sheet->changes_reported(), 0);
}

TEST(Help, ContextHelpShowsTheTopicOfTheControl) {
    m3test::SheetRoot root;
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    const std::u16string help_file = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\M3KV.HLP";
    auto text = help::topic_text(help_file, 1008);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Collate"), std::string::npos);
    // An unknown topic and a missing help file both give an empty result instead of an error.
    EXPECT_FALSE(help::topic_text(help_file, 4242));
    EXPECT_FALSE(help::topic_text(u"C:\\missing.HLP", 1000));
}

TEST(Tooltips, CarryTheirWholeText) {
    m3test::SheetRoot root;
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    // The slot holds the page as a plain value, and the cast is not checked by the compiler. It is
    // valid just as long as the page stored there really is a SettingsPage.
    auto* page = reinterpret_cast<ui2k::SettingsPage*>(sheet->context().Pages[m3::kColorSlot]);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->tooltips().size(), 11u);
    // The texts are keyed by control id, 3022 being the palette.
    EXPECT_EQ(page->tooltips().at(3022), u"Click a cell to shift the colour balance");
}

}  // namespace

namespace {

// The resource module holds every text the pages use, the same as the core serves.
TEST(Resources, TheResourceModuleHoldsEveryPageString) {
    m3test::TempRoot root;
    root.install_module("M3KVRC32.DLL");
    root.install_module("M3KVUC2K.DLL");
    host::ModuleHandle rc32 = host::load_module(u"M3KVRC32.DLL");
    host::ModuleHandle uc2k = host::load_module(u"M3KVUC2K.DLL");
    if (rc32 == nullptr) {
        // GTEST_SKIP returns from the test at once, so the module that did load has to be freed
        // before it.
        host::free_module(uc2k);
        GTEST_SKIP() << "M3KVRC32.DLL does not load in this build (its window system library is not complete yet)";
    }
    int strings = 0;
    for (int id = 20000; id <= 24000; ++id) {
        const std::u16string served = ui2k::resource_string(uc2k, id);
        EXPECT_EQ(ui2k::resource_string(rc32, id), served) << id;
        // Numbers without a string come back empty from both modules and so compare equal.
        // Counting the texts that were served keeps the loop from passing when neither module
        // serves anything.
        strings += served.empty() ? 0 : 1;
    }
    EXPECT_GT(strings, 0);
    // This is the pattern behind the copies message; with a range of 1 to 99 it reads "Enter a
    // number of copies from 1 to 99."
    EXPECT_EQ(ui2k::resource_string(rc32, 24000), u"Enter a number of copies from %d to %d.");
    host::free_module(uc2k);
    host::free_module(rc32);
}

}  // namespace

namespace {

// Control ids and help contexts are separate numbers, and context is the topic expected for the
// control.
struct HelpCase {
    const char* name;
    int page_template;
    int control;
    int context;  // 0: no popup
};

std::ostream& operator<<(std::ostream& out, const HelpCase& c) { return out << c.name; }

class ContextHelp : public ::testing::TestWithParam<HelpCase> {};

TEST_P(ContextHelp, ShowsTheTopicOfTheControlsContext) {
    m3test::SheetRoot root;
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    // Popups are recorded outside the sheet, so those of earlier cases are cleared before the
    // message is sent.
    help::clear_shown_popups();
    // The headless page takes the control id in the first message parameter; the second is unused
    // here and passed as 0.
    sheet->page_of_template(GetParam().page_template)->send(ui2k::WM_HELP, static_cast<std::uintptr_t>(GetParam().control), 0);
    const auto popups = help::shown_popups();
    if (GetParam().context == 0) {
        EXPECT_TRUE(popups.empty());
        return;
    }
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].context_id, GetParam().context);
    EXPECT_EQ(popups[0].help_file, u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\M3KV.HLP");
    // The popup is compared with the topic read from the same file, so rewording the help does not
    // break the test.
    EXPECT_EQ(popups[0].text, *help::topic_text(popups[0].help_file, GetParam().context));
}

// The number 1008 appears in both roles: it is the topic of control 1009, while control 1008 has
// no help. A page that took the control id for the topic would fail on both rows.
const HelpCase kHelpCases[] = {
    {"setup_collate", 100, 1009, 1008},
    {"setup_borderless", 100, 1014, 1013},
    {"layout_pages_per_sheet", 200, 2000, 2000},
    {"color_palette", 300, 3022, 3005},
    {"color_defaults", 300, 3009, 3010},
    {"utility_home_page", 400, 4002, 4002},
    {"control_without_help", 100, 1008, 0},
    {"about_has_no_help", 500, 5006, 0},
};
INSTANTIATE_TEST_SUITE_P(Maps, ContextHelp, ::testing::ValuesIn(kHelpCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
