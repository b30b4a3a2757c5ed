// The capabilities the server offers, read from the model library of the build's root
// image: every output paper as a unique PWG name with the model's margins, the media
// kinds as IPP keywords, the copies range and the image defaults.
#include <gtest/gtest.h>

#include <cups/cups.h>
#include <set>

#include "host/paths.h"
#include "model_caps.h"
#include "support/temp_root.h"

namespace printerapp {
namespace {

class ModelCapsOfTheBuild : public ::testing::Test {
protected:
    void SetUp() override { host::set_root_directory(m3test::root_image()); }
};

TEST_F(ModelCapsOfTheBuild, OffersEveryOutputPaperOnceUnderAPwgName) {
    auto caps = load_model_caps();
    ASSERT_TRUE(caps) << caps.message();
    ASSERT_EQ(caps->papers.size(), 8u);
    std::set<std::string> names;
    for (const OutputPaper& p : caps->papers) {
        EXPECT_TRUE(names.insert(p.pwg).second) << p.pwg;
        EXPECT_NE(pwgMediaForPWG(p.pwg.c_str()), nullptr) << p.pwg << " is not a name PWG clients can size";
        EXPECT_EQ(p.margin_x, 305) << p.name;  // 36 dots at 300 dpi
        EXPECT_EQ(p.margin_y, 305) << p.name;
    }
    const OutputPaper* postcard = caps->paper_by_code(43);
    ASSERT_NE(postcard, nullptr);
    EXPECT_EQ(postcard->pwg, "jpn_hagaki_100x148mm");
    EXPECT_EQ(caps->paper_by_code(9)->pwg, "iso_a4_210x297mm");
    // The sticker sheets have the postcard's size and need names of their own.
    EXPECT_NE(caps->paper_by_code(260)->pwg, postcard->pwg);
    EXPECT_EQ(caps->default_paper, 43);
}

TEST_F(ModelCapsOfTheBuild, MediaCopiesResolutionAndImageDefaults) {
    auto caps = load_model_caps();
    ASSERT_TRUE(caps) << caps.message();
    ASSERT_EQ(caps->media.size(), 3u);
    EXPECT_EQ(caps->media_by_code(1)->keyword, "stationery");
    EXPECT_EQ(caps->media_by_code(257)->keyword, "labels");
    EXPECT_EQ(caps->media_by_code(258)->keyword, "photographic");
    EXPECT_EQ(caps->min_copies, 1);
    EXPECT_EQ(caps->max_copies, 99);
    EXPECT_EQ(caps->resolutions, std::vector<int>{300});
    EXPECT_TRUE(caps->color);
    EXPECT_FALSE(caps->default_border);
    EXPECT_EQ(caps->image.vivid, 1);
    EXPECT_EQ(caps->palette.size(), 81u);
    EXPECT_EQ(caps->palette[40], (std::array<int, 3>{0, 0, 0}));
}

TEST(ModelCaps, MissingModelLibraryIsAnError) {
    m3test::TempRoot empty;
    auto caps = load_model_caps();
    ASSERT_FALSE(caps);
    EXPECT_NE(caps.message().find("M3KVSPEC.DLL"), std::string::npos);
}

}  // namespace
}  // namespace printerapp
