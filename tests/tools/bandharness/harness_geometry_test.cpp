// The band harness fills the page record from the model's paper table as the graphics
// driver does: printable areas by orientation and border mode, and the fitted size.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "page_geometry.h"

namespace {

m3::PaperInfo paper(std::int16_t code, m3::PaperPoint bordered, m3::PaperPoint borderless) {
    m3::PaperInfo p{};
    p.Code = code;
    p.Bordered[m3::kPaperImageSize] = bordered;
    p.Borderless[m3::kPaperImageSize] = borderless;
    return p;
}

const std::vector<m3::PaperInfo> kPapers = {
    paper(9, {2408, 3436}, {2516, 3544}),  // A4
    paper(43, {1109, 1676}, {1217, 1784}),  // postcard
};

struct GeometryCase {
    const char* name;
    std::int16_t paper, output_paper;
    bool landscape, border;
    m3::SizePair source, image, fitted;
};

class HarnessGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(HarnessGeometryTest, PageRecordSizes) {
    const GeometryCase& c = GetParam();
    bandharness::JobChoices job;
    job.paper = c.paper;
    job.output_paper = c.output_paper;
    job.landscape = c.landscape;
    job.border = c.border;
    auto result = bandharness::page_record(kPapers, job);
    ASSERT_TRUE(result) << result.message();
    const m3::JobPageInfo& r = *result;
    auto pair = [](m3::SizePair s) { return std::pair{s.Width, s.Height}; };
    EXPECT_EQ(pair(r.SourceArea), pair(c.source));
    EXPECT_EQ(pair(r.SourceArea16), pair(m3::SizePair{(c.source.Width + 15) / 16 * 16, (c.source.Height + 15) / 16 * 16}));
    EXPECT_EQ(pair(r.ImageSize), pair(c.image));
    EXPECT_EQ(pair(r.FittedSize), pair(c.fitted));
    EXPECT_EQ(r.Frame, c.border ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HarnessGeometryTest,
    ::testing::Values(
        GeometryCase{"SamePaperBorderless", 43, 43, false, false, {1217, 1784}, {1217, 1784}, {1217, 1784}},
        // A4 inside a bordered postcard: the width limits it.
        GeometryCase{"A4FittedInsideAPostcard", 9, 43, false, true, {2408, 3436}, {1109, 1676}, {1109, 3436 * 1109 / 2408}},
        // Borderless pages cover the printer image: A4 is the squarer, so its height
        // overflows a landscape postcard, and a postcard's width overflows A4.
        GeometryCase{"A4CoveringALandscapePostcard", 9, 43, true, false, {3544, 2516}, {1784, 1217},
                     {1784, 2516 * 1784 / 3544}},
        GeometryCase{"PostcardCoveringALandscapeA4", 43, 9, true, false, {1784, 1217}, {3544, 2516},
                     {1784 * 2516 / 1217, 2516}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HarnessGeometry, UnknownPaperIsNamed) {
    bandharness::JobChoices job;
    job.paper = 77;
    auto result = bandharness::page_record(kPapers, job);
    ASSERT_FALSE(result);
    EXPECT_NE(result.message().find("paper code 77"), std::string::npos);
    EXPECT_NE(result.message().find("known: 9, 43"), std::string::npos);
}

}  // namespace
