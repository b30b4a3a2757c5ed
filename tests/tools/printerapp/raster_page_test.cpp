// Client raster lines gathered into an RGB page: each colour space the printer takes
// converted, and headers that do not add up refused before any memory is reserved.
#include <gtest/gtest.h>

#include "raster_page.h"

namespace printerapp {
namespace {

// The numbers in a format are width, height, bits per pixel and bytes per line, followed by the
// colour space.
struct FormatCase {
    const char* what;
    RasterFormat format;
    bool accepted;
};
class RasterFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(RasterFormats, CheckedBeforeThePageIsMade) {
    // check() returns a value only when it refuses the format, so an accepted one gives an empty
    // optional.
    EXPECT_EQ(!RasterPage::check(GetParam().format).has_value(), GetParam().accepted) << GetParam().what;
}

// Bytes per line must be the width times the bits, rounded up to whole bytes: 9 pixels of 1 bit
// need 2 bytes, 4 pixels of 24 bits need 12, so 13 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, RasterFormats,
    ::testing::Values(FormatCase{"srgb 8", {4, 2, 24, 12, RasterSpace::Rgb}, true},
                      FormatCase{"sgray 8", {4, 2, 8, 4, RasterSpace::Gray}, true},
                      FormatCase{"black 1, 9 wide", {9, 2, 1, 2, RasterSpace::Black}, true},
                      FormatCase{"no pixels", {0, 2, 24, 0, RasterSpace::Rgb}, false},
                      FormatCase{"bytes per line lie", {4, 2, 24, 13, RasterSpace::Rgb}, false},
                      FormatCase{"16-bit rgb", {4, 2, 48, 24, RasterSpace::Rgb}, false},
                      FormatCase{"rgb at 8 bits a pixel", {4, 2, 8, 4, RasterSpace::Rgb}, false},
                      FormatCase{"absurdly large", {200000, 200000, 24, 600000, RasterSpace::Rgb}, false}));

TEST(RasterPage, ConvertsEachSpaceToRgb) {
    RasterPage rgb({2, 1, 24, 6, RasterSpace::Rgb});
    const unsigned char rgb_line[] = {1, 2, 3, 4, 5, 6};
    rgb.write_line(0, rgb_line);
    EXPECT_EQ(rgb.pixels(), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));

    RasterPage gray({2, 1, 8, 2, RasterSpace::Gray});
    const unsigned char gray_line[] = {10, 200};
    gray.write_line(0, gray_line);
    EXPECT_EQ(gray.pixels(), (std::vector<std::uint8_t>{10, 10, 10, 200, 200, 200}));

    // Black counts ink rather than light, so the value is inverted: 0 becomes white (255) and 255
    // becomes 0.
    RasterPage black({2, 1, 8, 2, RasterSpace::Black});
    const unsigned char black_line[] = {0, 255};
    black.write_line(0, black_line);
    EXPECT_EQ(black.pixels(), (std::vector<std::uint8_t>{255, 255, 255, 0, 0, 0}));

    // One-bit lines are read from the highest bit down, a set bit being ink: 101 gives black,
    // white, black, and the five padding bits are left out.
    RasterPage bits({3, 1, 1, 1, RasterSpace::Black});
    const unsigned char bit_line[] = {0b1010'0000};
    bits.write_line(0, bit_line);
    EXPECT_EQ(bits.pixels(), (std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255, 0, 0, 0}));
}

TEST(RasterPage, LinesNotSentStayWhiteAndLinesPastTheEndAreIgnored) {
    RasterPage page({1, 2, 24, 3, RasterSpace::Rgb});
    const unsigned char line[] = {0, 0, 0};
    page.write_line(1, line);
    page.write_line(2, line);
    EXPECT_EQ(page.pixels(), (std::vector<std::uint8_t>{255, 255, 255, 0, 0, 0}));
    EXPECT_FALSE(page.complete()) << "line 0 never came";
    page.write_line(0, line);
    EXPECT_TRUE(page.complete());
}

}  // namespace
}  // namespace printerapp
