/*
 * Checks translate_format between RGB, BGR and YCbCr layouts, first on pixel pairs with
 * hand-computed values, then on wide rows against the formulas of ycc.h, and finally on how
 * buffers, worker counts and block flags are handled. Most value tests use a helper that converts
 * one image into a fresh buffer and returns just the bytes reported as written. The in-place and
 * worker tests take a conversion into a separate buffer as their reference and demand the same
 * bytes from the other ways of running it. The worker count is shared by the whole process, so the
 * tests that change it set it back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

#include "image_param.h"
#include "imageproc/operations.h"
#include "imageproc/parallel_rows.h"
#include "imageproc/ycc.h"

namespace {

using namespace m3;
using m3::imageproc::translate_format;
using m3test::Guarded;
using m3test::whole_image;
using Bytes = std::vector<std::uint8_t>;

// Converts a complete image and expects success. The output is cut to OutputBytes before it is
// returned, so comparing it with the expected bytes also checks the reported count.
Bytes convert(std::uint8_t from, std::uint8_t to, const Bytes& in, std::uint32_t width, std::uint32_t rows,
              std::size_t out_size, std::uint32_t* result = nullptr) {
    // The fill makes a byte that was counted but not written stand out in a comparison.
    Bytes out(out_size, 0xEE);
    ImageProcParam p = whole_image(width, rows, from, to, in.data(), out.data(), static_cast<std::uint32_t>(out_size));
    const std::uint32_t r = translate_format(p);
    if (result) *result = r;
    EXPECT_EQ(r, IMGPROC_OK);
    out.resize(p.OutputBytes);
    return out;
}

// Two pixels and the one 4:2:2 group they become. The group stores Cb after the first Y and Cr
// after the second, and both pixels share them.
struct PairCase {
    const char* name;
    Bytes rgb;    // two pixels
    Bytes ycc;    // Y0, Cb, Y1, Cr
};

class RgbPairTest : public ::testing::TestWithParam<PairCase> {};

// Runs each colour twice, the second time with red and blue exchanged in memory and the format
// changed to match, so the two orders must agree on which byte is which.
TEST_P(RgbPairTest, ConvertsToTheFixedPointValues) {
    EXPECT_EQ(convert(kFormatRgb, kFormatYcc422, GetParam().rgb, 2, 1, 4), GetParam().ycc);
    // B, G, R input gives the same pair.
    Bytes bgr = GetParam().rgb;
    std::swap(bgr[0], bgr[2]);
    std::swap(bgr[3], bgr[5]);
    EXPECT_EQ(convert(kFormatBgr, kFormatYcc422, bgr, 2, 1, 4), GetParam().ycc);
}

// Chroma is shifted down with its sign and then moved up by 128. For red, Cb is (-173 x 255) >> 10
// = -44, giving 84; rounding toward zero would give 85. In white the factors 512, 339 and 173
// cancel out, which leaves exactly 128.
INSTANTIATE_TEST_SUITE_P(
    Colours, RgbPairTest,
    ::testing::Values(PairCase{"white", {255, 255, 255, 255, 255, 255}, {255, 128, 255, 128}},
                      PairCase{"black", {0, 0, 0, 0, 0, 0}, {0, 128, 0, 128}},
                      PairCase{"red", {255, 0, 0, 255, 0, 0}, {76, 84, 76, 255}},
                      // Chroma comes from the first pixel only; Y1 from the second.
                      PairCase{"red_then_blue", {255, 0, 0, 0, 0, 255}, {76, 84, 29, 255}},
                      // (512*0 - 339*255 - 173*0) >> 10 = -85 (toward minus infinity): Cb 43
                      PairCase{"green", {0, 255, 0, 0, 255, 0}, {149, 43, 149, 21}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three pixels fill two groups, so 8 bytes are written instead of 6. The last group takes both its
// Y values and its chroma from the red pixel.
TEST(FormatTransTest, OddWidthRepeatsTheLastPixelInItsPair) {
    const Bytes rgb = {0, 0, 0, 255, 255, 255, 255, 0, 0};
    EXPECT_EQ(convert(kFormatRgb, kFormatYcc422, rgb, 3, 1, 8), (Bytes{0, 128, 255, 128, 76, 84, 76, 255}));
}

struct BackCase {
    const char* name;
    Bytes ycc;
    Bytes rgb;
};

class YccPairTest : public ::testing::TestWithParam<BackCase> {};

// One chroma pair serves both pixels: the three channel deltas are computed once and added to each
// Y, then every sum is limited to 0..255.
TEST_P(YccPairTest, ConvertsBackWithClamping) {
    EXPECT_EQ(convert(kFormatYcc422, kFormatRgb, GetParam().ycc, 2, 1, 6), GetParam().rgb);
    Bytes bgr = GetParam().rgb;
    std::swap(bgr[0], bgr[2]);
    std::swap(bgr[3], bgr[5]);
    EXPECT_EQ(convert(kFormatYcc422, kFormatBgr, GetParam().ycc, 2, 1, 6), bgr);
}

// The constants subtracted are 128 times the factors, which removes the chroma offset. Green is
// negated after the shift: 19369 >> 8 = 75 gives 76 - 75 = 1 for red, while shifting the negative
// number would give -76 and a green of 0. In the clamped case the deltas are 178, -134 and 225, so
// Y 250 gives 428, 116 and 475, and Y 5 gives 183, -129 and 230 before limiting.
INSTANTIATE_TEST_SUITE_P(
    Colours, YccPairTest,
    ::testing::Values(BackCase{"white", {255, 128, 255, 128}, {255, 255, 255, 255, 255, 255}},
                      BackCase{"black", {0, 128, 0, 128}, {0, 0, 0, 0, 0, 0}},
                      // dR = (359*255 - 45952) >> 8 = 178; dG = -((183*255 + 88*84 - 34688) >> 8) = -75;
                      // dB = (454*84 - 58112) >> 8 = -79
                      BackCase{"red", {76, 84, 76, 255}, {254, 1, 0, 254, 1, 0}},
                      BackCase{"clamped", {250, 255, 5, 255}, {255, 116, 255, 183, 0, 230}}),
    [](const auto& info) { return std::string(info.param.name); });

// The input carries two full groups for three pixels. The second Y of the last group is only
// padding and must not become a fourth pixel.
TEST(FormatTransTest, OddWidthBackWritesOnlyTheFirstPixelOfTheLastPair) {
    const Bytes ycc = {255, 128, 255, 128, 0, 128, 0, 128};
    // Exactly 3 x 3 bytes, so a padding pixel written at the end would hit the guard.
    Guarded out(9);
    ImageProcParam p = whole_image(3, 1, kFormatYcc422, kFormatRgb, ycc.data(), out.data(), 9);
    ASSERT_EQ(translate_format(p), IMGPROC_OK);
    EXPECT_EQ(p.OutputBytes, 9u);
    EXPECT_EQ(out.contents(), (Bytes{255, 255, 255, 255, 255, 255, 0, 0, 0}));
    EXPECT_TRUE(out.guard_intact());
}

// Every pixel survives RGB -> YCbCr -> RGB within the error of the fixed-point factors:
// with chroma of its own pixel, a few levels; the pair's second pixel borrows chroma.
TEST(FormatTransTest, RoundTripStaysWithinTheFormulasError) {
    int worst = 0;
    for (int r = 0; r < 256; r += 5) {
        for (int g = 0; g < 256; g += 5) {
            for (int b = 0; b < 256; b += 5) {
                // Both pixels have the same colour, so the chroma taken from the first is also
                // right for the second and the bound holds for all six bytes.
                const Bytes rgb = {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b),
                                   std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
                const Bytes ycc = convert(kFormatRgb, kFormatYcc422, rgb, 2, 1, 4);
                const Bytes back = convert(kFormatYcc422, kFormatRgb, ycc, 2, 1, 6);
                for (int i = 0; i < 6; ++i) worst = std::max(worst, std::abs(back[i] - rgb[i]));
            }
        }
    }
    // Y and the chroma each lose up to one level to truncation; the backward factors
    // (359, 183 + 88, 454 over 256) spread that over a channel by at most about 4 levels.
    EXPECT_LE(worst, 4);
}

// Wide rows (several of the kernels' chunks) against the formulas pixel by pixel.
TEST(FormatTransTest, WideRowsFollowTheFormulasEverywhere) {
    using namespace m3::imageproc;
    // An odd width, so the row also ends in a group with a repeated pixel: 301 pixels come out as
    // 302 x 2 = 604 bytes.
    const std::uint32_t width = 301;
    const Bytes rgb = m3test::pattern(width * 3, 17);
    const Bytes ycc = convert(kFormatRgb, kFormatYcc422, rgb, width, 1, 302 * 2);
    for (std::uint32_t x = 0; x < width; ++x) {
        const int r = rgb[3 * x], g = rgb[3 * x + 1], b = rgb[3 * x + 2];
        ASSERT_EQ(ycc[2 * x], ycc::luma(r, g, b)) << x;
        // Chroma belongs to the first pixel of a group, so it is compared at even columns only. At
        // the last column, 300, Cr is found at offset 603, the final byte of the row.
        if (x % 2 == 0) {
            ASSERT_EQ(ycc[2 * x + 1], ycc::chroma_blue(r, g, b)) << x;
            ASSERT_EQ(ycc[2 * x + 3], ycc::chroma_red(r, g, b)) << x;
        }
    }
    // The way back starts from the converted row, not from the original colours, so each byte can
    // be compared exactly, without a tolerance for rounding.
    const Bytes back = convert(kFormatYcc422, kFormatRgb, ycc, width, 1, width * 3);
    for (std::uint32_t x = 0; x < width; ++x) {
        // Start of the 4-byte group the pixel lies in. Column 3 belongs to the group at 4, with Cb
        // at 5 and Cr at 7, while its own Y is at 6.
        const std::size_t pair = 4 * (x / 2);
        const ycc::ChromaDelta d = ycc::chroma_delta(ycc[pair + 1], ycc[pair + 3]);
        const int y = ycc[2 * x];
        ASSERT_EQ(back[3 * x], ycc::clamp_sample(y + d.r)) << x;
        ASSERT_EQ(back[3 * x + 1], ycc::clamp_sample(y + d.g)) << x;
        ASSERT_EQ(back[3 * x + 2], ycc::clamp_sample(y + d.b)) << x;
    }
}

// Width is the number of pixels converted per row and row_length the number stored per input row.
// Where row_length is larger, the surplus pixels are skipped and the output rows are packed.
struct InPlaceCase {
    const char* name;
    std::uint8_t from, to;
    std::uint32_t width, row_length, rows;
};

class InPlaceTest : public ::testing::TestWithParam<InPlaceCase> {};

// In place the result equals the result into a separate buffer, and nothing is written
// beyond the bytes the conversion produces.
TEST_P(InPlaceTest, MatchesTheSeparateBufferResult) {
    const InPlaceCase& c = GetParam();
    const bool from_ycc = c.from == kFormatYcc422 || c.from == kFormatYcc422Planar;
    // YCbCr rows are rounded up to an even number of pixels of 2 bytes each; RGB rows take 3 bytes
    // per pixel, interleaved or as line planes. A row length of 5 is thus 12 bytes in YCbCr and 15
    // in RGB.
    const std::size_t in_stride = from_ycc ? (c.row_length + (c.row_length & 1)) * 2 : c.row_length * 3;
    const Bytes in = m3test::pattern(in_stride * c.rows, 7);
    const bool to_rgb = c.to == kFormatRgb || c.to == kFormatBgr;
    // The output follows the width, not the row length, and pads an odd width only when it is
    // YCbCr.
    const std::size_t out_size = (to_rgb ? c.width * 3 : (c.width + (c.width & 1)) * 2) * c.rows;

    Bytes separate(out_size);
    ImageProcParam a = whole_image(c.width, c.rows, c.from, c.to, in.data(), separate.data(), std::uint32_t(out_size));
    a.RowLength = static_cast<std::int32_t>(c.row_length);
    ASSERT_EQ(translate_format(a), IMGPROC_OK);

    // The shared buffer has to hold the larger of the two images, because some conversions grow: 6
    // YCbCr pixels take 12 bytes and become 18 bytes of RGB.
    Guarded shared(std::max(in.size(), out_size));
    std::memcpy(shared.data(), in.data(), in.size());
    ImageProcParam b = whole_image(c.width, c.rows, c.from, c.to, shared.data(), shared.data(),
                                   std::uint32_t(shared.size()));
    b.RowLength = static_cast<std::int32_t>(c.row_length);
    ASSERT_EQ(translate_format(b), IMGPROC_OK);
    EXPECT_EQ(b.OutputBytes, out_size);
    // Only the produced bytes are compared. When the image shrinks, what follows them is left over
    // from the input.
    EXPECT_EQ(Bytes(shared.data(), shared.data() + out_size), separate);
    EXPECT_TRUE(shared.guard_intact());
}

// The cases differ in whether a row shrinks or grows. With one RGB pixel per row, 3 bytes become
// 4, so writing row 0 would already destroy the first byte of row 1 if that had not been read
// before. Growing rows therefore cannot simply be converted from the top down in one buffer.
INSTANTIATE_TEST_SUITE_P(
    Pairs, InPlaceTest,
    ::testing::Values(InPlaceCase{"rgb_to_ycc", kFormatRgb, kFormatYcc422, 6, 6, 5},
                      InPlaceCase{"bgr_to_ycc_odd", kFormatBgr, kFormatYcc422, 5, 5, 4},
                      InPlaceCase{"one_pixel_rows_grow", kFormatRgb, kFormatYcc422, 1, 1, 6},
                      InPlaceCase{"planes_to_ycc", kFormatRgbPlanar, kFormatYcc422, 6, 6, 4},
                      InPlaceCase{"bgr_planes_to_ycc", kFormatBgrPlanar, kFormatYcc422, 7, 9, 3},
                      InPlaceCase{"ycc_to_rgb", kFormatYcc422, kFormatRgb, 6, 6, 5},
                      InPlaceCase{"ycc_to_bgr_odd", kFormatYcc422, kFormatBgr, 5, 5, 4},
                      InPlaceCase{"ycc_to_rgb_long_rows", kFormatYcc422, kFormatRgb, 4, 12, 4},
                      InPlaceCase{"ycc_to_yycc", kFormatYcc422, kFormatYcc422Yycc, 6, 6, 3},
                      InPlaceCase{"planes_to_rgb", kFormatRgbPlanar, kFormatRgb, 6, 6, 4},
                      InPlaceCase{"planar_ycc_to_rgb", kFormatYcc422Planar, kFormatRgb, 6, 6, 4},
                      InPlaceCase{"planar_ycc_to_ycc", kFormatYcc422Planar, kFormatYcc422, 5, 5, 4},
                      // Rows longer than the kernels' chunks, ending in an odd pixel.
                      InPlaceCase{"rgb_to_ycc_wide", kFormatRgb, kFormatYcc422, 301, 301, 3},
                      InPlaceCase{"ycc_to_bgr_wide", kFormatYcc422, kFormatBgr, 301, 301, 3},
                      InPlaceCase{"planes_to_ycc_wide", kFormatBgrPlanar, kFormatYcc422, 259, 260, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Pages tall enough for row bands: into a separate buffer and in place (the output at or
// some bytes before the input), any number of workers gives the bytes of one.
struct WorkersCase {
    const char* name;
    std::uint8_t from, to;
    std::uint32_t width, row_length, rows;
    std::size_t lead;  // in place: bytes between the output's start and the input's
};

class TranslationWorkersTest : public ::testing::TestWithParam<std::tuple<WorkersCase, int>> {
protected:
    // The count outlives the test that sets it, so it is put back to 0 even when an assertion
    // ended the test early.
    void TearDown() override { imageproc::set_worker_count(0); }
};

// The reference comes from one worker writing into a separate buffer. The given number of workers
// must then reproduce it twice, once into a separate buffer and once with input and output sharing
// memory.
TEST_P(TranslationWorkersTest, GiveTheBytesOfOneWorker) {
    const auto& [c, workers] = GetParam();
    const bool from_ycc = c.from == kFormatYcc422;
    const std::size_t in_stride = from_ycc ? (c.row_length + (c.row_length & 1)) * 2 : c.row_length * 3;
    const Bytes in = m3test::pattern(in_stride * c.rows, 11);
    const bool to_rgb = c.to == kFormatRgb || c.to == kFormatBgr;
    const std::size_t out_size = (to_rgb ? c.width * 3 : (c.width + (c.width & 1)) * 2) * c.rows;
    auto separate = [&] {
        Bytes out(out_size);
        ImageProcParam p = whole_image(c.width, c.rows, c.from, c.to, in.data(), out.data(), std::uint32_t(out_size));
        p.RowLength = static_cast<std::int32_t>(c.row_length);
        EXPECT_EQ(translate_format(p), IMGPROC_OK);
        return out;
    };
    imageproc::set_worker_count(1);
    const Bytes one = separate();
    imageproc::set_worker_count(workers);
    EXPECT_EQ(separate(), one);

    // The input starts lead bytes into the buffer and the output at its beginning, so the space
    // must cover whichever of the two ends later.
    Guarded shared(std::max(c.lead + in.size(), out_size));
    std::memcpy(shared.data() + c.lead, in.data(), in.size());
    ImageProcParam p = whole_image(c.width, c.rows, c.from, c.to, shared.data() + c.lead, shared.data(),
                                   std::uint32_t(shared.size()));
    p.RowLength = static_cast<std::int32_t>(c.row_length);
    ASSERT_EQ(translate_format(p), IMGPROC_OK);
    EXPECT_EQ(Bytes(shared.data(), shared.data() + out_size), one);
    EXPECT_TRUE(shared.guard_intact());
}

// In place, a band's output lands on input that belongs to earlier rows. In the narrow case a row
// shrinks only from 9 bytes to 8, so row 1000 is written at byte 8000, inside the input of row
// 888. Bands running at the same time must not overwrite such rows before they are read. The last
// case grows from 60 to 90 bytes a row, so there the output runs ahead of the input instead.
const WorkersCase kWorkersCases[] = {
    {"rgb_to_ycc", kFormatRgb, kFormatYcc422, 37, 37, 1300, 0},
    {"bgr_to_ycc_long_rows", kFormatBgr, kFormatYcc422, 20, 23, 900, 0},
    {"rgb_to_ycc_narrow", kFormatRgb, kFormatYcc422, 3, 3, 2000, 0},
    {"rgb_to_ycc_output_before_input", kFormatRgb, kFormatYcc422, 41, 41, 1100, 500},
    {"ycc_to_rgb", kFormatYcc422, kFormatRgb, 30, 30, 700, 0},
};

// Every layout is run with every worker count. The count is part of the name because test names
// within a suite have to be unique.
INSTANTIATE_TEST_SUITE_P(Workers, TranslationWorkersTest,
                         ::testing::Combine(::testing::ValuesIn(kWorkersCases), ::testing::Values(2, 3, 4, 7, 16)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// These conversions mostly rearrange bytes, so small distinct numbers show where each sample went.
// In the planar case of width 3 the Y line is padded to 4 samples; the padding value 0 must not
// appear, and the third Y is used twice. In the last case chroma 128 adds nothing, so each Y
// becomes all three channels.
TEST(FormatTransTest, LayoutPairsMoveSamplesIntoPlace) {
    // 0x21 -> 0x28 reorders each pair to Y0, Y1, Cb, Cr.
    EXPECT_EQ(convert(kFormatYcc422, kFormatYcc422Yycc, Bytes{1, 2, 3, 4, 5, 6, 7, 8}, 4, 1, 8),
              (Bytes{1, 3, 2, 4, 5, 7, 6, 8}));
    // Line planes R, G, B to interleaved.
    EXPECT_EQ(convert(kFormatRgbPlanar, kFormatRgb, Bytes{1, 2, 10, 20, 100, 200}, 2, 1, 6),
              (Bytes{1, 10, 100, 2, 20, 200}));
    // Planar YCbCr (Y line of 4, Cb line of 2, Cr line of 2) to interleaved; an odd last
    // pixel repeats its Y.
    EXPECT_EQ(convert(kFormatYcc422Planar, kFormatYcc422, Bytes{1, 2, 3, 0, 50, 60, 70, 80}, 3, 1, 8),
              (Bytes{1, 50, 2, 70, 3, 60, 3, 80}));
    // Planar YCbCr to RGB uses the pair's chroma.
    EXPECT_EQ(convert(kFormatYcc422Planar, kFormatRgb, Bytes{255, 0, 128, 128}, 2, 1, 6),
              (Bytes{255, 255, 255, 0, 0, 0}));
}

// Equal formats succeed without copying: the destination stays untouched and the image is still in
// the source. A caller recognises this by the count of 0.
TEST(FormatTransTest, SameFormatDoesNothing) {
    const Bytes in = {1, 2, 3, 4, 5, 6};
    for (std::uint8_t f : {kFormatRgb, kFormatYcc422}) {
        Guarded out(8, 0x33);
        ImageProcParam p = whole_image(2, 1, f, f, in.data(), out.data(), 8);
        // A leftover value, to show that the count is reset and not merely left alone.
        p.OutputBytes = 99;
        EXPECT_EQ(translate_format(p), IMGPROC_OK);
        EXPECT_EQ(p.OutputBytes, 0u);
        EXPECT_EQ(out.contents(), Bytes(8, 0x33));
    }
}

// The position of the block in the image, the room for the output and the flags, together with the
// result code they lead to.
struct RejectCase {
    const char* name;
    std::uint8_t from, to;
    std::uint32_t width, rows, total_rows, first_row, capacity;
    std::uint8_t flags;
    std::uint32_t expected;
};

class RejectTest : public ::testing::TestWithParam<RejectCase> {};

// The guard directly follows the stated capacity, so this also catches a conversion that writes
// before it notices that the room is too small.
TEST_P(RejectTest, GivesTheResultAndWritesNothingPastTheBuffer) {
    const RejectCase& c = GetParam();
    const Bytes in = m3test::pattern(4 * 3 * 20, 3);
    Guarded out(c.capacity, 0x11);
    ImageProcParam p = whole_image(c.width, c.rows, c.from, c.to, in.data(), out.data(), c.capacity);
    p.TotalRows = c.total_rows;
    p.FirstRow = c.first_row;
    p.Flags = c.flags;
    EXPECT_EQ(translate_format(p), c.expected);
    EXPECT_TRUE(out.guard_intact());
}

constexpr std::uint8_t kBoth = kFirstBlock | kLastBlock;

// A row of 4 pixels needs 8 bytes of output, so 2 rows need 16 and 15 are refused. The last-block
// flag and the row count have to agree in both directions: reaching the end of the image without
// the flag is an error, and so is the flag with rows still missing. An unfinished image without
// the flag gives IMGPROC_CONTINUE.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectTest,
    ::testing::Values(
        RejectCase{"blend_destination", kFormatRgb, kFormatBlend, 4, 2, 2, 0, 64, kBoth, IMGPROC_BAD_FORMAT},
        RejectCase{"gray_source", kFormatGray8, kFormatYcc422, 4, 2, 2, 0, 64, kBoth, IMGPROC_BAD_FORMAT},
        RejectCase{"unlisted_pair", kFormatRgb, kFormatBgr, 4, 2, 2, 0, 64, kBoth, IMGPROC_BAD_FORMAT},
        RejectCase{"zero_width", kFormatRgb, kFormatYcc422, 0, 2, 2, 0, 64, kBoth, IMGPROC_BAD_SIZE},
        RejectCase{"zero_rows", kFormatRgb, kFormatYcc422, 4, 0, 2, 0, 64, kBoth, IMGPROC_BAD_SIZE},
        RejectCase{"capacity_one_short", kFormatRgb, kFormatYcc422, 4, 2, 2, 0, 15, kBoth, IMGPROC_BAD_SIZE},
        // An odd width writes the padded pair: 2 rows x 4 pixels x 2 bytes are needed.
        RejectCase{"odd_width_padding", kFormatRgb, kFormatYcc422, 3, 2, 2, 0, 12, kBoth, IMGPROC_BAD_SIZE},
        RejectCase{"complete_without_last", kFormatRgb, kFormatYcc422, 4, 10, 10, 0, 80, kFirstBlock,
                   IMGPROC_BAD_SIZE},
        RejectCase{"complete_with_last", kFormatRgb, kFormatYcc422, 4, 10, 10, 0, 80, kBoth, IMGPROC_OK},
        RejectCase{"more_expected", kFormatRgb, kFormatYcc422, 4, 10, 20, 0, 80, kFirstBlock, IMGPROC_CONTINUE},
        RejectCase{"last_but_incomplete", kFormatRgb, kFormatYcc422, 4, 10, 20, 0, 80, kBoth, IMGPROC_BAD_SIZE},
        // Rows beyond the image are not processed: 3 of the 10 remain, 24 bytes suffice.
        RejectCase{"rows_past_the_image", kFormatRgb, kFormatYcc422, 4, 10, 13, 10, 24, kLastBlock, IMGPROC_OK}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
