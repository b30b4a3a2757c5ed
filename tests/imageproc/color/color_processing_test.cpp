// The whole operation on small pictures: basic mode, the tints, the direct path, the
// region, the record checks and the result codes.
#include "imageproc/color/color_processing.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "color_fixture.h"
#include "imageproc/color/chroma_conversion.h"
#include "imageproc/edge_level.h"

namespace m3::imageproc::color {
namespace {

using testing::Job;
using testing::Picture;
using testing::Ycc;

TEST(BasicMode, AllSettingsZeroLeavesOnlyTheLuminanceBias) {
    Picture pic(8, 4);
    pic.fill({128, 128, 128});
    // Basic mode still shifts the colours when no setting is changed. Full mode with vivid tone 0
    // leaves the bytes alone, as the direct path test below shows.
    Job job(pic, /*color_mode=*/0);
    ASSERT_EQ(process_color(job.param), IMGPROC_OK);
    // Grey 128 is the grid node (128, 128, 128). Its bias: Y16 2048 gives Cr16 -9 and
    // Cb16 +51, so (127, 127, 133) in RGB, which converts back to Y 127, Cb 131, Cr 127.
    for (int x = 0; x < 8; ++x) {
        const Ycc c = pic.at(x, 2);
        EXPECT_EQ(c.y, 127);
        EXPECT_EQ(c.cb, 131);
        EXPECT_EQ(c.cr, 127);
    }
}

TEST(BasicMode, NeutralGreysKeepTheirLuminanceAndTurnSlightlyBlue) {
    Picture pic(256, 1);
    // One pixel for each luminance from 0 to 255, all with neutral chroma.
    for (int x = 0; x < 256; ++x) pic.set(x, 0, {x, 128, 128});
    Job job(pic, 0);
    ASSERT_EQ(process_color(job.param), IMGPROC_OK);
    // Steps by two because pixels x and x + 1 share one chroma pair.
    for (int x = 0; x < 256; x += 2) {
        const Ycc c = pic.at(x, 0);
        EXPECT_NEAR(c.y, x, 3) << x;
        // The bounds are one-sided: Cb may rise by up to 5 but never fall below neutral, while Cr
        // below may move 2 either way.
        EXPECT_GE(c.cb, 128) << x;
        EXPECT_LE(c.cb, 133) << x;
        EXPECT_NEAR(c.cr, 128, 2) << x;
    }
    // Black must stay exactly 0; the tolerance of 3 above would let it drift.
    EXPECT_EQ(pic.at(0, 0).y, 0);
}

TEST(Effects, TintOneGivesEveryColourTheSameChroma) {
    // Equal luminance with different chroma, so a difference in the output chroma can come only
    // from the input chroma.
    const Ycc inputs[] = {{128, 128, 128}, {128, 40, 200}, {128, 200, 60}, {128, 90, 90}, {128, 170, 170}, {128, 60, 128}};
    Picture pic(12, 2);
    // Both pixels of a pair get the same colour, since the second call writes the pair's chroma
    // again. Colour i fills columns 2i and 2i + 1.
    for (int i = 0; i < 6; ++i)
        for (int y = 0; y < 2; ++y) pic.set(2 * i, y, inputs[i]), pic.set(2 * i + 1, y, inputs[i]);
    for (std::uint8_t mode : {0, 1}) {
        // Processing is in place, so each mode needs its own copy of the inputs.
        Picture work = pic;
        Job job(work, mode);
        job.settings.IP_EffectType = 1;
        ASSERT_EQ(process_color(job.param), IMGPROC_OK);
        // The first input is neutral grey, so its output chroma is the tint itself and serves as
        // the reference for the other five.
        const Ycc first = work.at(0, 0);
        EXPECT_GT(first.cr, 128 + 2);  // Cr16 80: a warm sepia-like tint
        for (int i = 1; i < 6; ++i) {
            EXPECT_NEAR(work.at(2 * i, 0).cb, first.cb, 2) << "colour " << i << " mode " << int(mode);
            EXPECT_NEAR(work.at(2 * i, 0).cr, first.cr, 2) << "colour " << i << " mode " << int(mode);
        }
    }
}

TEST(Effects, TexturesMarkFlatGreyAndTurnWithThePage) {
    for (int effect : {7, 8, 9}) {
        Picture flat(64, 64);
        flat.fill({128, 128, 128});
        // Two equal copies whose jobs differ only in OrientationAngle, so differing output bytes
        // show that the texture follows the page.
        Picture upright = flat, turned = flat;
        Job a(upright, 0), b(turned, 0);
        a.settings.IP_EffectType = b.settings.IP_EffectType = std::int8_t(effect);
        a.param.ReferenceWidth = b.param.ReferenceWidth = 128;  // canvas cells of 64 pixels
        b.param.OrientationAngle = 180;
        ASSERT_EQ(process_color(a.param), IMGPROC_OK);
        ASSERT_EQ(process_color(b.param), IMGPROC_OK);
        int lo = 255, hi = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) lo = std::min(lo, upright.luma(x, y)), hi = std::max(hi, upright.luma(x, y));
        // The input has a single luminance, so the whole spread comes from the texture.
        EXPECT_GT(hi - lo, 8) << "effect " << effect;
        EXPECT_NE(upright.bytes(), turned.bytes()) << "effect " << effect;
    }
}

TEST(DirectPath, BrightnessSixtyFourLiftsBlackTo41AndLeaves200At209) {
    Picture pic(4, 2);
    pic.set(0, 0, {0, 128, 128});
    pic.set(1, 0, {0, 128, 128});
    pic.set(2, 0, {200, 128, 128});
    pic.set(3, 0, {200, 128, 128});
    pic.set(0, 1, {0, 128, 128});
    // Black and 200 are neighbours within one pair here. The checks on this row show that
    // luminance is mapped for each pixel and not mixed across the pair that shares chroma.
    pic.set(1, 1, {200, 128, 128});
    pic.set(2, 1, {200, 128, 128});
    pic.set(3, 1, {0, 128, 128});
    Job job(pic, 1);
    job.settings.IP_Brightness = 64;
    ASSERT_EQ(process_color(job.param), IMGPROC_OK);
    // The lift is not a constant offset: black gains 41, while 200 gains only 9.
    EXPECT_EQ(pic.at(0, 0).y, 41);
    EXPECT_EQ(pic.at(2, 0).y, 209);
    EXPECT_EQ(pic.at(1, 1).y, 209);
    EXPECT_EQ(pic.at(3, 1).y, 41);
    EXPECT_EQ(pic.at(0, 0).cb, 128);
    EXPECT_EQ(pic.at(0, 0).cr, 128);
}

TEST(DirectPath, NoSettingsLeavesThePictureUntouched) {
    // The odd width gives rows of 20 bytes with an unused tenth column, and the comparison of all
    // 100 bytes covers that padding too.
    Picture pic(9, 5);
    pic.fill_pattern();
    const auto before = pic.bytes();
    Job job(pic, 1);
    job.settings.IP_VividTone = 0;
    ASSERT_EQ(process_color(job.param), IMGPROC_OK);
    EXPECT_EQ(pic.bytes(), before);
}

TEST(Region, PixelsOutsideTheRegionStayAndWholePairsInsideChange) {
    Picture pic(16, 8);
    pic.fill({90, 110, 150});
    const Picture before = pic;
    Job job(pic, 0);
    job.settings.IP_Brightness = 100;
    job.param.RegionX = 5;  // starts in the middle of pair (4, 5)
    job.param.RegionY = 2;
    job.param.RegionWidth = 6;  // ends in pair (10, 11)
    job.param.RegionHeight = 3;
    ASSERT_EQ(process_color(job.param), IMGPROC_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            // The region asks for columns 5 to 10, which widens to the whole pairs 4 to 11. Rows
            // are not widened: 2, 3 and 4.
            const bool inside = y >= 2 && y < 5 && x >= 4 && x < 12;
            // Comparing "changed" with "inside" checks both directions at once: pixels outside
            // must stay and pixels inside must differ.
            EXPECT_EQ(pic.luma(x, y) != before.luma(x, y), inside) << x << "," << y;
        }
}

TEST(Region, SeparateDestinationGetsTheResultAndSourceStays) {
    Picture pic(10, 4);
    pic.fill_pattern();
    const auto source = pic.bytes();
    // Keeps the unprocessed picture; each effect copies it and processes the copy in place to get
    // the expected bytes.
    Picture in_place = pic;
    // Not cleared between effects, so the later passes start with the previous result and must
    // overwrite it.
    std::vector<std::uint8_t> out(source.size(), 0);
    for (int effect : {0, 7, 10}) {
        Job job(pic, 1);
        job.settings.IP_VividTone = 1;
        job.settings.IP_EffectType = std::int8_t(effect);
        job.param.Destination = out.data();
        ASSERT_EQ(process_color(job.param), IMGPROC_OK);
        EXPECT_EQ(pic.bytes(), source);
        Picture reference = in_place;
        Job ref(reference, 1);
        // Only the values are copied. ref.param.ImageSettings already points at ref.settings, so
        // the pointer stays right.
        ref.settings = job.settings;
        ASSERT_EQ(process_color(ref.param), IMGPROC_OK);
        EXPECT_EQ(out, reference.bytes()) << "effect " << effect;
    }
}

TEST(EdgeLevel, IsLatchedForTheEdgeFilter) {
    Picture pic(4, 2);
    // The 0 between two other levels shows that a zero is latched as well and does not leave the
    // earlier 3 in place.
    for (int level : {3, 0, 2}) {
        Job job(pic, 1);
        job.settings.IP_Edge = std::int8_t(level);
        ASSERT_EQ(process_color(job.param), IMGPROC_OK);
        EXPECT_EQ(latched_edge_level(), level);
    }
}

TEST(UncalibratedColorSpace, ConvertsTheChromaOfTheWholeBlock) {
    EXPECT_EQ(uncalibrated_to_printer(128, 128).cb, 128);
    EXPECT_EQ(uncalibrated_to_printer(128, 128).cr, 128);
    // Worked through by hand: Cb' = Cr' = 72.
    EXPECT_EQ(uncalibrated_to_printer(200, 200).cb, 201);
    EXPECT_EQ(uncalibrated_to_printer(200, 200).cr, 217);
    // The four extreme corners of the chroma range must still give results that fit in a byte.
    for (int cb : {0, 255})
        for (int cr : {0, 255}) {
            const Chroma c = uncalibrated_to_printer(cb, cr);
            EXPECT_TRUE(c.cb >= 0 && c.cb <= 255 && c.cr >= 0 && c.cr <= 255);
        }

    Picture pic(8, 2);
    pic.fill({100, 200, 200});
    Job job(pic, 1);
    job.settings.IP_VividTone = 0;
    job.shot.Valid = kShotColorSpace;
    job.shot.ColorSpace = std::int16_t(-1);  // 0xFFFF
    job.param.RegionWidth = 0;               // nothing else changes
    ASSERT_EQ(process_color(job.param), IMGPROC_OK);
    // The last pixel of the block changes although the region is empty, so this conversion does
    // not depend on the region.
    EXPECT_EQ(pic.at(7, 1).cb, 201);
    EXPECT_EQ(pic.at(7, 1).cr, 217);
    EXPECT_EQ(pic.at(7, 1).y, 100);

    Picture unguarded(8, 2);
    unguarded.fill({100, 200, 200});
    Job plain(unguarded, 1);
    plain.settings.IP_VividTone = 0;
    // Valid is left without kShotColorSpace, so the field must be ignored and Cb keeps its 200.
    plain.shot.ColorSpace = std::int16_t(-1);  // without its guard bit
    ASSERT_EQ(process_color(plain.param), IMGPROC_OK);
    EXPECT_EQ(unguarded.at(7, 1).cb, 200);
}

struct BlockCase {
    const char* name;
    std::uint8_t color_mode;
    std::uint8_t flags;
    // The block covers rows first_row to first_row + rows - 1 of an image of total_rows.
    std::uint32_t first_row, rows, total_rows;
    std::uint32_t expected;
};

class BlockResults : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockResults, FollowTheBlockRule) {
    const BlockCase& c = GetParam();
    Picture pic(6, 20);
    pic.fill_pattern();
    // Capacity stays at the full picture's 6 x 20 x 2 = 240 bytes, while the largest block needs
    // 10 x 12 = 120. The capacity check therefore does not decide any of these cases.
    Job job(pic, c.color_mode);
    job.param.FirstRow = c.first_row;
    job.param.Rows = c.rows;
    job.param.TotalRows = c.total_rows;
    job.param.Flags = c.flags;
    EXPECT_EQ(process_color(job.param), c.expected);
}

// In basic mode the last-block flag must agree with first_row + rows reaching total_rows. Rows 0
// to 9 of 20 give CONTINUE without the flag and BAD_SIZE with it; a block that reaches the end
// needs the flag to give OK. Running past the end, 15 + 10 of 20, counts as reaching it. Full mode
// accepts the same mismatches. The last three cases are refused for their row numbers alone.
INSTANTIATE_TEST_SUITE_P(
    Codes, BlockResults,
    ::testing::Values(
        BlockCase{"basic_whole_image_last", 0, kFirstBlock | kLastBlock, 0, 10, 10, IMGPROC_OK},
        BlockCase{"basic_whole_image_not_last", 0, kFirstBlock, 0, 10, 10, IMGPROC_BAD_SIZE},
        BlockCase{"basic_first_of_two", 0, kFirstBlock, 0, 10, 20, IMGPROC_CONTINUE},
        BlockCase{"basic_early_last", 0, kLastBlock, 0, 10, 20, IMGPROC_BAD_SIZE},
        BlockCase{"basic_second_of_two", 0, kLastBlock, 10, 10, 20, IMGPROC_OK},
        BlockCase{"basic_rows_beyond_image", 0, kLastBlock, 15, 10, 20, IMGPROC_OK},
        BlockCase{"full_whole_image_not_last", 1, kFirstBlock, 0, 10, 10, IMGPROC_OK},
        BlockCase{"full_first_of_two", 1, kFirstBlock, 0, 10, 20, IMGPROC_OK},
        BlockCase{"full_early_last", 1, kLastBlock, 0, 10, 20, IMGPROC_OK},
        BlockCase{"first_row_past_the_image", 1, kLastBlock, 20, 5, 20, IMGPROC_BAD_SIZE},
        BlockCase{"no_rows", 0, kLastBlock, 0, 0, 20, IMGPROC_BAD_SIZE},
        BlockCase{"no_total_rows", 1, kLastBlock, 0, 10, 0, IMGPROC_BAD_SIZE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordChecks, RefuseUnsafeRecordsBeforeTouchingPixels) {
    struct Case {
        const char* name;
        // Breaks one field of an otherwise valid record, so the refusal can be traced to that
        // field.
        std::function<void(ImageProcParam&)> spoil;
    };
    // The picture is 8 x 4, so a row length of 3 is below the width, and the last case offers 63
    // bytes where the block needs 64.
    const Case cases[] = {
        {"no source", [](ImageProcParam& p) { p.Source = nullptr; }},
        {"no destination", [](ImageProcParam& p) { p.Destination = nullptr; }},
        {"zero width", [](ImageProcParam& p) { p.Width = 0; }},
        {"rows shorter than the width", [](ImageProcParam& p) { p.RowLength = 3; }},
        {"negative row length", [](ImageProcParam& p) { p.RowLength = -8; }},
        {"capacity below the block", [](ImageProcParam& p) { p.Capacity = p.Width * p.Rows * 2 - 1; }},
    };
    for (const Case& c : cases)
        for (std::uint8_t mode : {0, 1}) {
            Picture pic(8, 4);
            pic.fill_pattern();
            const auto before = pic.bytes();
            Job job(pic, mode);
            // A real correction is requested, so a record accepted by mistake would alter pixels
            // and fail the byte comparison too.
            job.settings.IP_Brightness = 50;
            c.spoil(job.param);
            EXPECT_EQ(process_color(job.param), IMGPROC_BAD_SIZE) << c.name;
            EXPECT_EQ(pic.bytes(), before) << c.name;
        }
}

TEST(RecordChecks, MissingSettingsAndShotInfoMeanNone) {
    Picture pic(8, 4);
    pic.fill_pattern();
    const auto before = pic.bytes();
    Job job(pic, 1);
    // These two pointers are optional, unlike Source and Destination, whose absence is refused
    // above.
    job.param.ImageSettings = nullptr;
    job.param.ShotInfo = nullptr;
    EXPECT_EQ(process_color(job.param), IMGPROC_OK);
    EXPECT_EQ(pic.bytes(), before);  // no settings: direct path with nothing to do
}

}  // namespace
}  // namespace m3::imageproc::color
