// Shrinking averages the source pixels each target pixel covers and never enlarges.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "photo_scale.h"

namespace {

using printrun::Image24;

// Red is 10 * x + y, different for each pixel of the 4 x 2 pictures used here; green depends on
// the row alone. In a wider picture red would wrap: x = 26 in row 0 gives 260, stored as 4.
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

// 7 / 3 and 5 / 2 are not whole, so the target pixels cannot all cover equal blocks of whole
// pixels. A sum divided by the wrong pixel count would no longer give 93.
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
    // One larger side is enough to leave the photo alone: 8 x 1 asks for fewer rows, but its 8
    // columns would mean enlarging.
    for (const Case c : {Case{4, 2}, Case{8, 1}, Case{2, 4}, Case{10, 10}}) {
        const Image24 out = m3print::shrink_to(grey_ramp(4, 2), c.w, c.h);
        EXPECT_EQ(out.width, 4) << c.w << " x " << c.h;
        EXPECT_EQ(out.height, 2) << c.w << " x " << c.h;
        EXPECT_EQ(out.pixels, grey_ramp(4, 2).pixels);
    }
}

// Fingerprints of the whole output, recorded from the straightforward loops (sums of
// every covered pixel, each mean divided and rounded), over ratios that give spans of
// one and several sizes, one-pixel targets and full-range noise.
struct ShrinkCase {
    const char* name;
    // Source width and height, then the target's.
    std::int32_t sw, sh, tw, th;
    std::uint64_t expected;
};

// GoogleTest finds this overload to print a parameter; without it the output would show the
// struct's raw bytes.
void PrintTo(const ShrinkCase& c, std::ostream* os) { *os << c.name; }

class M3PrintShrinkFingerprint : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(M3PrintShrinkFingerprint, OutputMatchesTheRecordedFingerprint) {
    const ShrinkCase& c = GetParam();
    Image24 noise{c.sw, c.sh, std::vector<std::uint8_t>(static_cast<std::size_t>(c.sw) * c.sh * 3)};
    std::uint32_t seed = 99;
    for (std::uint8_t& b : noise.pixels) {
        // Unsigned arithmetic wraps at 32 bits, so the noise is the same on each run. The top byte
        // is taken because the low bits of such a generator repeat soon. A change to the seed,
        // constants or shift invalidates the recorded values.
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    const Image24 out = m3print::shrink_to(std::move(noise), c.tw, c.th);
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Width and height go in before the pixels, so the same bytes in another shape give another
    // fingerprint.
    for (std::int32_t v : {out.width, out.height}) h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001b3ull;
    for (std::uint8_t b : out.pixels) h = (h ^ b) * 0x100000001b3ull;
    char hex[32];
    // Printed in the form of the table's literals: 21 characters and the terminating null.
    std::snprintf(hex, sizeof hex, "0x%016llxull", static_cast<unsigned long long>(h));
    EXPECT_EQ(h, c.expected) << c.name << ": " << hex;
}

// to_one_pixel adds up 321 * 257 = 82497 samples a channel, at most 21036735, so the sums need
// more than 16 bits. The case names become test names and must be unique, with only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, M3PrintShrinkFingerprint,
                         ::testing::Values(ShrinkCase{"photo_to_postcard", 2000, 1500, 1217, 913, 0x320feb1a29406650ull},
                                           ShrinkCase{"uneven_both", 997, 631, 311, 200, 0xb205a6ec8d45069eull},
                                           ShrinkCase{"just_below", 130, 90, 129, 89, 0x6a097a7824206ac9ull},
                                           ShrinkCase{"taller_only", 64, 300, 64, 77, 0xf7c16c1d03e37113ull},
                                           ShrinkCase{"wider_only", 500, 40, 123, 40, 0x110181124afbcbdbull},
                                           ShrinkCase{"to_one_pixel", 321, 257, 1, 1, 0xb4d8b2b4dc091df5ull},
                                           ShrinkCase{"to_one_row", 640, 480, 17, 1, 0xb036cc2a8e892e8dull},
                                           ShrinkCase{"large_spans", 3000, 2000, 7, 5, 0x5582c0b9a52b5ac6ull}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
