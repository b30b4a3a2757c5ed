/*
 * Drives a CommandLibrary through the calls of a print job: set_job_info stores the job's record,
 * set_page_info starts a page, and the get calls write the pieces sent around the image into a
 * caller's buffer and store their length. The get calls need a job first, while a page can be
 * started without one. A page header is job-language text made from the job record, followed by a
 * TIFF part of fixed size made from the page record, so many tests change one record and see which
 * part follows. Failing calls must leave the buffer and length untouched.
 */
#include "cmdlib/command_library.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>

#include "cmdlib/page_stream.h"
#include "host/version.h"
#include "stream_fixtures.h"

namespace {

using m3::JobPageInfo;
using m3::cmd::CommandLibrary;
using m3::cmd::Result;
using m3test::Bytes;

using Piece = Result (CommandLibrary::*)(std::uint8_t*, std::uint32_t*) noexcept;

struct Header {
    std::string text;
    Bytes tiff;
};

// The page header of a library, split into its job-language text and its TIFF part.
Header page_header(CommandLibrary& lib) {
    std::array<std::uint8_t, 1024> buffer{};
    std::uint32_t length = 0;
    EXPECT_EQ(lib.get_page_header(buffer.data(), &length), Result::Ok);
    EXPECT_GE(length, m3::cmd::kPageTiffSize);
    // The text varies in length and the TIFF part does not, so the split is counted back from the
    // end.
    const auto text_end = buffer.begin() + (length - m3::cmd::kPageTiffSize);
    return {std::string(buffer.begin(), text_end), Bytes(text_end, buffer.begin() + length)};
}

// Looks in the directory at offset 240, where the private tags are. A missing tag gives
// 0xDEADBEEF, which no case expects, so it shows up as a wrong value.
std::uint32_t private_value(const Bytes& tiff, std::uint16_t tag) {
    return m3test::entry_value(tiff, 240, tag).value_or(0xDEADBEEF);
}

// The first directory starts at offset 8, right behind the TIFF file header, and holds the
// standard tags such as 256 and 257, width and height.
std::uint32_t first_value(const Bytes& tiff, std::uint16_t tag) {
    return m3test::entry_value(tiff, 8, tag).value_or(0xDEADBEEF);
}

class CommandLibraryTest : public ::testing::Test {
protected:
    // A program outside the host root has no drive path, so nothing is bound.
    CommandLibrary lib_{host::own_module()};
};

// With set_job false the call has good pointers and fails for want of a job; with it true, the
// null pointer is the one thing wrong.
struct BadCall {
    const char* name;
    Piece piece;
    bool set_job;
    bool null_buffer;
    bool null_length;
};

class BadCallTest : public CommandLibraryTest, public ::testing::WithParamInterface<BadCall> {};

TEST_P(BadCallTest, FailsAndWritesNothing) {
    const BadCall& c = GetParam();
    // Job and page are both set, so that a failure below cannot come from missing state.
    if (c.set_job) {
        auto job = m3test::postcard_record();
        ASSERT_EQ(lib_.set_job_info(&job, nullptr, nullptr), Result::Ok);
        auto page = m3test::postcard_page();
        ASSERT_EQ(lib_.set_page_info(&page, nullptr, nullptr), Result::Ok);
    }
    std::array<std::uint8_t, 1024> buffer;
    // Buffer and length get recognisable values, because a call that fails halfway could otherwise
    // leave part of a header unnoticed.
    buffer.fill(0xAB);
    std::uint32_t length = 0x1234;
    const Result r = (lib_.*c.piece)(c.null_buffer ? nullptr : buffer.data(), c.null_length ? nullptr : &length);
    EXPECT_NE(r, Result::Ok);
    // Whatever the reason for a failure, the exported functions report it as 0.
    EXPECT_EQ(m3::cmd::export_result(r), 0);
    EXPECT_EQ(length, 0x1234u);
    for (auto b : buffer) {
        ASSERT_EQ(b, 0xAB);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, BadCallTest,
    ::testing::Values(BadCall{"JobHeaderNoJob", &CommandLibrary::get_job_header, false, false, false},
                      BadCall{"JobEndNoJob", &CommandLibrary::get_job_end, false, false, false},
                      BadCall{"PageHeaderNoJob", &CommandLibrary::get_page_header, false, false, false},
                      BadCall{"PageEndNoJob", &CommandLibrary::get_page_end, false, false, false},
                      BadCall{"JobHeaderNullBuffer", &CommandLibrary::get_job_header, true, true, false},
                      BadCall{"JobEndNullLength", &CommandLibrary::get_job_end, true, false, true},
                      BadCall{"PageHeaderNullBuffer", &CommandLibrary::get_page_header, true, true, false},
                      BadCall{"PageHeaderNullLength", &CommandLibrary::get_page_header, true, false, true},
                      BadCall{"PageEndNullBuffer", &CommandLibrary::get_page_end, true, true, false},
                      BadCall{"PageEndNullLength", &CommandLibrary::get_page_end, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Success with length 0 differs from failure: the first call leaves 77 in place, the later ones
// store 0.
TEST_F(CommandLibraryTest, JobHeaderAndEndAreEmptyOnceAJobIsSet) {
    std::uint8_t buffer[16] = {0xAB};
    std::uint32_t length = 77;
    EXPECT_EQ(lib_.get_job_header(buffer, &length), Result::NoJob);
    EXPECT_EQ(length, 77u);
    // Three null blocks still count as setting a job; what matters is that the call was made.
    EXPECT_EQ(lib_.set_job_info(nullptr, nullptr, nullptr), Result::Ok);
    EXPECT_TRUE(lib_.job_set());
    EXPECT_EQ(lib_.get_job_header(buffer, &length), Result::Ok);
    EXPECT_EQ(length, 0u);
    length = 77;
    EXPECT_EQ(lib_.get_job_end(buffer, &length), Result::Ok);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(buffer[0], 0xAB);
}

TEST_F(CommandLibraryTest, SetJobInfoSkipsNullBlocksAndNotesThePlatformFamily) {
    auto job = m3test::postcard_record();
    job.Copies = 4;
    ASSERT_EQ(lib_.set_job_info(&job, nullptr, nullptr), Result::Ok);
    EXPECT_TRUE(lib_.nt_platform());
    EXPECT_EQ(lib_.image_library(), nullptr);

    // The version information is shared by the whole process, so it is put back right after the
    // call, before any check.
    host::VersionInfo consumer;
    consumer.platform_id = host::kPlatformConsumer;
    host::set_version_info(consumer);
    EXPECT_EQ(lib_.set_job_info(nullptr, nullptr, nullptr), Result::Ok);
    host::set_version_info(host::VersionInfo{});
    // The default version is in force again here, so the answer shows that the family is noted
    // during set_job_info and not looked up when asked.
    EXPECT_FALSE(lib_.nt_platform());
    EXPECT_EQ(lib_.job().Copies, 4);  // the null record left the copy alone
}

// One page-header case: how the job and page records differ from the postcard sample,
// which line the header must hold, and which private values the TIFF part carries.
struct HeaderCase {
    const char* name;
    std::function<void(JobPageInfo& job, JobPageInfo& page)> setup;
    const char* line;
    std::uint32_t tag65001;
    std::uint32_t tag65002;
    std::uint32_t tag65010;
};

class PageHeaderTest : public CommandLibraryTest, public ::testing::WithParamInterface<HeaderCase> {};

// Both records start as the postcard sample and setup changes one or both. The text is searched
// for a single line, so the other lines do not matter to a case.
TEST_P(PageHeaderTest, CarriesTheSettings) {
    auto job = m3test::postcard_record();
    auto page = m3test::postcard_page();
    GetParam().setup(job, page);
    ASSERT_EQ(lib_.set_job_info(&job, nullptr, nullptr), Result::Ok);
    ASSERT_EQ(lib_.set_page_info(&page, nullptr, nullptr), Result::Ok);
    const Header h = page_header(lib_);
    EXPECT_NE(h.text.find(GetParam().line), std::string::npos) << h.text;
    EXPECT_EQ(private_value(h.tiff, 65001), GetParam().tag65001);
    EXPECT_EQ(private_value(h.tiff, 65002), GetParam().tag65002);
    EXPECT_EQ(private_value(h.tiff, 65010), GetParam().tag65010);
}

// These helpers give both records the same value, so a case can expect its text line and its
// private tag to come from one setting.
void copies(JobPageInfo& j, JobPageInfo& p, std::int16_t n) { j.Copies = p.Copies = n; }
void output_paper(JobPageInfo& j, JobPageInfo& p, std::int16_t code) { j.OutputPaperSize = p.OutputPaperSize = code; }
void frame(JobPageInfo& j, JobPageInfo& p, std::int16_t f) { j.Frame = p.Frame = f; }

// Text and TIFF treat odd values differently. Copies 1500 is cut to 999 in the text but stays 1500
// in tag 65001, and 0 becomes 1 only in the text. An unknown paper code, 1000, falls back to
// POSTCARD and 7. Frame 5 shows two separate tests: the text says ON just for 0, while tag 65010
// is 2 just for 1.
INSTANTIATE_TEST_SUITE_P(
    Settings, PageHeaderTest,
    ::testing::Values(
        HeaderCase{"Copies0", [](auto& j, auto& p) { copies(j, p, 0); }, "@VTL SET COPIES = 1 \r\n", 0, 7, 1},
        HeaderCase{"Copies1500", [](auto& j, auto& p) { copies(j, p, 1500); }, "@VTL SET COPIES = 999 \r\n", 1500, 7, 1},
        HeaderCase{"PaperA4", [](auto& j, auto& p) { output_paper(j, p, 9); }, "@VTL SET PAPER = A4 \r\n", 1, 6, 1},
        HeaderCase{"Paper43", [](auto& j, auto& p) { output_paper(j, p, 43); }, "@VTL SET PAPER = POSTCARD \r\n", 1, 7, 1},
        HeaderCase{"Paper1000", [](auto& j, auto& p) { output_paper(j, p, 1000); }, "@VTL SET PAPER = POSTCARD \r\n", 1, 7, 1},
        HeaderCase{"Frame0", [](auto& j, auto& p) { frame(j, p, 0); }, "@VTL SET BORDERLESS = ON \r\n", 1, 7, 1},
        HeaderCase{"Frame1", [](auto& j, auto& p) { frame(j, p, 1); }, "@VTL SET BORDERLESS = OFF \r\n", 1, 7, 2},
        HeaderCase{"Frame5", [](auto& j, auto& p) { frame(j, p, 5); }, "@VTL SET BORDERLESS = OFF \r\n", 1, 7, 1},
        HeaderCase{"QualityMedium", [](auto& j, auto&) { j.PrintQuality = -3; }, "@VTL SET PRINTQUALITY = NORMAL \r\n", 1, 7, 1},
        HeaderCase{"Color0", [](auto& j, auto&) { j.Color = 0; }, "@VTL SET RENDERMODE = COLOR \r\n", 1, 7, 1},
        // The lines follow the job record, the TIFF part the page record.
        HeaderCase{"JobAndPageDiffer", [](auto& j, auto& p) { j.Frame = 1; p.Copies = 3; p.OutputPaperSize = 9; },
                   "@VTL SET BORDERLESS = OFF \r\n", 3, 6, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLibraryTest, ClampedCopiesAreKeptInTheJob) {
    auto job = m3test::postcard_record();
    job.Copies = 1500;
    ASSERT_EQ(lib_.set_job_info(&job, nullptr, nullptr), Result::Ok);
    // Called for its side effect: building the header writes the limited number back into the
    // library's job record, so 1500 reads as 999 afterwards.
    page_header(lib_);
    EXPECT_EQ(lib_.job().Copies, 999);
}

// Orientation 2 makes the library swap width and height in its own copy of the page. Every pair
// has different numbers, so a pair left alone or mixed up with another is noticed.
TEST_F(CommandLibraryTest, LandscapePageIsSentAsPortrait) {
    auto job = m3test::postcard_record();
    job.Orientation = 2;
    auto page = m3test::postcard_page();
    page.Orientation = 2;
    page.DeviceExtent = {1, 2};
    page.SourceArea = {3, 4};
    page.SourceArea16 = {5, 6};
    page.ImageSize = {1748, 1181};
    page.ImageSize16 = {7, 8};
    page.FittedSize = {9, 10};
    ASSERT_EQ(lib_.set_job_info(&job, nullptr, nullptr), Result::Ok);
    ASSERT_EQ(lib_.set_page_info(&page, nullptr, nullptr), Result::Ok);

    const JobPageInfo& copy = lib_.page();
    const std::pair<m3::SizePair, m3::SizePair> swapped[] = {
        {copy.DeviceExtent, {2, 1}}, {copy.SourceArea, {4, 3}},   {copy.SourceArea16, {6, 5}},
        {copy.ImageSize, {1181, 1748}}, {copy.ImageSize16, {8, 7}}, {copy.FittedSize, {10, 9}},
    };
    for (const auto& [actual, expected] : swapped) {
        EXPECT_EQ(actual.Width, expected.Width);
        EXPECT_EQ(actual.Height, expected.Height);
    }
    // The swapped sizes have to reach the output too: the text says PORTRAIT although both records
    // say 2, and the width appears as 1181 in both the standard and the private tag.
    const Header h = page_header(lib_);
    EXPECT_NE(h.text.find("@VTL SET ORIENTATION = PORTRAIT \r\n"), std::string::npos);
    EXPECT_EQ(first_value(h.tiff, 256), 1181u);
    EXPECT_EQ(first_value(h.tiff, 257), 1748u);
    EXPECT_EQ(private_value(h.tiff, 65202), 1181u);
    EXPECT_EQ(private_value(h.tiff, 65203), 1748u);
}

TEST_F(CommandLibraryTest, LargePageHeaderIsTextFollowedBy342TiffBytes) {
    auto job = m3test::postcard_record();
    auto page = m3test::postcard_page();
    page.ImageSize = {1000, 1500};
    ASSERT_EQ(lib_.set_job_info(&job, nullptr, nullptr), Result::Ok);
    ASSERT_EQ(lib_.set_page_info(&page, nullptr, nullptr), Result::Ok);
    std::array<std::uint8_t, 1024> buffer{};
    std::uint32_t length = 0;
    ASSERT_EQ(lib_.get_page_header(buffer.data(), &length), Result::Ok);
    // The expected text is built from the library's job after the header call, so it includes any
    // change that call made to the record.
    const Bytes text = m3::cmd::page_job_language(lib_.job());
    ASSERT_EQ(length, text.size() + 342);
    EXPECT_TRUE(std::equal(text.begin(), text.end(), buffer.begin()));
    const Bytes tiff(buffer.begin() + static_cast<std::ptrdiff_t>(text.size()), buffer.begin() + length);
    EXPECT_EQ(tiff[0], 'I');
    // Tag 279, the strip's byte count, is 1000 x 1500 pixels at two bytes each. Tag 273, the
    // strip's offset, is 342, so the image data must follow the header with no gap.
    EXPECT_EQ(first_value(tiff, 279), 3000000u);
    EXPECT_EQ(first_value(tiff, 273), 342u);
}

// Each setting takes a value with a long spelling, including three digits of copies and five of
// NupSetting. The total of 688 is 346 bytes of text and 342 of TIFF, well inside 1024. A longer
// keyword or another line changes this number.
TEST_F(CommandLibraryTest, LongestPageHeaderFitsTheDriversBuffer) {
    auto job = m3test::postcard_record();
    job.Copies = 999;
    job.OutputPaperSize = 257;  // STANDARD
    job.MediaType = 257;        // SPECIAL
    job.PrintQuality = -2;      // NORMAL
    job.Color = 1;              // GRAYSCALE
    job.NupSetting = 65535;
    job.Frame = 1;              // OFF
    ASSERT_EQ(lib_.set_job_info(&job, nullptr, nullptr), Result::Ok);
    std::array<std::uint8_t, 1024> buffer{};
    std::uint32_t length = 0;
    ASSERT_EQ(lib_.get_page_header(buffer.data(), &length), Result::Ok);
    EXPECT_EQ(length, 688u);
}

// Only the job is required for a page header; without a page the size tags are present and hold 0
// instead of the call failing.
TEST_F(CommandLibraryTest, PageHeaderBeforeAnyPageCarriesZeroSizes) {
    auto job = m3test::postcard_record();
    ASSERT_EQ(lib_.set_job_info(&job, nullptr, nullptr), Result::Ok);
    const Header h = page_header(lib_);
    EXPECT_EQ(first_value(h.tiff, 256), 0u);
    EXPECT_EQ(first_value(h.tiff, 279), 0u);
}

// The page end reports the bytes converted for the page, not the size in the record, so a page
// that received no bands gives the same bytes as page_end(0).
TEST_F(CommandLibraryTest, PageEndOfAPageNeverConvertedCountsNoBytes) {
    auto job = m3test::postcard_record();
    auto page = m3test::postcard_page();
    ASSERT_EQ(lib_.set_job_info(&job, nullptr, nullptr), Result::Ok);
    ASSERT_EQ(lib_.set_page_info(&page, nullptr, nullptr), Result::Ok);
    std::array<std::uint8_t, 1024> buffer{};
    std::uint32_t length = 0;
    ASSERT_EQ(lib_.get_page_end(buffer.data(), &length), Result::Ok);
    ASSERT_EQ(length, m3::cmd::kPageEndSize);
    EXPECT_TRUE(m3test::same_bytes(Bytes(buffer.begin(), buffer.begin() + length), m3::cmd::page_end(0)));
}

// The page buffer is made from the record's sizes at three bytes a pixel: 40 x 30 x 3 is 3600
// bytes. Row length and dimensions follow the portrait copy, 30 wide and thus 90 bytes a row, but
// the work buffer uses the caller's width of 40, times 6.
TEST_F(CommandLibraryTest, PageStartPreparesWhiteBuffersFromTheCallersRecord) {
    auto page = m3test::postcard_page();
    page.Orientation = 2;
    page.ImageSize = {40, 30};
    page.FittedSize = {40, 20};
    m3::ShotInfo shot{};
    shot.LightSource = 3;
    m3::ImageSettings settings{};
    settings.IP_Edge = 2;
    ASSERT_EQ(lib_.set_page_info(&page, &shot, &settings), Result::Ok);  // no job needed
    const auto& state = lib_.page_state();
    ASSERT_TRUE(state.page.exists());
    EXPECT_EQ(state.page.size(), 40u * 30u * 3u);
    // Bytes that no band fills later stay white on the page because the whole buffer starts at
    // 0xFF.
    for (auto b : state.page.bytes()) {
        ASSERT_EQ(b, 0xFF);
    }
    EXPECT_EQ(state.width, 30);  // the portrait copy
    EXPECT_EQ(state.height, 40);
    EXPECT_EQ(state.row_length, 90u);
    EXPECT_EQ(state.work_buffer.size(), 40u * 6u);  // width of the caller's record
    EXPECT_EQ(state.band_flags, m3::cmd::kFirstBand);
    EXPECT_EQ(state.fill, 0u);
    EXPECT_EQ(lib_.page_count(), 1u);
    EXPECT_EQ(lib_.page_shot_info().LightSource, 3);
    EXPECT_EQ(lib_.page_image_settings().IP_Edge, 2);

    // A second page replaces the buffers of the first, now 8 x 2 x 3 = 48 bytes, while the page
    // count goes on.
    page.Orientation = 1;
    page.ImageSize = {8, 2};
    ASSERT_EQ(lib_.set_page_info(&page, nullptr, nullptr), Result::Ok);
    EXPECT_EQ(lib_.page_state().page.size(), 48u);
    EXPECT_EQ(lib_.page_count(), 2u);
    EXPECT_EQ(lib_.page_shot_info().LightSource, 3);  // a null block keeps the last one
}

// The product alone is not enough to judge a size. INT_MIN by INT_MIN multiplies to a positive
// number, 100000 by 100000 at three bytes a pixel is beyond 32 bits, and INT_MAX by 0 gives zero
// bytes yet is refused.
TEST_F(CommandLibraryTest, AbsurdPageSizesFailCleanly) {
    const m3::SizePair sizes[] = {{-1, 10}, {10, -1}, {INT_MIN, INT_MIN}, {100000, 100000},
                                  {INT_MAX, INT_MAX}, {INT_MAX, 0}};
    for (const auto size : sizes) {
        auto page = m3test::postcard_page();
        page.ImageSize = size;
        EXPECT_EQ(lib_.set_page_info(&page, nullptr, nullptr), Result::NoMemory)
            << size.Width << " x " << size.Height;
    }
    // A missing record is reported as a bad argument, apart from the sizes above, which answer
    // NoMemory.
    EXPECT_EQ(lib_.set_page_info(nullptr, nullptr, nullptr), Result::BadArgument);
    auto page = m3test::postcard_page();
    // Zero by zero is a valid page: the buffer exists but holds nothing, so exists() must not be
    // taken to mean that there are bytes.
    page.ImageSize = {0, 0};
    EXPECT_EQ(lib_.set_page_info(&page, nullptr, nullptr), Result::Ok);
    EXPECT_TRUE(lib_.page_state().page.exists());
}

}  // namespace
