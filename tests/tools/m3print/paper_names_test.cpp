// The self-describing names the model's papers are known by: the standard name of a
// standard size, whichever way round and within a dot's rounding; a custom_ name from
// the paper's own name and size otherwise; never the same name twice.
#include <gtest/gtest.h>

#include "paper_names.h"

namespace {

using m3print::PaperSize;

struct NameCase {
    const char* name;
    std::vector<PaperSize> papers;
    std::vector<std::string> expected;
};

class StandardPaperNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(StandardPaperNames, AreGivenBySize) {
    EXPECT_EQ(m3print::standard_paper_names(GetParam().papers), GetParam().expected);
}

// Sizes as the model file gives them: whole dots at 300 dpi.
constexpr double dots(int n) { return n * 25.4 / 300; }

INSTANTIATE_TEST_SUITE_P(
    M3Print, StandardPaperNames,
    ::testing::Values(
        NameCase{"postcard", {{"Postcard 100 x 148 mm", dots(1181), dots(1748)}}, {"jpn_hagaki_100x148mm"}},
        NameCase{"kg_4x6", {{"KG size 4 x 6 in", dots(1200), dots(1800)}}, {"na_index-4x6_4x6in"}},
        NameCase{"l_size", {{"L size", dots(1050), dots(1500)}}, {"oe_photo-l_3.5x5in"}},
        NameCase{"a4_a5_letter",
                 {{"A4", dots(2480), dots(3508)}, {"A5", dots(1748), dots(2480)}, {"Letter", dots(2550), dots(3300)}},
                 {"iso_a4_210x297mm", "iso_a5_148x210mm", "na_letter_8.5x11in"}},
        NameCase{"landscape_entry", {{"Postcard", 148, 100}}, {"jpn_hagaki_100x148mm"}},
        NameCase{"custom_in_millimetres", {{"Credit card size 54 x 86 mm", dots(638), dots(1016)}},
                 {"custom_credit-card-size_54x86mm"}},
        NameCase{"custom_in_inches", {{"Wide card 4 x 8 in (102 x 203 mm)", dots(1200), dots(2400)}},
                 {"custom_wide-card_4x8in"}},
        NameCase{"same_size_twice",
                 {{"Postcard", 100, 148}, {"Sticker sheet 100 x 148 mm", 100, 148}, {"16-sticker sheet", 100, 148}},
                 {"jpn_hagaki_100x148mm", "custom_sticker-sheet_100x148mm", "custom_16-sticker-sheet_100x148mm"}},
        NameCase{"same_custom_name_twice", {{"Card", 60, 90}, {"Card", 60, 90}}, {"custom_card_60x90mm", "custom_card-2_60x90mm"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
