// Every wrong command line is refused with a message naming the option or value.
#include <gtest/gtest.h>

#include "job_options.h"

namespace {

using m3print::JobOptions;
using m3print::parse_options;

// The job a command line asks for, or null when it asks none (an error, --help).
const JobOptions* job_of(const m3print::ParseResult& parsed) {
    // Two checks in one: a failed parse gives null, and so does a successful one that holds
    // something other than job options. The pointer refers into parsed, so parsed must outlive it.
    return parsed ? std::get_if<JobOptions>(&*parsed) : nullptr;
}

// One refused command line; name becomes the test's name, so it may hold just letters, digits and
// underscores.
struct BadLine {
    const char* name;
    std::vector<std::string> args;
    const char* named;  // what the message must name
};

class BadCommandLine : public ::testing::TestWithParam<BadLine> {};

// Looks for a fragment of the message and not its full text, so the wording may change as long as
// the option or value is still named.
TEST_P(BadCommandLine, IsRefusedNamingTheOption) {
    const auto parsed = parse_options(GetParam().args);
    ASSERT_FALSE(parsed.ok());
    EXPECT_NE(parsed.message().find(GetParam().named), std::string::npos) << parsed.message();
}

// The cases cover wrong words, numbers out of range, trailing text, wrong list lengths and missing
// values. A short option can be reported under its long name: -n many must name --copies.
INSTANTIATE_TEST_SUITE_P(
    M3Print, BadCommandLine,
    ::testing::Values(BadLine{"unknown_option", {"--shiny", "a.jpg"}, "--shiny"},
                      BadLine{"orientation", {"--orientation", "sideways", "a.jpg"}, "sideways"},
                      BadLine{"copies_zero", {"--copies", "0", "a.jpg"}, "--copies"},
                      BadLine{"copies_text", {"--copies", "two", "a.jpg"}, "--copies"},
                      BadLine{"brightness_high", {"--brightness", "128", "a.jpg"}, "--brightness"},
                      BadLine{"edge_negative", {"--edge", "-1", "a.jpg"}, "--edge"},
                      BadLine{"effect_trailing", {"--effect", "3x", "a.jpg"}, "--effect"},
                      BadLine{"balance_two", {"--balance", "1,2", "a.jpg"}, "--balance"},
                      BadLine{"balance_range", {"--balance", "1,2,200", "a.jpg"}, "--balance"},
                      BadLine{"balance_extra", {"--balance", "1,2,3,4", "a.jpg"}, "--balance"},
                      BadLine{"value_missing", {"a.jpg", "--paper"}, "--paper"},
                      BadLine{"nothing", {"--borderless"}, "nothing to print"},
                      BadLine{"orientation_requested_low", {"-o", "orientation-requested=2", "a.jpg"}, "orientation-requested"},
                      BadLine{"print_quality_text", {"-o", "print-quality=best", "a.jpg"}, "print-quality"},
                      BadLine{"color_mode", {"-o", "print-color-mode=sepia", "a.jpg"}, "print-color-mode"},
                      BadLine{"attribute_unknown", {"-o", "finishings=4", "a.jpg"}, "finishings"},
                      BadLine{"attribute_no_equals", {"-o", "copies", "a.jpg"}, "-o copies"},
                      BadLine{"lp_copies_text", {"-n", "many", "a.jpg"}, "--copies"},
                      BadLine{"two_stdin_photos", {"-", "-"}, "standard input"},
                      BadLine{"empty_output", {"--output=", "a.jpg"}, "--output"},
                      BadLine{"scaling", {"--scaling", "zoom", "a.jpg"}, "--scaling"},
                      BadLine{"reversed_test_page", {"--test-page", "-o", "orientation-requested=6"}, "--test-page"}),
    [](const auto& info) { return std::string(info.param.name); });

// A model with two papers and a single media kind and quality. The papers carry different names in
// the two lists, so a test can tell which list a name was found in. The default paper is 43, so a
// result of 9 must come from an option.
m3print::ModelSettings small_model() {
    m3print::ModelSettings model;
    model.defaults.Public.dmPaperSize = 43;
    model.defaults.Private.Frame = 0;
    model.papers = {{"Postcard 100 x 148 mm", 43}, {"A4 210 x 297 mm", 9}};
    model.output_papers = {{"Postcard", 43}, {"A4", 9}};
    model.media_kinds = {{"Photo paper", 258}};
    model.qualities = {{"Standard (300 dpi)", 300}};
    model.palette = {{{1, 2, 3}}, {{-4, 5, -6}}};
    return model;
}

TEST(M3PrintSettings, NamesAndCodesChooseTheSameItem) {
    // The name differs from the model's in case alone, and 9 is the code of that same paper.
    for (const char* wanted : {"a4 210 x 297 MM", "9"}) {
        JobOptions options;
        options.paper = wanted;
        const auto dm = m3print::apply_settings(options, small_model());
        ASSERT_TRUE(dm.ok()) << wanted;
        EXPECT_EQ(dm->Public.dmPaperSize, 9) << wanted;
    }
}

TEST(M3PrintSettings, UnknownNamedValuesAreRefusedWithTheChoices) {
    struct Case {
        // A pointer to member lets one loop put the same unknown name into four different options.
        std::optional<std::string> JobOptions::*field;
        const char* option;
    };
    for (const Case c : {Case{&JobOptions::paper, "--paper"}, Case{&JobOptions::output_paper, "--output-paper"},
                         Case{&JobOptions::media, "--media"}, Case{&JobOptions::quality, "--quality"}}) {
        JobOptions options;
        options.*(c.field) = "Papyrus";
        const auto dm = m3print::apply_settings(options, small_model());
        ASSERT_FALSE(dm.ok()) << c.option;
        const std::string& message = dm.message();
        EXPECT_NE(message.find(c.option), std::string::npos) << message;
        EXPECT_NE(message.find("Papyrus"), std::string::npos) << message;
    }
}

TEST(M3PrintSettings, OptionsLandInTheirFields) {
    // The values -5 and 1,-2,3 begin with or contain a minus sign and must still be taken as
    // values, not as options.
    auto parsed = parse_options({"--border", "--grayscale", "--copies", "3", "--brightness", "-5", "--balance",
                                 "1,-2,3", "--edge", "2", "--orientation", "landscape", "--no-keep-aspect",
                                 "--media", "258", "a.jpg"});
    ASSERT_NE(job_of(parsed), nullptr) << parsed.message();
    const auto dm = m3print::apply_settings(*job_of(parsed), small_model());
    ASSERT_TRUE(dm.ok()) << dm.message();
    const m3::DriverDevmode& d = *dm;
    // The model's default is 0, so the 1 comes from --border.
    EXPECT_EQ(d.Private.Frame, 1);
    EXPECT_EQ(d.Public.dmColor, m3::kMonochrome);
    EXPECT_EQ(d.Public.dmCopies, 3);
    EXPECT_EQ(d.Public.dmOrientation, m3::kLandscape);
    EXPECT_EQ(d.Public.dmMediaType, 258u);
    EXPECT_EQ(d.Private.AspectRatio, 0);
    EXPECT_EQ(d.Private.Image.IP_Brightness, -5);
    // The three balance numbers go to red, green and blue in that order.
    EXPECT_EQ(d.Private.Image.IP_Red, 1);
    EXPECT_EQ(d.Private.Image.IP_Green, -2);
    EXPECT_EQ(d.Private.Image.IP_Blue, 3);
    EXPECT_EQ(d.Private.Image.IP_Edge, 2);
}

// Every attribute of -o lands where its own option would put it.
TEST(M3PrintSettings, JobAttributesSetWhatTheirOptionsSet) {
    // media=A4 matches a name from the output paper list, as the paper list has only the longer A4
    // 210 x 297 mm. Orientation 5 is reverse landscape in the printing protocol's numbering.
    auto parsed = parse_options({"-o", "copies=7", "-o", "media=A4", "-o", "media-type=photo paper", "-o",
                                 "orientation-requested=5", "-o", "print-color-mode=monochrome", "-o",
                                 "print-quality=5", "-o", "print-scaling=fill", "a.jpg"});
    ASSERT_NE(job_of(parsed), nullptr) << parsed.message();
    const JobOptions& options = *job_of(parsed);
    EXPECT_EQ(options.orientation, m3print::Orientation::ReverseLandscape);
    EXPECT_EQ(options.scaling, m3print::Placement::Fill);
    const auto dm = m3print::apply_settings(options, small_model());
    ASSERT_TRUE(dm.ok()) << dm.message();
    const m3::DriverDevmode& d = *dm;
    EXPECT_EQ(d.Public.dmCopies, 7);
    EXPECT_EQ(d.Public.dmPaperSize, 9);
    EXPECT_EQ(d.Public.dmMediaType, 258u);
    // The settings record is given plain landscape; the reversal is kept in the options, as
    // checked above.
    EXPECT_EQ(d.Public.dmOrientation, m3::kLandscape);
    EXPECT_EQ(d.Public.dmColor, m3::kMonochrome);
    // The small model offers one quality, 300, so print-quality=5 has to settle on it.
    EXPECT_EQ(d.Public.dmPrintQuality, 300);
}

// The copies range is the model's, not a fixed one.
TEST(M3PrintSettings, CopiesStayWithinTheModelsRange) {
    m3print::ModelSettings model = small_model();
    model.min_copies = 2;
    model.max_copies = 20;
    // Both ends of the range are accepted, and the values one step outside, 1 and 21, are refused.
    for (const auto& [copies, accepted] : {std::pair{2, true}, std::pair{20, true}, std::pair{1, false}, std::pair{21, false}}) {
        JobOptions options;
        options.copies = copies;
        const auto dm = m3print::apply_settings(options, model);
        EXPECT_EQ(dm.ok(), accepted) << copies;
        if (!accepted) {
            // The message must quote the limits of this model, 2 and 20.
            EXPECT_NE(dm.message().find("2 to 20"), std::string::npos);
        }
    }
}

// A paper's names from every list, its standard name and its code, for both options.
TEST(M3PrintSettings, PaperOptionsShareOneNameSpace) {
    m3print::ModelSettings model = small_model();
    model.papers[0].standard_name = "jpn_hagaki_100x148mm";
    // In order: the paper list's name, the output list's name in another case, the standard name
    // and the code. All four must lead to 43 in both fields, although the standard name is set on
    // the paper list's entry alone.
    for (const char* wanted : {"Postcard 100 x 148 mm", "POSTCARD", "jpn_hagaki_100x148mm", "43"}) {
        JobOptions options;
        options.paper = wanted;
        options.output_paper = wanted;
        const auto dm = m3print::apply_settings(options, model);
        ASSERT_TRUE(dm.ok()) << wanted << ": " << dm.message();
        EXPECT_EQ(dm->Public.dmPaperSize, 43);
        EXPECT_EQ(dm->Private.OutputPaperSize, 43);
    }
}

TEST(M3PrintSettings, BalanceByPaletteIndexTakesTheEntrysOffsets) {
    // A single number is an index into the palette, counted from 0, so 1 picks the second entry,
    // -4, 5, -6. Three numbers would be the offsets themselves.
    auto parsed = parse_options({"--balance", "1", "a.jpg"});
    ASSERT_NE(job_of(parsed), nullptr) << parsed.message();
    const auto dm = m3print::apply_settings(*job_of(parsed), small_model());
    ASSERT_TRUE(dm.ok()) << dm.message();
    const auto& image = dm->Private.Image;
    EXPECT_EQ(image.IP_Red, -4);
    EXPECT_EQ(image.IP_Green, 5);
    EXPECT_EQ(image.IP_Blue, -6);

    // The palette has two entries, so index 2 is the first one past the end. Parsing accepts it,
    // because the palette is first seen by apply_settings, which has to refuse it.
    auto past_end = parse_options({"--balance", "2", "a.jpg"});
    ASSERT_NE(job_of(past_end), nullptr) << past_end.message();
    const auto refused = m3print::apply_settings(*job_of(past_end), small_model());
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.message().find("--balance"), std::string::npos);
}

}  // namespace
