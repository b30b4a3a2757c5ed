// The direct path folds its per-channel steps into tables; it must give exactly what the
// steps give one pixel at a time.
#include "imageproc/color/direct_path.h"

#include <gtest/gtest.h>

#include "color_fixture.h"
#include "imageproc/color/pair_correction.h"

namespace m3::imageproc::color {
namespace {

using testing::Picture;

// Runs apply_direct_path on a 64 x 64 picture under seven settings and compares every stored pair
// with direct_correct applied to its two pixels one at a time and packed by store_pair. The
// comparison is exact, so a rounding difference of one in a folded table fails. The path rewrites
// its picture in place, so each case works on a fresh copy and the expected values are read from
// the untouched original.
TEST(DirectPath, TablesMatchTheStepsPixelForPixel) {
    struct Case {
        int brightness, saturation, contrast, red, green, blue;
        WhiteGains gains;
    };
    const Case cases[] = {
        {64, 0, 0, 0, 0, 0, {}},           {-128, 0, 0, 0, 0, 0, {}},       {0, 90, 0, 0, 0, 0, {}},
        {0, -100, 40, 0, 0, 0, {}},        {0, 0, -128, 10, -20, 5, {}},    {30, 0, 127, 0, 0, 0, {1100, 1000, 930}},
        {-40, 60, -60, -5, 7, 12, {950, 1024, 1150}},
    };
    Picture pic(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) pic.set(x, y, {(x * 4 + y) % 256, (y * 4) % 256, (x * 4 + 128) % 256});
    for (const Case& c : cases) {
        Settings s;
        s.brightness = c.brightness, s.saturation = c.saturation, s.contrast = c.contrast;
        s.red = c.red, s.green = c.green, s.blue = c.blue;
        const int pivot = 110;
        Picture work = pic;
        apply_direct_path({work.bytes().data(), std::size_t(work.stride()), 64, 32, 64}, {0, 0, 64, 64}, s, c.gains, pivot);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; x += 2) {
                const auto in = pic.at(x, y);
                const auto d = ycc::chroma_delta(in.cb, in.cr);
                // The two pixels share one chroma sample, so a single delta is added to either
                // luma; the sums may leave 0..255 and go into direct_correct unclamped.
                auto px = [&](int luma) { return direct_correct({luma + d.r, luma + d.g, luma + d.b}, s, c.gains, pivot); };
                std::uint8_t expected[4];
                // The four bytes are luma, Cb, luma, Cr, which is why expected[2] belongs to the
                // odd pixel.
                store_pair(expected, px(in.y), px(pic.luma(x + 1, y)));
                const auto out = work.at(x, y);
                ASSERT_EQ(out.y, expected[0]) << x << "," << y;
                ASSERT_EQ(out.cb, expected[1]) << x << "," << y;
                ASSERT_EQ(work.luma(x + 1, y), expected[2]) << x << "," << y;
                ASSERT_EQ(out.cr, expected[3]) << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace m3::imageproc::color
