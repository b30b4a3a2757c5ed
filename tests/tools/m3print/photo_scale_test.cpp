// Shrinking averages the source pixels each target pixel covers and never enlarges.
#include <gtest/gtest.h>

#include "photo_scale.h"

namespace {

using printrun::Image24;

Image24 grey_ramp(std::int32_t w, std::int32_t h) {
    Image24 image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * w + x) * 3;
            p[0] = static_cast<std::uint8_t>(10 * x + y), p[1] = static_cast<std::uint8_t>(200 - y), p[2] = 255;
        }
    }
    return image;
}

TEST(M3PrintShrink, HalvingAveragesEachTwoByTwoBlock) {
    const Image24 out = m3print::shrink_to(grey_ramp(4, 2), 2, 1);
    ASSERT_EQ(out.width, 2);
    ASSERT_EQ(out.height, 1);
    // Block x 0..1, y 0..1: red 0,10,1,11 -> 5.5 rounds to 6; green 200,200,199,199 -> 199.5 -> 200.
    EXPECT_EQ(out.pixels[0], 6);
    EXPECT_EQ(out.pixels[1], 200);
    EXPECT_EQ(out.pixels[2], 255);
    // Block x 2..3: red 20,30,21,31 -> 25.5 -> 26.
    EXPECT_EQ(out.pixels[3], 26);
}

TEST(M3PrintShrink, UnevenRatiosKeepAFlatColourFlat) {
    Image24 flat{7, 5, std::vector<std::uint8_t>(7 * 5 * 3, 93)};
    const Image24 out = m3print::shrink_to(flat, 3, 2);
    ASSERT_EQ(out.pixels.size(), 3u * 2u * 3u);
    for (std::uint8_t v : out.pixels) EXPECT_EQ(v, 93);
}

TEST(M3PrintShrink, SmallerOrEqualPhotosAreLeftAlone) {
    struct Case {
        std::int32_t w, h;
    };
    for (const Case c : {Case{4, 2}, Case{8, 1}, Case{2, 4}, Case{10, 10}}) {
        const Image24 out = m3print::shrink_to(grey_ramp(4, 2), c.w, c.h);
        EXPECT_EQ(out.width, 4) << c.w << " x " << c.h;
        EXPECT_EQ(out.height, 2) << c.w << " x " << c.h;
        EXPECT_EQ(out.pixels, grey_ramp(4, 2).pixels);
    }
}

}  // namespace
