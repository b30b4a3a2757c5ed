// The built library, loaded the way the other deliverables load it: by file name
// through the host loader, every export looked up by name.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/color_param.h"
#include "common/device_capability.h"
#include "common/device_setting.h"
#include "common/devmode_setting.h"
#include "common/driver_setting.h"
#include "common/gdi_default16.h"
#include "common/gdi_default32.h"
#include "common/gui_setting.h"
#include "common/module_names.h"
#include "common/named_code.h"
#include "common/paper_info.h"
#include "host/codepage.h"
#include "host/modules.h"
#include "support/temp_root.h"

namespace {

using namespace m3;
using m3test::TempRoot;

// Each of these fills one record through a single pointer, so the tests can call them all through
// RecordFn. An export with a different signature must not be listed here.
constexpr const char* kRecordExports[] = {
    "GetDevmodeSetting", "GetDriverSetting", "GetGUISetting",   "GetDeviceCapability", "GetDeviceSetting",
    "GetPaperSetting",   "GetColorSetting",  "GetGDIDefault16", "GetGDIDefault32",
};
// With the size of one item.
constexpr std::pair<const char*, std::size_t> kListExports[] = {
    {"EnumPaperInfo", 354},   {"EnumSrcPaperInfo", 258}, {"EnumOutputPaperInfo", 258}, {"EnumMediaKindInfo", 258},
    {"EnumQualityInfo", 258}, {"EnumColorParam", 4},     {"EnumFiledePendencies", 256}, {"EnumPaperNames", 256},
    {"EnumPapers", 2},        {"EnumPaperSize", 4},      {"EnumResolutions", 4},       {"EnumBins", 2},
    {"EnumBinNames", 256},    {"EnumNup", 2},            {"EnumDataType", 256},
};
// Nine record exports plus fifteen list exports make 24. Adding or removing a name breaks the
// build until this total is changed as well.
static_assert(std::size(kRecordExports) + std::size(kListExports) == 24);

using RecordFn = int (*)(void*);
using ListFn = int (*)(std::int32_t, void*);

// Binary mode keeps the line ends as they are on disk. If the file cannot be opened, the result is
// an empty string and not an error.
std::string shipped_model_file() {
    std::ifstream in(m3test::source_dir() / "modelspec" / "M3KVSPEC.ini", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Loads the library from a fresh root, with or without a model file beside it.
class SpecModuleTest : public ::testing::Test {
protected:
    // A null text installs no model file at all, while an empty text installs one of zero length;
    // the tests rely on that difference. The handle is also kept in module_ for fn() and
    // TearDown().
    host::ModuleHandle load(const char* model_file_text, const std::string& as_name = "M3KVSPEC.DLL") {
        root_.install_module("M3KVSPEC.DLL", as_name);
        if (model_file_text != nullptr) {
            // Only the part after the last dot is replaced: XYKVSPEC.DLL gives XYKVSPEC.ini.
            const std::string ini = as_name.substr(0, as_name.rfind('.')) + ".ini";
            root_.write_file(TempRoot::kDriverFolder, ini, model_file_text);
        }
        // Library and model file are both in place by now, so no test depends on when the library
        // opens the model file.
        module_ = host::load_module(host::utf8_to_utf16(as_name));
        return module_;
    }
    // Runs even after a fatal assertion, and before the members are destroyed, so the library is
    // unloaded while root_ still exists. The handle is null if loading failed.
    void TearDown() override {
        if (module_ != nullptr) {
            host::free_module(module_);
        }
    }
    // The cast to Fn is unchecked, so the caller must pick the function type that belongs to the
    // name.
    template <typename Fn>
    Fn fn(const char* name) const {
        auto f = host::find_export_as<Fn>(module_, name);
        // A fatal ASSERT needs a function returning void, so a missing export is recorded here and
        // the null pointer is still returned.
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    TempRoot root_;
    host::ModuleHandle module_ = nullptr;
};

TEST_F(SpecModuleTest, ExportsAllTwentyFourQueriesByName) {
    ASSERT_NE(load(nullptr), nullptr);
    for (const char* name : kRecordExports) {
        EXPECT_NE(host::find_export(module_, name), nullptr) << name;
    }
    for (const auto& [name, size] : kListExports) {
        EXPECT_NE(host::find_export(module_, name), nullptr) << name;
    }
    EXPECT_EQ(host::find_export(module_, "SpecFile"), nullptr);
}

TEST_F(SpecModuleTest, WithoutAModelFileRecordsAreDefaultsAndListsStayUntouched) {
    ASSERT_NE(load(nullptr), nullptr);
    DriverSetting driver;
    // The 0xEE fill makes sure that the defaults checked below were written by the call and were
    // not there before.
    std::memset(&driver, 0xEE, sizeof driver);
    EXPECT_EQ(fn<GetDriverSettingFn>("GetDriverSetting")(&driver), -1);
    EXPECT_EQ(driver.MaxCopies, 99);
    EXPECT_EQ(driver.DefaultDPI, 300);
    EXPECT_EQ(driver.PrinterID[0], '\0');

    std::vector<std::uint8_t> record(1024, 0xEE);  // larger than every record
    for (const char* name : kRecordExports) {
        EXPECT_EQ(fn<RecordFn>(name)(record.data()), -1) << name;
        EXPECT_EQ(fn<RecordFn>(name)(nullptr), -1) << name;
    }
    for (const auto& [name, size] : kListExports) {
        std::vector<std::uint8_t> items(size, 0xEE);
        EXPECT_EQ(fn<ListFn>(name)(1, items.data()), -1) << name;
        // Without a model file even a request for zero items fails; with an empty store the same
        // request succeeds.
        EXPECT_EQ(fn<ListFn>(name)(0, items.data()), -1) << name;
        // Unlike the record queries, a failing list query must leave the buffer as it was.
        EXPECT_EQ(items, std::vector<std::uint8_t>(size, 0xEE)) << name;
    }
}

TEST_F(SpecModuleTest, AZeroLengthModelFileIsNoModelFile) {
    ASSERT_NE(load(""), nullptr);
    // Starts at 5 so that the 0 below can only come from the failing call.
    std::int16_t count = 5;
    EXPECT_EQ(fn<GetPaperSettingFn>("GetPaperSetting")(&count), -1);
    EXPECT_EQ(count, 0);
}

TEST_F(SpecModuleTest, AModelFileOfOneEmptyLineAnswersWithDefaults) {
    ASSERT_NE(load("\n"), nullptr);
    for (const char* name : kRecordExports) {
        std::vector<std::uint8_t> record(1024, 0xEE);  // larger than every record
        EXPECT_EQ(fn<RecordFn>(name)(record.data()), 0) << name;
    }
    PaperInfo paper;
    // The table is empty, so one paper is more than it holds and the call fails, while zero papers
    // can be delivered.
    EXPECT_EQ(fn<EnumPaperInfoFn>("EnumPaperInfo")(1, &paper), -1);
    EXPECT_EQ(fn<EnumPaperInfoFn>("EnumPaperInfo")(0, &paper), 0);
}

TEST_F(SpecModuleTest, ReadsThePaperTableThroughTheExports) {
    ASSERT_NE(load("[PaperInfo]\nPaperInfoNum=3\nPaperInfo01=A,1\nPaperInfo02=B,2\nPaperInfo03=C,3\n"), nullptr);
    std::int16_t count = 0;
    ASSERT_EQ(fn<GetPaperSettingFn>("GetPaperSetting")(&count), 0);
    ASSERT_EQ(count, 3);
    // Three papers are requested; the fourth slot is a guard that shows a write past 3 * 354 =
    // 1,062 bytes.
    std::vector<PaperInfo> papers(4);
    std::memset(papers.data(), 0xEE, papers.size() * sizeof(PaperInfo));
    ASSERT_EQ(fn<EnumPaperInfoFn>("EnumPaperInfo")(count, papers.data()), 0);
    // The unary plus hands the macro a copied value instead of a reference to the field.
    EXPECT_EQ(+papers[2].Code, 3);
    EXPECT_EQ(name_of(papers[2].Name), "C");
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&papers[3])[0], 0xEE);  // 1,062 bytes, no more
    EXPECT_EQ(fn<EnumPaperInfoFn>("EnumPaperInfo")(4, papers.data()), -1);
}

TEST_F(SpecModuleTest, ACopyUnderAnotherNameReadsTheFileOfThatName) {
    // A decoy: a library that looked for a fixed file name would answer M3 instead of XY.
    root_.write_file(TempRoot::kDriverFolder, "M3KVSPEC.ini", "[DriverSetting]\nPrinterID=M3\n");
    ASSERT_NE(load("[DriverSetting]\nPrinterID=XY\n", "XYKVSPEC.DLL"), nullptr);
    DriverSetting driver;
    ASSERT_EQ(fn<GetDriverSettingFn>("GetDriverSetting")(&driver), 0);
    EXPECT_STREQ(driver.PrinterID, "XY");
}

TEST_F(SpecModuleTest, TheShippedModelFileGivesTheSiblingsTheirPrefix) {
    ASSERT_NE(load(shipped_model_file().c_str()), nullptr);
    // Both answers must agree: the prefix is M3, and the name for the CommandLibrary role begins
    // with it.
    EXPECT_EQ(model_prefix(module_), u"M3");
    EXPECT_EQ(lookup_module_name(static_cast<int>(ModuleRole::CommandLibrary), module_), u"M3KVCMD.dll");
}

// Looks at the root image itself and loads nothing, so it needs no fixture.
TEST(SpecRootImageTest, TheModelFileLiesBesideTheLibrary) {
    const auto dir = m3test::root_image() / TempRoot::kDriverFolder;
    EXPECT_TRUE(std::filesystem::exists(dir / "M3KVSPEC.DLL"));
    EXPECT_TRUE(std::filesystem::exists(dir / "M3KVSPEC.ini"));
}

}  // namespace
