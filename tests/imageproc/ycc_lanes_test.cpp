/*
 * Compares the 16-bit colour conversions with the plain integer formulas over their whole input
 * range, so a changed constant or an overflow in either form shows up.
 */
#include <gtest/gtest.h>

#include "imageproc/ycc.h"

namespace {

using namespace m3::imageproc::ycc;

// The 16-bit forms the kernels use equal the reference formulas for every input.
TEST(YccLanesTest, ForwardFormsAgreeForEveryColour) {
    // All 256 x 256 x 256 colours are tried; FAIL leaves the test at the first mismatch and names
    // the colour.
    for (int r = 0; r < 256; ++r) {
        for (int g = 0; g < 256; ++g) {
            for (int b = 0; b < 256; ++b) {
                const auto R = static_cast<std::uint16_t>(r), G = static_cast<std::uint16_t>(g),
                           B = static_cast<std::uint16_t>(b);
                if (lanes::luma(R, G, B) != luma(r, g, b) || lanes::chroma_blue(R, G, B) != chroma_blue(r, g, b) ||
                    lanes::chroma_red(R, G, B) != chroma_red(r, g, b)) {
                    FAIL() << r << "," << g << "," << b;
                }
            }
        }
    }
}

TEST(YccLanesTest, BackwardFormsAgreeForEveryChroma) {
    for (int cb = 0; cb < 256; ++cb) {
        for (int cr = 0; cr < 256; ++cr) {
            const ChromaDelta d = chroma_delta(cb, cr);
            // Signed, because the deltas can be negative. Red depends on cr alone, blue on cb
            // alone and green on both.
            const auto u = static_cast<std::int16_t>(cb), v = static_cast<std::int16_t>(cr);
            ASSERT_EQ(lanes::red_delta(v), d.r) << cb << "," << cr;
            ASSERT_EQ(lanes::green_delta(u, v), d.g) << cb << "," << cr;
            ASSERT_EQ(lanes::blue_delta(u), d.b) << cb << "," << cr;
        }
    }
}

}  // namespace
