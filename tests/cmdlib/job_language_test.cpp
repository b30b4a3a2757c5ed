/*
 * Checks the text of the command lines that the command library builds from a job record. A table
 * drives one parameterised test: each row starts from the postcard fixture, may change a field
 * through a small function, and names the line kind to ask for and the text to expect. Kinds that
 * have no line stand in the same table with a null expectation. Two plain tests at the end cover
 * the numeric paper codes and the end-of-job line. The cases share no state, so their order does
 * not matter.
 */
#include "cmdlib/job_language.h"

#include <gtest/gtest.h>

#include <functional>

#include "stream_fixtures.h"

namespace {

using m3::JobPageInfo;

struct LineCase {
    const char* name;
    int kind;
    // May be empty. The test checks for that before the call, because calling an empty
    // std::function throws.
    std::function<void(JobPageInfo&)> setup;
    const char* expected;  // nullptr: the kind does not exist
    // Handed to setting_line for every row, but only the kind 13 and 14 rows set it. Their text
    // repeats the number as given, sign included: -3 gives "-3".
    int requested = 0;
};

class SettingLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(SettingLineTest, FromTheJobRecord) {
    const LineCase& c = GetParam();
    // A copy for each case, so one row's change cannot reach the next.
    JobPageInfo job = m3test::postcard_record();
    if (c.setup) {
        c.setup(job);
    }
    const auto line = m3::cmd::setting_line(c.kind, job, c.requested);
    // A null expectation must be sorted out first: comparing a string with a null char pointer is
    // undefined.
    if (c.expected == nullptr) {
        EXPECT_FALSE(line.has_value());
    } else {
        EXPECT_EQ(line.value_or("<none>"), c.expected);
    }
}

// The rows fix the limits and fallbacks as well as the plain values. Copies are held within 1 to
// 999 (-7 gives 1, 1500 gives 999), an unlisted media type such as 7 gives PAPER, a resolution
// such as 300 in place of a quality gives NORMAL, and a landscape job still says PORTRAIT. The
// last argument makes the row's name the test name, so names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SettingLineTest,
    ::testing::Values(
        LineCase{"Copies0", 0, [](JobPageInfo& j) { j.Copies = 0; }, "@VTL SET COPIES = 1 \r\n"},
        LineCase{"CopiesNegative", 0, [](JobPageInfo& j) { j.Copies = -7; }, "@VTL SET COPIES = 1 \r\n"},
        LineCase{"Copies999", 0, [](JobPageInfo& j) { j.Copies = 999; }, "@VTL SET COPIES = 999 \r\n"},
        LineCase{"Copies1500", 0, [](JobPageInfo& j) { j.Copies = 1500; }, "@VTL SET COPIES = 999 \r\n"},
        LineCase{"PaperA4", 1, [](JobPageInfo& j) { j.OutputPaperSize = 9; }, "@VTL SET PAPER = A4 \r\n"},
        LineCase{"Paper43", 1, [](JobPageInfo& j) { j.OutputPaperSize = 43; }, "@VTL SET PAPER = POSTCARD \r\n"},
        LineCase{"Paper1000", 1, [](JobPageInfo& j) { j.OutputPaperSize = 1000; }, "@VTL SET PAPER = POSTCARD \r\n"},
        LineCase{"Paper257", 1, [](JobPageInfo& j) { j.OutputPaperSize = 257; }, "@VTL SET PAPER = STANDARD \r\n"},
        LineCase{"Paper261", 1, [](JobPageInfo& j) { j.OutputPaperSize = 261; }, "@VTL SET PAPER = 16SEAL \r\n"},
        LineCase{"Paper262", 1, [](JobPageInfo& j) { j.OutputPaperSize = 262; }, "@VTL SET PAPER = KWIDE \r\n"},
        LineCase{"Landscape", 2, [](JobPageInfo& j) { j.Orientation = 2; }, "@VTL SET ORIENTATION = PORTRAIT \r\n"},
        LineCase{"MediaPlain", 3, [](JobPageInfo& j) { j.MediaType = 1; }, "@VTL SET MEDIATYPE = PAPER \r\n"},
        LineCase{"MediaSpecial", 3, [](JobPageInfo& j) { j.MediaType = 257; }, "@VTL SET MEDIATYPE = SPECIAL \r\n"},
        LineCase{"MediaPhoto", 3, [](JobPageInfo& j) { j.MediaType = 258; }, "@VTL SET MEDIATYPE = PHOTO \r\n"},
        LineCase{"MediaUnknown", 3, [](JobPageInfo& j) { j.MediaType = 7; }, "@VTL SET MEDIATYPE = PAPER \r\n"},
        LineCase{"QualityHigh", 4, [](JobPageInfo& j) { j.PrintQuality = -4; }, "@VTL SET PRINTQUALITY = HIGH \r\n"},
        LineCase{"QualityMedium", 4, [](JobPageInfo& j) { j.PrintQuality = -3; }, "@VTL SET PRINTQUALITY = NORMAL \r\n"},
        LineCase{"QualityLow", 4, [](JobPageInfo& j) { j.PrintQuality = -2; }, "@VTL SET PRINTQUALITY = NORMAL \r\n"},
        LineCase{"QualityDraft", 4, [](JobPageInfo& j) { j.PrintQuality = -1; }, "@VTL SET PRINTQUALITY = DRAFT \r\n"},
        LineCase{"QualityDpi", 4, [](JobPageInfo& j) { j.PrintQuality = 300; }, "@VTL SET PRINTQUALITY = NORMAL \r\n"},
        LineCase{"Monochrome", 5, [](JobPageInfo& j) { j.Color = 1; }, "@VTL SET RENDERMODE = GRAYSCALE \r\n"},
        LineCase{"Color0", 5, [](JobPageInfo& j) { j.Color = 0; }, "@VTL SET RENDERMODE = COLOR \r\n"},
        LineCase{"Color2", 5, [](JobPageInfo& j) { j.Color = 2; }, "@VTL SET RENDERMODE = COLOR \r\n"},
        LineCase{"NupUnsigned", 7, [](JobPageInfo& j) { j.NupSetting = 65535; }, "@VTL SET NUP = 65535 \r\n"},
        LineCase{"Rotate", 9, nullptr, "@VTL SET ROTATE = OFF \r\n"},
        LineCase{"Frame0", 11, [](JobPageInfo& j) { j.Frame = 0; }, "@VTL SET BORDERLESS = ON \r\n"},
        LineCase{"Frame1", 11, [](JobPageInfo& j) { j.Frame = 1; }, "@VTL SET BORDERLESS = OFF \r\n"},
        LineCase{"Frame5", 11, [](JobPageInfo& j) { j.Frame = 5; }, "@VTL SET BORDERLESS = OFF \r\n"},
        LineCase{"CommentOn", 12, [](JobPageInfo& j) { j.CommentMode = 1; }, "@VTL SET COMMENT = ON \r\n"},
        LineCase{"CommentOff", 12, [](JobPageInfo& j) { j.CommentMode = 2; }, "@VTL SET COMMENT = OFF \r\n"},
        LineCase{"TestMode", 13, nullptr, "@VTL SET TESTMODE = -3 \r\n", -3},
        LineCase{"Micom", 14, nullptr, "@VTL SET MICOM = 12 \r\n", 12},
        LineCase{"Kind6", 6, nullptr, nullptr},
        LineCase{"Kind8", 8, nullptr, nullptr},
        LineCase{"Kind10", 10, nullptr, nullptr},
        LineCase{"Kind15", 15, nullptr, nullptr},
        LineCase{"KindNegative", -1, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Codes 1 to 5 follow papers 257 to 261, but 262 jumps to 8. Paper 0 shares code 7 with 43 and
// 1000.
TEST(OutputPaper, TiffCodes) {
    const std::pair<std::int16_t, std::uint16_t> codes[] = {{9, 6},   {43, 7},  {257, 1}, {258, 2}, {259, 3},
                                                            {260, 4}, {261, 5}, {262, 8}, {1000, 7}, {0, 7}};
    for (const auto& [paper, code] : codes) {
        EXPECT_EQ(m3::cmd::output_paper_code(paper), code) << paper;
    }
}

// An empty name drops the whole NAME part. The space before the line end stays in both forms.
TEST(JobLines, EndOfJobWithoutANameIsTheBareLine) {
    EXPECT_EQ(m3::cmd::end_of_job_line(""), "@VTL EOJ \r\n");
    EXPECT_EQ(m3::cmd::end_of_job_line("X"), "@VTL EOJ NAME = X \r\n");
}

}  // namespace
