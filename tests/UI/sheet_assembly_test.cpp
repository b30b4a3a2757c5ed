// The sheet's assembly from the page table and the framework's Apply, Cancel and change
// reporting, through the real modules.
#include <cstring>

#include "common/sheet_context.h"
#include "host/modules.h"
#include "setup_page.h"
#include "sheet_fixture.h"

namespace {

// The parts of a page description that the assembly test checks, copied out so that nothing
// depends on the description after the call returns.
struct Added {
    int template_id;
    std::uint32_t flags;
    void* callback;
};
// Global because record_page is a plain function and cannot carry a reference to the test. Each
// run of the assembly test clears it first.
std::vector<Added> added;

// Returns the running count, 1 for the first page, so the test can tell that AddPageResult holds
// the answer to the last call.
std::intptr_t record_page(void*, std::uintptr_t, void* page, std::intptr_t) {
    const auto* d = static_cast<const m3::PageDescription*>(page);
    added.push_back({d->TemplateId, d->Flags, d->Callback});
    return static_cast<std::intptr_t>(added.size());
}

// The model keys and mode that go in, and what must come out: the entry's return value, the
// template numbers in the order they were added, and the one page that carries the callback.
struct AssemblyCase {
    const char* name;
    m3test::ModelOverrides model;
    std::int16_t mode;
    int result;
    std::vector<int> templates;
    int template_with_callback;  // 0: none
};

std::ostream& operator<<(std::ostream& out, const AssemblyCase& c) { return out << c.name; }

class Assembly : public ::testing::TestWithParam<AssemblyCase> {};

TEST_P(Assembly, AddsThePagesTheModeAndModelAsk) {
    // The root comes before the modules because its constructor installs the files they are loaded
    // from, including the model file with this case's keys.
    m3test::SheetRoot root(GetParam().model);
    host::ModuleHandle spec = host::load_module(u"M3KVSPEC.DLL");
    host::ModuleHandle pages = host::load_module(u"M3KVUI2K.DLL");
    ASSERT_NE(pages, nullptr);
    auto entry = host::find_export_as<int (*)(m3::SheetContext*)>(pages, "UIPropSheetsProc");
    m3::DriverDevmode working{}, saved{};
    // Only the address matters. The callback is compared and never called, so any unique object
    // will do.
    int callback_marker = 0;
    m3::SheetContext context{};
    context.SpecLibrary = spec;
    context.Devmode = &working;
    context.SavedDevmode = &saved;
    context.AddPage = record_page;
    context.PageCallback = &callback_marker;
    context.SheetMode = GetParam().mode;
    // The cases share one list, so pages recorded by an earlier case would otherwise count for
    // this one.
    added.clear();
    EXPECT_EQ(entry(&context), GetParam().result);
    std::vector<int> templates;
    int with_callback = 0;
    for (const Added& a : added) {
        templates.push_back(a.template_id);
        EXPECT_TRUE(a.flags & m3::kPspUseHIcon);
        if (a.flags & m3::kPspUseCallback) {
            EXPECT_EQ(a.callback, &callback_marker);
            // Checked before the assignment, so a second page with the callback flag fails here
            // instead of replacing the first unnoticed.
            EXPECT_EQ(with_callback, 0) << "one page carries the callback";
            with_callback = a.template_id;
        }
    }
    EXPECT_EQ(templates, GetParam().templates);
    EXPECT_EQ(with_callback, GetParam().template_with_callback);
    // In mode 3 no page is added and the result must still be the 0 it started with.
    EXPECT_EQ(context.AddPageResult, static_cast<std::intptr_t>(added.size()));
    // A page window's WM_DESTROY destroys every page object of the context.
    ui2k::HeadlessDialog window(500, host::find_export_as<m3::DialogProcFn>(pages, "AboutDlgProc"), nullptr);
    // No page was initialised in this test, so the context is attached to the window by hand. The
    // page procedure finds it there when WM_DESTROY arrives.
    window.user_data = reinterpret_cast<std::intptr_t>(&context);
    window.send(ui2k::WM_DESTROY, 0, 0);
    for (void* page : context.Pages) EXPECT_EQ(page, nullptr);
    host::free_module(pages);
    host::free_module(spec);
}

// The callback goes with the Setup page, template 100. When a switch removes that page, the others
// do not inherit it, and About carries it only when mode 2 asks for it alone.
const AssemblyCase kAssemblyCases[] = {
    {"full_sheet", {}, 1, 1, {100, 200, 300, 400, 500}, 100},
    {"about_alone_in_mode_2", {}, 2, 1, {500}, 500},
    {"all_page_switches_off_leave_about_without_callback",
     {{"ShowPropertySetup", "0"}, {"ShowPropertyLayout", "0"}, {"ShowPropertyColor", "0"}, {"ShowPropertyUtility", "0"}},
     1, 1, {500}, 0},
    {"setup_off_drops_the_callback", {{"ShowPropertySetup", "0"}}, 1, 1, {200, 300, 400, 500}, 0},
    {"another_mode_adds_nothing", {}, 3, 0, {}, 0},
};
INSTANTIATE_TEST_SUITE_P(Modes, Assembly, ::testing::ValuesIn(kAssemblyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Assembly, RefusesAContextWithoutAddPage) {
    m3test::SheetRoot root;
    host::ModuleHandle pages = host::load_module(u"M3KVUI2K.DLL");
    auto entry = host::find_export_as<int (*)(m3::SheetContext*)>(pages, "UIPropSheetsProc");
    m3::SheetContext context{};
    // The mode is a valid one, so the missing AddPage is what the second call is refused for.
    context.SheetMode = 1;
    EXPECT_EQ(entry(nullptr), 0);
    EXPECT_EQ(entry(&context), 0);
    // The refusal must come before any page object is made, or the first slot would be left
    // filled.
    EXPECT_EQ(context.Pages[0], nullptr);
    host::free_module(pages);
}

TEST(Assembly, MessagesBeforeInitialisationAreAnsweredWithZero) {
    m3test::SheetRoot root;
    host::ModuleHandle pages = host::load_module(u"M3KVUI2K.DLL");
    auto setup = host::find_export_as<m3::DialogProcFn>(pages, "SetupDlgProc");
    // The window has no context attached, so the procedure has to answer both messages, the
    // destroy included, without reading one.
    ui2k::HeadlessDialog window(100, setup, nullptr);
    EXPECT_EQ(window.send(ui2k::WM_COMMAND, ui2k::command_wparam(1000, 1), 0), 0);
    EXPECT_EQ(window.send(ui2k::WM_DESTROY, 0, 0), 0);
    host::free_module(pages);
}

// The parameter is the index of the page in front when Apply is pressed.
class ApplyOnEveryPage : public ::testing::TestWithParam<int> {};

TEST_P(ApplyOnEveryPage, SavesTheWorkingRecordAndStoresItWithThePrinter) {
    m3test::SheetRoot root;
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    auto* setup = sheet->page_of_template(100);
    // The change is made on Setup whichever page is selected next, so Apply must save the whole
    // working record and not just the visible page's part.
    sheet->type(*setup, ui2k::kCopiesEdit, u"4");
    sheet->select(static_cast<std::size_t>(GetParam()));
    ASSERT_TRUE(sheet->apply());
    EXPECT_EQ(sheet->context().Applied, 1);
    EXPECT_TRUE(m3test::same_record(sheet->working(), sheet->saved()));
    EXPECT_EQ(sheet->saved().Public.dmCopies, 4);
    // Reads the record back from the printer's stored data, independently of the sheet's own copy.
    auto stored = uc2k::saved_settings(m3test::kPrinter);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(m3test::same_record(sheet->saved(), *stored));
    // Cancel after Apply restores nothing further.
    sheet->cancel();
    EXPECT_TRUE(m3test::same_record(sheet->saved(), sheet->working()));
}
// The upper bound of Range is exclusive, so this runs for pages 0 to 4.
INSTANTIATE_TEST_SUITE_P(Pages, ApplyOnEveryPage, ::testing::Range(0, 5));

TEST(Sheet, CancelRestoresTheSavedRecord) {
    m3test::SheetRoot root;
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    const m3::DriverDevmode before = sheet->working();
    sheet->click(*sheet->page_of_template(100), ui2k::kBorderRadio);
    sheet->choose(*sheet->page_of_template(200), 2000, 3);
    // Makes sure the two clicks did alter the record. Without this the comparison after Cancel
    // would pass even if Cancel did nothing.
    ASSERT_FALSE(m3test::same_record(before, sheet->working()));
    sheet->cancel();
    EXPECT_TRUE(m3test::same_record(before, sheet->working()));
    EXPECT_FALSE(uc2k::saved_settings(m3test::kPrinter)) << "nothing stored without Apply";
}

TEST(Sheet, ReportsAChangeOnlyWhenAFieldChanges) {
    m3test::SheetRoot root;
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    auto* setup = sheet->page_of_template(100);
    const int selected = setup->control(ui2k::kPaperList)->selection;
    // Choosing the paper that is already selected, and typing the number of copies already set,
    // both send a message but leave the record as it was.
    sheet->choose(*setup, ui2k::kPaperList, selected);
    sheet->type(*setup, ui2k::kCopiesEdit, u"1");
    EXPECT_EQ(sheet->changes_reported(), 0);
    EXPECT_FALSE(sheet->apply_enabled());
    // The first step that changes a field, so the count goes to 1 and not to 3.
    sheet->choose(*setup, ui2k::kPaperList, selected + 1);
    EXPECT_EQ(sheet->changes_reported(), 1);
}

TEST(Sheet, ReopensWithTheSettingsSavedByApply) {
    m3test::SheetRoot root;
    {
        auto sheet = root.open();
        ASSERT_TRUE(sheet);
        sheet->click(*sheet->page_of_template(100), ui2k::kBorderRadio);
        ASSERT_TRUE(sheet->apply());
    }
    // The first sheet has been destroyed at the end of its block, so the border setting has to
    // come through what Apply stored.
    auto again = root.open();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->working().Private.Frame, 1);
    EXPECT_EQ(again->page_of_template(100)->control(ui2k::kBorderRadio)->check, ui2k::kChecked);
}

TEST(Sheet, IgnoresASavedRecordOfAnotherSize) {
    m3test::SheetRoot root;
    // Replaces the printer file written by SheetRoot and must come before open(), which reads it.
    // The stored value is two bytes long, far short of a whole record.
    root.root().write_file("C/WINDOWS/system32/spool", "printers.ini",
                           "[Printer M3 Photo]\nPort = FILE:\nDriver = M3 Photo Driver\n\n"
                           "[PrinterData M3 Photo]\nDefaultSettings = binary:0102\n");
    EXPECT_FALSE(uc2k::saved_settings(m3test::kPrinter));
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->working().Public.dmSize, 220) << "the model's defaults instead";
}

TEST(Sheet, PagesQueryTheirSiblingsWithTheirIndex) {
    m3test::SheetRoot root;
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->apply());
    // The list covers opening and one Apply together. Index 0 appears twice in a row and the other
    // four pages once each, in page order.
    EXPECT_EQ(sheet->siblings_queried(), (std::vector<int>{0, 0, 1, 2, 3, 4}));
}

}  // namespace
