// Every wrong command line is refused with a message naming the option or value.
#include <gtest/gtest.h>

#include "job_options.h"

namespace {

using m3print::JobOptions;
using m3print::parse_options;

struct BadLine {
    const char* name;
    std::vector<std::string> args;
    const char* named;  // what the message must name
};

class BadCommandLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLine, IsRefusedNamingTheOption) {
    const auto parsed = parse_options(GetParam().args);
    // The result is either options or a message. The check has to stop the test here, because
    // std::get on the other alternative would throw.
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_NE(std::get<std::string>(parsed).find(GetParam().named), std::string::npos) << std::get<std::string>(parsed);
}

// A number must take up the whole value, so "3x" fails, and must lie in its range. A balance has
// either one number, a palette index, or three offsets, so two or four are refused. In
// "value_missing" the option is the last argument, and "nothing" has a valid option but no file.
// The first member becomes part of the test name, where only letters, digits and underscores are
// allowed.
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
                      BadLine{"nothing", {"--borderless"}, "nothing to print"}),
    [](const auto& info) { return std::string(info.param.name); });

// The defaults, paper 43 and frame 0, differ from what the tests ask for, so an option that had no
// effect would be noticed. The palette has two entries, which makes 1 its last valid index.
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
    // A name matches whatever its letter case, and the item's code given as text does as well.
    // Since the default is 43, the 9 can only come from the option.
    for (const char* wanted : {"a4 210 x 297 MM", "9"}) {
        JobOptions options;
        options.paper = wanted;
        const auto dm = m3print::apply_settings(options, small_model());
        ASSERT_TRUE(std::holds_alternative<m3::DriverDevmode>(dm)) << wanted;
        EXPECT_EQ(std::get<m3::DriverDevmode>(dm).Public.dmPaperSize, 9) << wanted;
    }
}

TEST(M3PrintSettings, UnknownNamedValuesAreRefusedWithTheChoices) {
    struct Case {
        // A pointer to member lets one loop set a different field in each round; the other options
        // stay unset, so the message can only concern that one.
        std::optional<std::string> JobOptions::*field;
        const char* option;
    };
    for (const Case c : {Case{&JobOptions::paper, "--paper"}, Case{&JobOptions::output_paper, "--output-paper"},
                         Case{&JobOptions::media, "--media"}, Case{&JobOptions::quality, "--quality"}}) {
        JobOptions options;
        options.*(c.field) = "Papyrus";
        const auto dm = m3print::apply_settings(options, small_model());
        ASSERT_TRUE(std::holds_alternative<std::string>(dm)) << c.option;
        const std::string& message = std::get<std::string>(dm);
        EXPECT_NE(message.find(c.option), std::string::npos) << message;
        EXPECT_NE(message.find("Papyrus"), std::string::npos) << message;
    }
}

// Runs the whole path from command line to device settings. Values that start with a minus sign,
// such as -5, must be taken as the value of the option before them and not as a new option. The
// media kind is given by its code, 258.
TEST(M3PrintSettings, OptionsLandInTheirFields) {
    auto parsed = parse_options({"--border", "--grayscale", "--copies", "3", "--brightness", "-5", "--balance",
                                 "1,-2,3", "--edge", "2", "--orientation", "landscape", "--no-keep-aspect",
                                 "--media", "258", "a.jpg"});
    ASSERT_TRUE(std::holds_alternative<JobOptions>(parsed));
    const auto dm = m3print::apply_settings(std::get<JobOptions>(parsed), small_model());
    ASSERT_TRUE(std::holds_alternative<m3::DriverDevmode>(dm));
    const m3::DriverDevmode& d = std::get<m3::DriverDevmode>(dm);
    EXPECT_EQ(d.Private.Frame, 1);
    EXPECT_EQ(d.Public.dmColor, m3::kMonochrome);
    EXPECT_EQ(d.Public.dmCopies, 3);
    EXPECT_EQ(d.Public.dmOrientation, m3::kLandscape);
    EXPECT_EQ(d.Public.dmMediaType, 258u);
    EXPECT_EQ(d.Private.AspectRatio, 0);
    EXPECT_EQ(d.Private.Image.IP_Brightness, -5);
    EXPECT_EQ(d.Private.Image.IP_Red, 1);
    EXPECT_EQ(d.Private.Image.IP_Green, -2);
    EXPECT_EQ(d.Private.Image.IP_Blue, 3);
    EXPECT_EQ(d.Private.Image.IP_Edge, 2);
}

TEST(M3PrintSettings, BalanceByPaletteIndexTakesTheEntrysOffsets) {
    // A single number is an index counted from zero, so 1 picks the second palette entry, -4, 5,
    // -6.
    auto parsed = parse_options({"--balance", "1", "a.jpg"});
    ASSERT_TRUE(std::holds_alternative<JobOptions>(parsed));
    const auto dm = m3print::apply_settings(std::get<JobOptions>(parsed), small_model());
    ASSERT_TRUE(std::holds_alternative<m3::DriverDevmode>(dm));
    const auto& image = std::get<m3::DriverDevmode>(dm).Private.Image;
    EXPECT_EQ(image.IP_Red, -4);
    EXPECT_EQ(image.IP_Green, 5);
    EXPECT_EQ(image.IP_Blue, -6);

    // Parsing accepts the index 2 because the parser gets only the arguments and does not know the
    // model. The palette size is checked in apply_settings, which has to refuse it there and name
    // the option.
    auto past_end = parse_options({"--balance", "2", "a.jpg"});
    ASSERT_TRUE(std::holds_alternative<JobOptions>(past_end));
    const auto refused = m3print::apply_settings(std::get<JobOptions>(past_end), small_model());
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_NE(std::get<std::string>(refused).find("--balance"), std::string::npos);
}

}  // namespace
