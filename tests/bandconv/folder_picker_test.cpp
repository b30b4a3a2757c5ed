// The folder picker behind BrowsAndGetFolderName32, driven headless by input scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "band_fixture.h"
#include "bandconv/folder_picker.h"
#include "host/win.h"

namespace bandtest {
namespace {

namespace fs = std::filesystem;

const std::string kLongName(250, 'n');

// Does not derive from testing::Test, so it can be combined with both a plain and a parameterised
// test without a second Test base.
class PickerFixture {
protected:
    // library_ is built before this body runs, so its temporary root already exists and the
    // folders can go into it.
    PickerFixture() {
        for (const char16_t* folder : {u"D:\\Photos\\2026", u"D:\\Photos\\Old", u"E:\\Backup"})
            fs::create_directories(root().host_path(folder));
        root().write_file("D/Photos", "picture.jpg", "not a folder");
        fs::create_directories(root().host_path(u"D:\\Photos\\2026") / kLongName);
        // A link out of the root is no folder of the namespace.
        fs::create_directory_symlink(fs::temp_directory_path(), root().host_path(u"D:\\Photos\\Escape"));
    }
    // Input a test left unused must not reach the next one.
    ~PickerFixture() { host::win::clear_input_script(); }
    const m3test::TempRoot& root() const { return library_.root(); }

    Library library_;
};

class FolderBrowserModel : public PickerFixture, public testing::Test {};

TEST_F(FolderBrowserModel, ListsOnlyTheFoldersOfTheNamespace) {
    // A start folder is shown selected within its parent, hence the folder D:\Photos with entry 1,
    // after "..", selected.
    const bandconv::FolderBrowser browser(u"D:\\Photos\\2026");
    EXPECT_EQ(browser.folder(), u"D:\\Photos");
    EXPECT_EQ(browser.entries(), (std::vector<std::u16string>{u"..", u"2026", u"Old"}))
        << "no file, and no link leading out of the root";
    EXPECT_EQ(browser.selected(), std::optional<std::size_t>(1));

    bandconv::FolderBrowser drives(u"");
    EXPECT_EQ(drives.folder(), u"");
    for (const char16_t* drive : {u"C:", u"D:", u"E:"})
        EXPECT_NE(std::find(drives.entries().begin(), drives.entries().end(), drive), drives.entries().end());
    EXPECT_EQ(drives.chosen(), std::nullopt) << "the drives themselves are no folder";
    // An index one past the last entry is refused.
    EXPECT_FALSE(drives.open(drives.entries().size()));
}

struct PickCase {
    const char* why;
    const char* start;
    const char* script;
    std::int32_t result;
    const char* path;  // the buffer afterwards
};

class FolderPicker : public PickerFixture, public testing::TestWithParam<PickCase> {};

TEST_P(FolderPicker, AnswersWhatTheUserPicked) {
    const PickCase& c = GetParam();
    ASSERT_TRUE(host::win::set_input_script(c.script));
    char path[260] = {};
    // The buffer is both input and output. It starts as zeros and the copy stops one short of its
    // end, so the text is always terminated.
    std::strncpy(path, c.start, sizeof path - 1);
    const std::int32_t result =
        library_.get<BrowsAndGetFolderName32Fn>("BrowsAndGetFolderName32")(nullptr, path, "Choose a folder");
    // Tells a script that went wrong from a wrong answer of the picker.
    EXPECT_EQ(host::win::script_error(), "");
    EXPECT_EQ(result, c.result);
    EXPECT_STREQ(path, c.path);
}

// Picks count from 0 in the list shown, with ".." first: in D:\Photos, "pick 1102 2" means Old and
// "pick 1102 0" the way up. A click on 1103 opens the selected entry, on 1 accepts and on 2
// cancels. In the last case entry 1 is the 250-letter folder, whose path does not fit, so the
// result is -1 and the buffer keeps the start path. Each case that returns -1 expects the path
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Scripts, FolderPicker,
    testing::Values(
        PickCase{"OK keeps the preselected folder", "D:\\Photos\\2026", "expect-text 1100 Choose a folder\nclick 1\n",
                 0, "D:\\Photos\\2026"},
        PickCase{"a sibling picked", "D:\\Photos\\2026", "pick 1102 2\nclick 1\n", 0, "D:\\Photos\\Old"},
        PickCase{"into the preselected folder, OK takes the folder shown", "D:\\Photos\\2026",
                 "click 1103\nexpect-text 1101 D:\\Photos\\2026\nclick 1\n", 0, "D:\\Photos\\2026"},
        PickCase{"up to the drive", "D:\\Photos\\2026", "pick 1102 0\nclick 1103\nexpect-text 1101 D:\\\nclick 1\n", 0, "D:\\"},
        PickCase{"a drive preselected among the drives, then opened", "E:\\", "click 1103\npick 1102 1\nclick 1\n", 0, "E:\\Backup"},
        PickCase{"names are matched without case and returned as stored", "d:/photos/old/", "click 1\n", 0,
                 "D:\\Photos\\Old"},
        PickCase{"Cancel leaves the path", "D:\\Photos", "pick 1102 0\nclick 2\n", -1, "D:\\Photos"},
        PickCase{"Esc cancels", "D:\\Photos", "key esc\n", -1, "D:\\Photos"},
        PickCase{"a path out of the root opens at the drives, where OK alone chooses nothing",
                 "D:\\..\\..\\etc", "click 1\n", -1, "D:\\..\\..\\etc"},
        PickCase{"a choice longer than the buffer is not returned", "D:\\Photos\\2026",
                 "click 1103\npick 1102 1\nclick 1\n", -1, "D:\\Photos\\2026"}),
    [](const testing::TestParamInfo<PickCase>& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace bandtest
