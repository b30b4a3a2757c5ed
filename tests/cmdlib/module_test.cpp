// The built M3KVCMD.dll, loaded through the host by file name and called by export
// name, the way the graphics driver uses it.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "common/command_library_exports.h"
#include "common/paper_info.h"
#include "host/message_box.h"
#include "host/modules.h"
#include "stream_fixtures.h"
#include "support/temp_root.h"

namespace {

using m3test::Bytes;

constexpr const char* kPrinters = "C/PRINTERS/M3";  // not on the module search path
// The same folder as kPrinters in the host's spelling, so the two must change together. It ends in
// a separator because file names are appended directly.
constexpr const char16_t* kPrintersDrive = u"C:\\PRINTERS\\M3\\";

// Filled by load(). The pointers lead into the loaded module, so after free_module they must not
// be called until load() has fetched them again.
struct Exports {
    m3::SetJobInfoFn set_job_info = nullptr;
    m3::SetPageInfoFn set_page_info = nullptr;
    m3::GetStreamPieceFn job_header = nullptr;
    m3::GetStreamPieceFn job_end = nullptr;
    m3::GetStreamPieceFn page_header = nullptr;
    m3::GetStreamPieceFn page_end = nullptr;
};

// Each test calls load() itself instead of relying on SetUp, because most first have to lay out
// the sibling libraries that the command library will look for.
class CommandModuleTest : public ::testing::Test {
protected:
    // A test that frees the module early sets module_ to null, which keeps this from freeing it a
    // second time.
    void TearDown() override {
        if (module_ != nullptr) {
            host::free_module(module_);
        }
    }

    // Loads the module from the driver directory, or from `folder` when given. (A file
    // that may still be mapped is never copied over.)
    void load(const char* folder = nullptr) {
        if (folder == nullptr) {
            if (!installed_) {
                root_.install_module("M3KVCMD.dll");
                installed_ = true;
            }
            // The case differs from the installed name, so this load also relies on the host
            // ignoring case in file names.
            module_ = host::load_module(u"m3kvcmd.DLL");
        } else {
            root_.install_module("M3KVCMD.dll", "", folder);
            // A full path is needed here, since a bare name would not be found in this folder.
            module_ = host::load_module(std::u16string(kPrintersDrive) + u"M3KVCMD.dll");
        }
        ASSERT_NE(module_, nullptr);
        x_.set_job_info = host::find_export_as<m3::SetJobInfoFn>(module_, "SetJobInfo");
        x_.set_page_info = host::find_export_as<m3::SetPageInfoFn>(module_, "SetPageInfo");
        x_.job_header = host::find_export_as<m3::GetStreamPieceFn>(module_, "GetJobHeader");
        x_.job_end = host::find_export_as<m3::GetStreamPieceFn>(module_, "GetJobEnd");
        x_.page_header = host::find_export_as<m3::GetStreamPieceFn>(module_, "GetPageHeader");
        x_.page_end = host::find_export_as<m3::GetStreamPieceFn>(module_, "GetPageEnd");
        ASSERT_TRUE(x_.set_job_info && x_.set_page_info && x_.job_header && x_.job_end && x_.page_header &&
                    x_.page_end);
    }

    // A specification library beside the command library that reports `printer_id`.
    void install_spec(const char* folder, const char* printer_id = nullptr) {
        root_.install_module("FAKESPEC.DLL", "M3KVSPEC.DLL", folder);
        // Without an id no text file is written, and the fake library then reports its default,
        // "M3".
        if (printer_id != nullptr) {
            root_.write_file(folder, "PRINTERID.TXT", printer_id);
        }
    }

    // How many loads a module in the printers folder holds (our own probe load aside).
    int loads_of(const std::u16string& file_name) {
        // The probe load adds one to the count, which is taken off again below. A library held
        // once by the command library counts 2 here and gives 1; one that nobody holds is loaded
        // just for the probe, counts 1 and gives 0.
        host::ModuleHandle m = host::load_module(std::u16string(kPrintersDrive) + file_name);
        if (m == nullptr) {
            // Keeps "could not be loaded" apart from 0, "there, but held by nobody".
            return -1;
        }
        const int count = host::module_load_count(m) - 1;
        host::free_module(m);
        return count;
    }

    m3test::TempRoot root_;
    bool installed_ = false;
    host::ModuleHandle module_ = nullptr;
    Exports x_;
};

// The band and image exports are only looked up here, not called. ShowPreview is called as well
// and gives -1 with or without a paper record.
TEST_F(CommandModuleTest, ExportsTheJobPageBandAndImageCalls) {
    load();
    for (const char* present : {"CacheBandData", "ConvertPageData", "GetHeadImageData", "GetNextImageData",
                                "GetImageData", "FreeBuffer"}) {
        EXPECT_NE(host::find_export(module_, present), nullptr) << present;
    }
    // The preview dialog cannot be shown in this package: the export says so.
    using ShowPreviewFn = std::int32_t (*)(const m3::PaperInfo*);
    auto show_preview = host::find_export_as<ShowPreviewFn>(module_, "ShowPreview");
    ASSERT_NE(show_preview, nullptr);
    const m3::PaperInfo paper{};
    EXPECT_EQ(show_preview(&paper), -1);
    EXPECT_EQ(show_preview(nullptr), -1);
}

TEST_F(CommandModuleTest, AJobThroughTheExports) {
    load();
    std::array<std::uint8_t, 1024> buffer{};
    // A marker value: it shows that a header call refused for want of a job leaves the length
    // untouched.
    std::uint32_t length = 99;
    EXPECT_EQ(x_.job_header(buffer.data(), &length), 0);
    EXPECT_EQ(length, 99u);
    EXPECT_EQ(x_.page_header(buffer.data(), &length), 0);

    const auto job = m3test::postcard_record();
    const auto page = m3test::postcard_page();
    EXPECT_EQ(x_.set_job_info(&job, nullptr, nullptr), 1);  // no specification library: still a success
    EXPECT_EQ(x_.job_header(buffer.data(), &length), 1);
    // The job header succeeds but is empty; the first bytes come with the page header.
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(x_.set_page_info(&page, nullptr, nullptr), 1);
    EXPECT_EQ(x_.page_header(buffer.data(), &length), 1);
    EXPECT_GT(length, 342u);
    // Nine bytes: the escape character and the eight characters of the PJL universal exit
    // sequence.
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 9), "\x1b%-12345X");
    EXPECT_EQ(x_.page_end(buffer.data(), &length), 1);
    EXPECT_EQ(length, 58u);
    // A null buffer or a null length makes the call return 0, even with a job and page set.
    EXPECT_EQ(x_.page_header(nullptr, &length), 0);
    EXPECT_EQ(x_.page_end(buffer.data(), nullptr), 0);
    EXPECT_EQ(x_.set_page_info(nullptr, nullptr, nullptr), 0);

    auto huge = page;
    // 4 × 10^18 pixels, far beyond what a 32-bit length can count, so the page must be refused.
    huge.ImageSize = {2000000000, 2000000000};
    EXPECT_EQ(x_.set_page_info(&huge, nullptr, nullptr), 0);
    // The refused page does not end the job: its end can still be fetched.
    EXPECT_EQ(x_.job_end(buffer.data(), &length), 1);
    EXPECT_EQ(length, 0u);
}

TEST_F(CommandModuleTest, OneInstancePerLoad) {
    load();
    const auto job = m3test::postcard_record();
    ASSERT_EQ(x_.set_job_info(&job, nullptr, nullptr), 1);
    host::free_module(module_);
    // The handle is dead from here on. The next load() replaces both it and the export pointers,
    // which belonged to the freed module.
    module_ = nullptr;
    load();  // a fresh attach: no job set
    std::array<std::uint8_t, 16> buffer{};
    std::uint32_t length = 0;
    EXPECT_EQ(x_.job_header(buffer.data(), &length), 0);
}

// The library name is the printer id followed by "KVCA.DLL", so "Q7" leads to Q7KVCA.DLL.
// M3KVCA.DLL lies beside it to show that the default is not taken when an id is given.
TEST_F(CommandModuleTest, BindsTheImageLibraryThePrinterIdNames) {
    install_spec(kPrinters, "Q7");
    root_.install_module("FAKESPEC.DLL", "Q7KVCA.DLL", kPrinters);  // any module serves as one
    root_.install_module("FAKESPEC.DLL", "M3KVCA.DLL", kPrinters);
    load(kPrinters);
    const auto job = m3test::postcard_record();
    ASSERT_EQ(x_.set_job_info(&job, nullptr, nullptr), 1);
    EXPECT_EQ(loads_of(u"Q7KVCA.DLL"), 1);
    EXPECT_EQ(loads_of(u"M3KVCA.DLL"), 0);
    EXPECT_EQ(loads_of(u"M3KVSPEC.DLL"), 0);  // asked, then released
    EXPECT_TRUE(host::shown_message_boxes().empty());

    // A second job binds again and gives the first job's load back.
    ASSERT_EQ(x_.set_job_info(&job, nullptr, nullptr), 1);
    EXPECT_EQ(loads_of(u"Q7KVCA.DLL"), 1);

    host::free_module(module_);
    module_ = nullptr;
    EXPECT_EQ(loads_of(u"Q7KVCA.DLL"), 0);  // released with the instance
}

// The first call binds M3KVCA.DLL and the second finds nothing to ask. A count of 1 afterwards
// means that the old load was neither given back (0) nor doubled (2). The null job record shows
// that binding does not depend on one.
TEST_F(CommandModuleTest, WithoutASpecificationLibraryTheJobKeepsItsImageLibrary) {
    install_spec(kPrinters);
    root_.install_module("FAKESPEC.DLL", "M3KVCA.DLL", kPrinters);
    load(kPrinters);
    ASSERT_EQ(x_.set_job_info(nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(loads_of(u"M3KVCA.DLL"), 1);

    // The binding stops where it finds no specification library to ask.
    std::filesystem::remove(root_.path() / kPrinters / "M3KVSPEC.DLL");
    ASSERT_EQ(x_.set_job_info(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(loads_of(u"M3KVCA.DLL"), 1);
}

TEST_F(CommandModuleTest, DefaultModelBindsM3KVCA) {
    install_spec(kPrinters);
    root_.install_module("FAKESPEC.DLL", "M3KVCA.DLL", kPrinters);
    load(kPrinters);
    ASSERT_EQ(x_.set_job_info(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(loads_of(u"M3KVCA.DLL"), 1);
}

TEST_F(CommandModuleTest, SiblingsAreLookedForOnlyInTheOwnDirectory) {
    // Both libraries in the driver directory, the command library elsewhere.
    install_spec(m3test::TempRoot::kDriverFolder);
    root_.install_module("FAKESPEC.DLL", "M3KVCA.DLL", m3test::TempRoot::kDriverFolder);
    load(kPrinters);
    ASSERT_EQ(x_.set_job_info(nullptr, nullptr, nullptr), 1);
    // loads_of() looks only in the printers folder, so the probe is done by hand. The bare name
    // finds the copy in the driver directory.
    host::ModuleHandle ca = host::load_module(u"M3KVCA.DLL");
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(host::module_load_count(ca), 1);  // only ours
    host::free_module(ca);
}

struct QuietCase {
    const char* name;
    const char* printer_id;  // nullptr: no specification library at all
};

// CommandModuleTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class QuietBindingTest : public CommandModuleTest, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(QuietBindingTest, JobStillSucceeds) {
    if (GetParam().printer_id != nullptr) {
        install_spec(kPrinters, GetParam().printer_id);
    }
    // Puts a real file where the "..\" prefix would lead: C:\PRINTERS\M3\..\KVCA.DLL is
    // C:\PRINTERS\KVCA.DLL. Without it, the check below could not tell a refused prefix from a
    // missing file.
    root_.install_module("FAKESPEC.DLL", "KVCA.DLL", "C/PRINTERS");
    load(kPrinters);
    const auto job = m3test::postcard_record();
    EXPECT_EQ(x_.set_job_info(&job, nullptr, nullptr), 1);
    if (GetParam().printer_id != nullptr) {
        // Holds for the "FAIL" case too: the specification library is released even when its call
        // fails.
        EXPECT_EQ(loads_of(u"M3KVSPEC.DLL"), 0);
    }
    EXPECT_EQ(loads_of(u"..\\KVCA.DLL"), 0);  // never loaded through a climbing prefix
    EXPECT_TRUE(host::shown_message_boxes().empty());
    std::array<std::uint8_t, 1024> buffer{};
    std::uint32_t length = 0;
    // No page was set, so the page header needs only the job.
    EXPECT_EQ(x_.page_header(buffer.data(), &length), 1);
}

// "ZZ" asks for ZZKVCA.DLL, which is not installed.
INSTANTIATE_TEST_SUITE_P(Cases, QuietBindingTest,
                         ::testing::Values(QuietCase{"NoSpecificationLibrary", nullptr},
                                           QuietCase{"NoImageLibraryForTheModel", "ZZ"},
                                           QuietCase{"DriverSettingFails", "FAIL"},
                                           QuietCase{"PrefixLeadsOutOfTheFolder", "..\\"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
