// Streams from the built M3KVCMD.dll, loaded through the host the way the graphics
// driver loads it: the page header and page end it returns are read back by the
// inspector. No page is converted here, so each page announces its image and sends
// none; that one fault is all the inspector may find.
#include <gtest/gtest.h>

#include <array>

#include "common/command_library_exports.h"
#include "host/modules.h"
#include "stream_builder.h"
#include "stream_listing.h"
#include "stream_parser.h"
#include "support/temp_root.h"

namespace {

using m3test::Bytes;

// Loads the module once per test and looks up its four entry points by export name. The tests call
// set_job_ first, then set_page_ and the two piece getters through append_page, and hand the
// collected bytes to the inspector's parser.
class ModuleStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_.install_module("M3KVCMD.dll");
        module_ = host::load_module(u"M3KVCMD.dll");
        ASSERT_NE(module_, nullptr);
        set_job_ = host::find_export_as<m3::SetJobInfoFn>(module_, "SetJobInfo");
        set_page_ = host::find_export_as<m3::SetPageInfoFn>(module_, "SetPageInfo");
        page_header_ = host::find_export_as<m3::GetStreamPieceFn>(module_, "GetPageHeader");
        page_end_ = host::find_export_as<m3::GetStreamPieceFn>(module_, "GetPageEnd");
        // A fatal failure in SetUp skips the test body, so the tests can call all four pointers
        // without checking them again.
        ASSERT_TRUE(set_job_ && set_page_ && page_header_ && page_end_);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when the module may not have been loaded.
        if (module_ != nullptr) host::free_module(module_);
    }

    // An ASSERT here returns from this helper alone; the caller carries on, and the test is marked
    // failed.
    void append_piece(Bytes& stream, m3::GetStreamPieceFn get) {
        std::array<std::uint8_t, 1024> buffer{};
        std::uint32_t length = 0;
        ASSERT_EQ(get(buffer.data(), &length), 1);
        // Checked before the insert, because a larger length would take the copy past the end of
        // the array.
        ASSERT_LE(length, buffer.size());
        stream.insert(stream.end(), buffer.begin(), buffer.begin() + length);
    }

    // One page of the job: header and end as the module returns them.
    void append_page(Bytes& stream, const m3::JobPageInfo& page) {
        ASSERT_EQ(set_page_(&page, nullptr, nullptr), 1);
        append_piece(stream, page_header_);
        append_piece(stream, page_end_);
    }

    // Built before SetUp and destroyed after TearDown, so the module is freed while its file and
    // the host root still exist.
    m3test::TempRoot root_;
    host::ModuleHandle module_ = nullptr;
    m3::SetJobInfoFn set_job_ = nullptr;
    m3::SetPageInfoFn set_page_ = nullptr;
    m3::GetStreamPieceFn page_header_ = nullptr;
    m3::GetStreamPieceFn page_end_ = nullptr;
};

TEST_F(ModuleStreamTest, EverySettingGivesAStreamTheInspectorReads) {
    struct Case {
        const char* name;
        void (*edit)(m3::JobPageInfo&);
    };
    // The lambdas capture nothing, so they convert to plain function pointers. Each edit is
    // applied to a fresh 6 x 4 record, so no case inherits another's changes.
    const Case cases[] = {
        {"postcard", [](m3::JobPageInfo&) {}},
        {"copies clamped", [](m3::JobPageInfo& r) { r.Copies = 1500; }},
        {"no copies", [](m3::JobPageInfo& r) { r.Copies = 0; }},
        {"A4 with border", [](m3::JobPageInfo& r) { r.OutputPaperSize = 9; r.Frame = 1; }},
        {"unknown paper", [](m3::JobPageInfo& r) { r.OutputPaperSize = 1000; r.Frame = 5; }},
        {"plain draft grey", [](m3::JobPageInfo& r) { r.MediaType = 1; r.PrintQuality = -1; r.Color = 1; }},
        {"special normal", [](m3::JobPageInfo& r) { r.MediaType = 257; r.PrintQuality = -3; r.NupSetting = 4; }},
        {"landscape odd width", [](m3::JobPageInfo& r) { r.Orientation = 2; r.ImageSize = {9, 5}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m3::JobPageInfo record = m3test::photo_page(6, 4);
        c.edit(record);
        // The module stays loaded across the loop, so this call has to replace the settings left
        // by the previous case.
        ASSERT_EQ(set_job_(&record, nullptr, nullptr), 1);
        Bytes stream;
        append_page(stream, record);
        const m3::stream::Stream s = m3::stream::parse_stream(stream);
        // Exactly one fault is expected; the message check below makes sure it is the missing
        // image and not another problem.
        EXPECT_EQ(s.fault_count(), 1u) << m3::stream::list_diagnostics(s);
        ASSERT_EQ(s.pages.size(), 1u);
        // The page end follows the header directly, so it has no image bytes to count.
        EXPECT_EQ(s.pages[0].page_end->count, 0u);
        EXPECT_NE(s.diagnostics.at(0).message.find("the image data is 0 bytes, shorter than StripByteCounts"),
                  std::string::npos);
    }
}

TEST_F(ModuleStreamTest, PagesOfOneJobFollowEachOther) {
    const m3::JobPageInfo record = m3test::photo_page(0, 0);  // nothing announced, nothing sent
    ASSERT_EQ(set_job_(&record, nullptr, nullptr), 1);
    Bytes stream;
    // The job is set once and the page record again for every page, so the parser must find three
    // page boundaries in one run of bytes.
    for (int n = 0; n < 3; ++n) append_page(stream, record);
    const m3::stream::Stream s = m3::stream::parse_stream(stream);
    EXPECT_TRUE(s.ok()) << m3::stream::list_diagnostics(s);
    EXPECT_EQ(s.pages.size(), 3u);
}

}  // namespace
