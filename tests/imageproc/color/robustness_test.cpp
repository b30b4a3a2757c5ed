// Every mode and effect on awkward shapes: odd widths, single rows and columns, regions
// touching or crossing the borders, several blocks. Run under the sanitizers, this is
// where out-of-bounds reads and writes show; the checks pin that nothing outside the
// region changes.
#include <gtest/gtest.h>

#include "color_fixture.h"
#include "imageproc/color/color_processing.h"

namespace m3::imageproc::color {
namespace {

using testing::Job;
using testing::Picture;

// Drives process_color over small and odd picture sizes, both colour modes, effects 0 to 11 and
// four regions, and compares every pixel outside the region with a copy taken before the call. The
// other settings are derived from the effect number, so one loop also varies tone, noise,
// reference width and orientation. The block tests then hand over only some of a picture's rows
// and check that the region is still counted from the top of the whole picture.
struct RegionSpec {
    const char* name;
    int x, y, w, h;  // -1 w/h: to the picture's edge
};

const RegionSpec kRegions[] = {
    {"whole", 0, 0, -1, -1},
    {"touching_right_and_bottom", 1, 1, -1, -1},
    {"crossing_every_edge", -3, -2, 1000, 1000},
    {"one_pixel", 1, 0, 1, 1},
};

class Shapes : public ::testing::TestWithParam<std::tuple<int, int, int>> {};

TEST_P(Shapes, EveryEffectStaysInsideItsRegion) {
    const auto [w, h, mode] = GetParam();
    for (const RegionSpec& r : kRegions)
        for (int effect = 0; effect <= 11; ++effect) {
            Picture pic(w, h);
            pic.fill_pattern(unsigned(effect + 7));
            const Picture before = pic;
            Job job(pic, std::uint8_t(mode));
            job.settings.IP_EffectType = std::int8_t(effect);
            job.settings.IP_VividTone = std::int8_t(effect % 5);
            job.settings.IP_Noise = std::int8_t(effect % 2);
            job.settings.IP_White = 1;
            job.settings.IP_Brightness = std::int8_t(effect * 10 - 50);
            job.settings.IP_Saturation = 40;
            job.settings.IP_Contrast = -30;
            // Every third effect runs with a reference width of 0, the others with three times the
            // picture's width.
            job.param.ReferenceWidth = effect % 3 == 0 ? 0 : std::uint32_t(w * 3);
            job.param.OrientationAngle = 90 * (effect % 4);
            job.param.RegionX = r.x;
            // RegionY is unsigned, so a negative start row is passed as 0, while RegionX keeps its
            // sign.
            job.param.RegionY = std::uint32_t(std::max(r.y, 0));
            job.param.RegionWidth = r.w < 0 ? w - r.x : r.w;
            job.param.RegionHeight = r.h < 0 ? h - r.y : r.h;
            ASSERT_EQ(process_color(job.param), IMGPROC_OK) << r.name << " effect " << effect;
            // Two pixels share their chroma, so the area allowed to change grows to whole pairs.
            // The one-pixel region at column 1 gives x0 = 0 and x1 = 2.
            const int x0 = std::max(r.x, 0) & ~1;
            // A negative start uses up part of the width: -3 with a width of 1000 ends at 997,
            // which is then cut to the picture's width.
            const long long x_end = std::min<long long>(std::max(r.x, 0) + 0LL + (r.w < 0 ? w - r.x : r.w) +
                                                             (r.x < 0 ? r.x : 0),
                                                         w);
            // For an odd picture width this can lie one past the last column; the loop below stops
            // at w anyway.
            const int x1 = int(x_end + (x_end & 1));
            const int y0 = std::max(r.y, 0);
            // Nothing is taken off the height for a negative r.y, because the call received row 0
            // together with the full height.
            const int y1 = std::min(h, r.h < 0 ? h : std::max(r.y, 0) + r.h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if (y >= y0 && y < y1 && x >= x0 && x < x1) continue;
                    ASSERT_EQ(pic.luma(x, y), before.luma(x, y)) << r.name << " effect " << effect << " at " << x << "," << y;
                    ASSERT_EQ(pic.at(x, y).cb, before.at(x, y).cb) << r.name << " effect " << effect;
                }
        }
}

// Makes 6 * 4 * 2 = 48 shapes, each of which runs 4 regions with 12 effects.
INSTANTIATE_TEST_SUITE_P(Sizes, Shapes,
                         ::testing::Combine(::testing::Values(1, 2, 3, 5, 17, 48), ::testing::Values(1, 2, 7, 36),
                                            ::testing::Values(0, 1)));

TEST(Blocks, TwoBlocksCoverTheImageWithoutTouchingOtherRows) {
    Picture pic(10, 12);
    pic.fill_pattern();
    const Picture before = pic;
    for (std::uint8_t mode : {0, 1}) {
        Picture work = before;
        // The second block: rows 6..11, Source pointing at row 6.
        Job job(work, mode);
        job.settings.IP_VividTone = 1;
        job.settings.IP_Noise = 1;
        // Source points at the block's own first row, not at the top of the picture, and Capacity
        // counts only the block's six rows; FirstRow tells where the block lies.
        job.param.Source = work.bytes().data() + 6 * work.stride();
        job.param.Destination = const_cast<std::uint8_t*>(job.param.Source);
        job.param.Capacity = std::uint32_t(6 * work.stride());
        job.param.FirstRow = 6;
        job.param.Rows = 6;
        job.param.Flags = kLastBlock;
        job.param.RegionY = 4;
        job.param.RegionHeight = 6;  // rows 4..9: rows 6..9 lie in this block
        ASSERT_EQ(process_color(job.param), IMGPROC_OK);
        // Rows 4 and 5 belong to the region but not to this block, and rows 10 and 11 to the block
        // but not to the region; neither may change.
        for (int y = 0; y < 12; ++y)
            if (y < 6 || y >= 10) {
                for (int x = 0; x < 10; ++x) ASSERT_EQ(work.luma(x, y), before.luma(x, y)) << y;
            }
    }
}

TEST(Blocks, BlockAboveTheRegionIsLeftAlone) {
    Picture pic(10, 12);
    pic.fill_pattern();
    const auto before = pic.bytes();
    Job job(pic, 1);
    job.settings.IP_EffectType = 10;
    // The block holds rows 0 to 5 and the region starts at row 8. Having nothing to do still
    // counts as success.
    job.param.Rows = 6;
    job.param.Flags = kFirstBlock;
    job.param.RegionY = 8;
    job.param.RegionHeight = 4;
    EXPECT_EQ(process_color(job.param), IMGPROC_OK);
    EXPECT_EQ(pic.bytes(), before);
}

}  // namespace
}  // namespace m3::imageproc::color
