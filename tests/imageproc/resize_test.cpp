/*
 * Checks the two-step resizing calls, plan_resize and then resize, against results computed
 * independently in the tests. The plan works out how many output rows the source rows at hand
 * allow and how large the buffer must be; resize then fills that buffer and sets OutputBytes to
 * what it produced. The same source and target structures pass from block to block, so order
 * matters: a plan with kFirstBlock resets the window, and tests that narrow the window do so after
 * planning.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "image_param.h"
#include "imageproc/operations.h"
#include "imageproc/resize_geometry.h"
#include "imageproc/ycc.h"

namespace {

using namespace m3;
using m3::imageproc::plan_resize;
using m3::imageproc::resize;
using m3test::Guarded;
using Bytes = std::vector<std::uint8_t>;

// at() relies on rows without padding and on the channels of a pixel lying side by side, and it
// checks no bounds. The line-plane image and the odd-width Ycc images built further down are laid
// out differently and are not read through it.
struct Image {
    std::uint32_t width, height, channels;
    Bytes bytes;
    std::uint8_t at(std::uint32_t x, std::uint32_t y, std::uint32_t k = 0) const {
        return bytes[(std::size_t{y} * width + x) * channels + k];
    }
};

Image make_image(std::uint32_t w, std::uint32_t h, std::uint32_t channels, std::uint32_t seed) {
    return {w, h, channels, m3test::pattern(std::size_t{w} * h * channels, seed)};
}

// Describes the whole image as a single first block. Rows points into the image's own vector, so
// the image must outlive the structure. The carry line can stay null here because one block holds
// all rows.
ResizeSource source_of(const Image& img, std::uint8_t format, std::uint8_t* carry = nullptr) {
    ResizeSource s{};
    s.CarryLine = carry;
    s.Rows = img.bytes.data();
    s.RowLength = img.width;
    s.RowCount = img.height;
    s.Width = img.width;
    s.TotalRows = img.height;
    s.Format = format;
    s.Flags = kFirstBlock;
    return s;
}

// Leaves the window, the row counts and the output pointer at zero: the first plan_resize fills in
// window and sizes, and the caller sets Output once OutputBytes is known.
ResizeTarget target_of(std::uint32_t w, std::uint32_t h, std::uint8_t format) {
    ResizeTarget t{};
    t.OutRowLength = w;
    t.Width = w;
    t.Height = h;
    t.Format = format;
    return t;
}

// Plans and produces the whole image in one block; returns the output rows, packed.
Bytes scale(const Image& img, std::uint8_t format, std::uint32_t tw, std::uint32_t th, std::uint32_t bpp) {
    ResizeSource s = source_of(img, format);
    ResizeTarget t = target_of(tw, th, format);
    EXPECT_EQ(plan_resize(s, t), IMGPROC_OK);
    EXPECT_EQ(t.BlockRows, th);
    // The plan rounds the width up to even, while resize packs rows at the true width. For 29 x 5
    // in three channels, 30 x 5 x 3 = 450 bytes are planned and 435 used, so the tail is cut off
    // below.
    Guarded out(t.OutputBytes);
    t.Output = out.data();
    EXPECT_EQ(resize(s, t), IMGPROC_OK);
    EXPECT_TRUE(out.guard_intact());
    Bytes packed = out.contents();
    packed.resize(std::size_t{tw} * th * bpp);
    return packed;
}

// The bilinear formula written out per sample, as an independent reference.
std::uint8_t bilinear_ref(const Image& img, std::uint32_t tw, std::uint32_t th, std::uint32_t x, std::uint32_t y,
                          std::uint32_t k) {
    // Positions are 16.16 fixed point: from 4 to 8 columns the step is 32768, so column 3 lies at
    // 98304, which is source column 1 with fraction 32768, halfway to column 2. The step is
    // truncated once and then multiplied, without a half-pixel offset.
    const std::uint32_t sx = (img.width << 16) / tw, sy = (img.height << 16) / th;
    const std::uint32_t p = sy * y, q = sx * x;
    const std::uint32_t r0 = p >> 16, r1 = std::min(r0 + 1, img.height - 1), fy = p & 0xFFFF;
    const std::uint32_t c0 = q >> 16, c1 = std::min(c0 + 1, img.width - 1), fx = q & 0xFFFF;
    // The horizontal pass is cut to whole values before the vertical one; this order is part of
    // the expected result. A weighted sum reaches at most 255 x 65536, which fits 32 bits.
    const std::uint32_t top = (img.at(c0, r0, k) * (65536 - fx) + img.at(c1, r0, k) * fx) >> 16;
    const std::uint32_t bottom = (img.at(c0, r1, k) * (65536 - fx) + img.at(c1, r1, k) * fx) >> 16;
    return static_cast<std::uint8_t>((top * (65536 - fy) + bottom * fy) >> 16);
}

// blocks and block_rows run in parallel and need the same length. Each adds up to its total, as 40
// + 40 + 20 = 100 source rows and 20 + 20 + 10 = 50 output rows.
struct PlanCase {
    const char* name;
    std::vector<std::uint32_t> blocks;  // source rows a block
    std::uint32_t total_rows, height;
    std::vector<std::uint32_t> block_rows;
};

class PlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanTest, PlansTheRowsThatTheSourceRowsAllow) {
    const PlanCase& c = GetParam();
    ResizeSource s{};
    s.Width = 10;
    s.RowLength = 10;
    s.TotalRows = c.total_rows;
    s.Format = kFormatRgb;
    // The target lives outside the loop, so what one plan leaves in it is there for the next.
    ResizeTarget t = target_of(7, c.height, kFormatRgb);
    std::uint32_t first = 0;
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
        s.FirstRow = first;
        s.RowCount = c.blocks[i];
        s.Flags = i == 0 ? kFirstBlock : 0;
        ASSERT_EQ(plan_resize(s, t), IMGPROC_OK);
        EXPECT_EQ(t.BlockRows, c.block_rows[i]) << "block " << i;
        EXPECT_EQ(t.OutputBytes, 8u * t.BlockRows * 3);  // width 7 rounded up to even
        first += c.blocks[i];
    }
}

// Before the last block, an output row also needs the source row below its position. For "growing"
// the step is 32768: after 3 source rows, the rows with y x 32768 < 2 x 65536 qualify, which gives
// 4, and the last block releases the other 8. A first block of one row yields none.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanTest,
    ::testing::Values(PlanCase{"one_block", {100}, 100, 50, {50}},
                      // step 131072: rows with y x 131072 < 39 x 65536, then < 79 x 65536, then the rest
                      PlanCase{"three_blocks", {40, 40, 20}, 100, 50, {20, 20, 10}},
                      PlanCase{"growing", {3, 3}, 6, 12, {4, 8}},
                      PlanCase{"single_row_block", {1, 9}, 10, 10, {0, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

// StartX and RowsDone begin with leftovers, which planning a first block must replace by a window
// over the whole target. A caller that wants a smaller window therefore sets it after this call.
// The size again counts an even width, 6 for 5.
TEST(PlanTest, FirstBlockResetsTheWindow) {
    ResizeSource s{};
    s.Width = 4;
    s.TotalRows = 4;
    s.RowCount = 4;
    s.Format = kFormatYcc422;
    s.Flags = kFirstBlock;
    ResizeTarget t = target_of(5, 3, kFormatYcc422);
    t.StartX = 9;
    t.RowsDone = 7;
    ASSERT_EQ(plan_resize(s, t), IMGPROC_OK);
    EXPECT_EQ(t.StartX, 0u);
    EXPECT_EQ(t.SpanX, 5u);
    EXPECT_EQ(t.SpanY, 3u);
    EXPECT_EQ(t.RowsDone, 0u);
    EXPECT_EQ(t.OutputBytes, 6u * 3 * 2);
}

struct ScaleCase {
    std::uint8_t format;
    std::uint32_t channels;
    std::uint32_t sw, sh, tw, th;
};

class BilinearTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(BilinearTest, MatchesTheFormulaAtEverySample) {
    const ScaleCase& c = GetParam();
    const Image img = make_image(c.sw, c.sh, c.channels, c.sw * 31 + c.th);
    const Bytes out = scale(img, c.format, c.tw, c.th, c.channels);
    for (std::uint32_t y = 0; y < c.th; ++y) {
        for (std::uint32_t x = 0; x < c.tw; ++x) {
            for (std::uint32_t k = 0; k < c.channels; ++k) {
                ASSERT_EQ(out[(std::size_t{y} * c.tw + x) * c.channels + k], bilinear_ref(img, c.tw, c.th, x, y, k))
                    << x << "," << y << "," << k;
            }
        }
    }
}

// The last size shrinks the width from 31 to 9 but the height only from 17 to 16 and must still
// follow the bilinear formula, so a strong reduction along one axis alone does not lead to box
// means.
INSTANTIATE_TEST_SUITE_P(Sizes, BilinearTest,
                         ::testing::Values(ScaleCase{kFormatRgb, 3, 4, 4, 8, 8}, ScaleCase{kFormatBgr, 3, 13, 7, 29, 5},
                                           ScaleCase{kFormatGray8, 1, 20, 20, 11, 13},
                                           ScaleCase{kFormatRgb, 3, 31, 17, 9, 16}));

TEST(BilinearTest, EnlargedCornersFollowTheSource) {
    const Image img = make_image(4, 4, 3, 2);
    const Bytes out = scale(img, kFormatRgb, 8, 8, 3);
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(out[k], img.at(0, 0, k));
    // Column 7 samples source column 3.5: its right neighbour is clamped to column 3.
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(out[7 * 3 + k], img.at(3, 0, k));
}

TEST(BilinearTest, LinePlanesScaleEachPlaneAlone) {
    // A 6 x 3 image as line planes; every plane alone matches the one-sample scaling.
    const std::uint32_t sw = 6, sh = 3, tw = 10, th = 5;
    Image planes[3];
    Bytes planar;
    for (int k = 0; k < 3; ++k) planes[k] = make_image(sw, sh, 1, 40 + k);
    // Each image row is stored as three consecutive lines of 6 samples, one for each plane, so
    // plane k of row y starts at byte (3 x y + k) x 6: plane 2 of row 1 at byte 30.
    for (std::uint32_t y = 0; y < sh; ++y) {
        for (int k = 0; k < 3; ++k) planar.insert(planar.end(), planes[k].bytes.begin() + y * sw, planes[k].bytes.begin() + (y + 1) * sw);
    }
    Image img{sw, sh, 3, planar};
    ResizeSource s = source_of(img, kFormatRgbPlanar);
    ResizeTarget t = target_of(tw, th, kFormatRgbPlanar);
    ASSERT_EQ(plan_resize(s, t), IMGPROC_OK);
    Guarded out(t.OutputBytes);
    t.Output = out.data();
    ASSERT_EQ(resize(s, t), IMGPROC_OK);
    for (int k = 0; k < 3; ++k) {
        const Bytes alone = scale(planes[k], kFormatGray8, tw, th, 1);
        for (std::uint32_t y = 0; y < th; ++y) {
            EXPECT_EQ(Bytes(out.data() + y * tw * 3 + k * tw, out.data() + y * tw * 3 + (k + 1) * tw),
                      Bytes(alone.begin() + y * tw, alone.begin() + (y + 1) * tw));
        }
    }
}

// A source handed over in blocks with a carried row gives the rows a whole-image call
// gives, and a shared buffer (output over the source) gives the same when enlarging.
TEST(BilinearTest, BlocksAndASharedBufferGiveTheWholeImageResult) {
    const Image img = make_image(9, 12, 3, 77);
    const std::uint32_t tw = 14, th = 20;
    const Bytes whole = scale(img, kFormatRgb, tw, th, 3);

    // Room for one source row. The step is 39321, so output row 7 lies at 7 x 39321 / 65536 = 4.2,
    // between row 4, the last of the first block, and row 5, the first of the second. Without the
    // carried row 4 it could not be computed.
    Bytes carry(9 * 3);
    ResizeSource s = source_of(img, kFormatRgb, carry.data());
    ResizeTarget t = target_of(tw, th, kFormatRgb);
    Bytes stitched;
    const std::uint32_t blocks[] = {5, 4, 3};
    std::uint32_t first = 0;
    for (std::uint32_t n : blocks) {
        s.FirstRow = first;
        s.RowCount = n;
        s.Rows = img.bytes.data() + std::size_t{first} * 9 * 3;
        s.Flags = first == 0 ? kFirstBlock : 0;
        ASSERT_EQ(plan_resize(s, t), IMGPROC_OK);
        Bytes out(t.OutputBytes);
        t.Output = out.data();
        const std::uint32_t expected = first + n < 12 ? IMGPROC_CONTINUE : IMGPROC_OK;
        ASSERT_EQ(resize(s, t), expected);
        EXPECT_EQ(t.OutputBytes, t.BlockRows * tw * 3);
        stitched.insert(stitched.end(), out.begin(), out.begin() + t.OutputBytes);
        first += n;
    }
    EXPECT_EQ(stitched, whole);

    // Sized for the output, 840 bytes, with the 324 source bytes at its start. Output row 0 takes
    // 42 bytes and covers source row 0 and part of row 1, which output row 1 at position 0.6 still
    // needs, so a plain pass from the top writing straight into the buffer would read overwritten
    // samples.
    Guarded shared(std::size_t{tw} * th * 3);
    std::memcpy(shared.data(), img.bytes.data(), img.bytes.size());
    ResizeSource ss = source_of(img, kFormatRgb);
    ss.Rows = shared.data();
    ResizeTarget st = target_of(tw, th, kFormatRgb);
    ASSERT_EQ(plan_resize(ss, st), IMGPROC_OK);
    st.Output = shared.data();
    ASSERT_EQ(resize(ss, st), IMGPROC_OK);
    EXPECT_EQ(shared.contents(), whole);
    EXPECT_TRUE(shared.guard_intact());
}

// From 10 to 3 the step is 3.33 and the ranges start at 0, 3 and 6, each three wide, so row and
// column 9 enter no mean. Division truncates, as in the expected value.
TEST(BoxTest, MeansExcludeTheLastSourceRowAndColumn) {
    const Image img = make_image(10, 10, 1, 5);
    const Bytes out = scale(img, kFormatGray8, 3, 3, 1);
    auto mean = [&](std::uint32_t x0, std::uint32_t y0) {
        std::uint32_t sum = 0;
        for (std::uint32_t y = y0; y < y0 + 3; ++y) {
            for (std::uint32_t x = x0; x < x0 + 3; ++x) sum += img.at(x, y);
        }
        return static_cast<std::uint8_t>(sum / 9);
    };
    EXPECT_EQ(out[0], mean(0, 0));
    EXPECT_EQ(out[1], mean(3, 0));
    EXPECT_EQ(out[2 * 3 + 2], mean(6, 6));
}

TEST(BoxTest, MeansByMultiplicationAreExactUpToTheirLargestCount) {
    using namespace m3::imageproc::resize_detail;
    // For each count n and mean q, the largest and the smallest sum with that mean are tried: for
    // n = 9 and q = 10 these are 98 and 90. For q = 255 no remainder is added, since n samples sum
    // to at most 255 x n.
    for (std::uint64_t n = 1; n <= kMaxReciprocalCount; ++n) {
        const std::uint64_t m = mean_factor(n);
        for (std::uint64_t q = 0; q <= 255; ++q) {
            // The largest remainder is the closest a sum comes to the next mean.
            ASSERT_EQ(mean_by_factor(q * n + (q < 255 ? n - 1 : 0), m), q) << n << " " << q;
            ASSERT_EQ(mean_by_factor(q * n, m), q) << n << " " << q;
        }
    }
}

// Ranges of more samples than the multiplication covers (65 x 65 here) divide instead.
TEST(BoxTest, LargeRangesStillGiveExactMeans) {
    const Image img = make_image(130, 130, 1, 8);
    const Bytes out = scale(img, kFormatGray8, 2, 2, 1);
    auto mean = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t n) {
        std::uint32_t sum = 0;
        for (std::uint32_t y = y0; y < y0 + n; ++y) {
            for (std::uint32_t x = x0; x < x0 + n; ++x) sum += img.at(x, y);
        }
        return static_cast<std::uint8_t>(sum / (n * n));
    };
    EXPECT_EQ(out[0], mean(0, 0, 65));
    EXPECT_EQ(out[3], mean(65, 65, 64));  // the last row and column stay out
}

TEST(BoxTest, AConstantImageStaysConstant) {
    Image img{40, 30, 3, Bytes(40 * 30 * 3, 93)};
    EXPECT_EQ(scale(img, kFormatBgr, 7, 9, 3), Bytes(7 * 9 * 3, 93));
}

struct ConstantCase {
    const char* name;
    std::uint8_t format;
    std::uint32_t bpp, sw, sh, tw, th;
};

class ConstantImageTest : public ::testing::TestWithParam<ConstantCase> {};

// Every format and method keeps a constant image constant: it shows any sample read from
// the wrong place (another plane, another channel, the chroma of the wrong pair).
TEST_P(ConstantImageTest, StaysConstant) {
    const ConstantCase& c = GetParam();
    const bool ycc = c.format == kFormatYcc422;
    auto value = [&](std::size_t i) -> std::uint8_t {
        if (!ycc) return 93;
        static constexpr std::uint8_t kPair[] = {77, 90, 77, 200};
        return kPair[i % 4];
    };
    // Ycc rows hold whole pairs of four bytes: 9 columns take (9 + 1) / 2 x 4 = 20 bytes, not 18,
    // although RowLength stays 9. As 20 is a multiple of 4, the pattern starts afresh in each row.
    const std::size_t src_row = ycc ? (c.sw + 1) / 2 * 4 : std::size_t{c.sw} * c.bpp;
    Image img{c.sw, c.sh, c.bpp, Bytes(src_row * c.sh)};
    for (std::size_t i = 0; i < img.bytes.size(); ++i) img.bytes[i] = value(i % src_row);
    ResizeSource s = source_of(img, c.format);
    ResizeTarget t = target_of(c.tw, c.th, c.format);
    ASSERT_EQ(plan_resize(s, t), IMGPROC_OK);
    Guarded out(t.OutputBytes);
    t.Output = out.data();
    ASSERT_EQ(resize(s, t), IMGPROC_OK);
    EXPECT_TRUE(out.guard_intact());
    const std::size_t out_row = ycc ? (c.tw + 1) / 2 * 4 : std::size_t{c.tw} * c.bpp;
    EXPECT_EQ(t.OutputBytes, out_row * c.th);
    for (std::uint32_t y = 0; y < c.th; ++y) {
        for (std::size_t i = 0; i < out_row; ++i) {
            ASSERT_EQ(out[y * out_row + i], value(i)) << y << "," << i;
        }
    }
}

// The names say which method a pair of sizes is meant to reach, but nothing asserts it: after a
// change of size a case can run another method and still pass.
INSTANTIATE_TEST_SUITE_P(
    FormatsAndMethods, ConstantImageTest,
    ::testing::Values(ConstantCase{"gray_copy", kFormatGray8, 1, 9, 5, 9, 5},
                      ConstantCase{"gray_planar_bilinear", kFormatGray8b, 1, 9, 5, 14, 11},
                      ConstantCase{"rgb_bilinear", kFormatRgb, 3, 9, 5, 4, 11},
                      ConstantCase{"bgr_box", kFormatBgr, 3, 30, 20, 7, 6},
                      ConstantCase{"rgb_planes_bilinear", kFormatRgbPlanar, 3, 9, 5, 13, 7},
                      ConstantCase{"bgr_planes_box", kFormatBgrPlanar, 3, 30, 20, 7, 6},
                      ConstantCase{"ycc_copy", kFormatYcc422, 2, 9, 5, 9, 5},
                      ConstantCase{"ycc_bilinear_odd", kFormatYcc422, 2, 9, 5, 15, 8},
                      ConstantCase{"ycc_box", kFormatYcc422, 2, 40, 30, 8, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CopyTest, SameSizeCopiesFromStartX) {
    const Image img = make_image(6, 3, 3, 4);
    ResizeSource s = source_of(img, kFormatRgb);
    ResizeTarget t = target_of(6, 3, kFormatRgb);
    ASSERT_EQ(plan_resize(s, t), IMGPROC_OK);
    // The window is set after planning, which would reset it. OutRowLength shrinks with the span
    // so that the 4-pixel rows stand 12 bytes apart; row 1 then holds source bytes 24 to 35,
    // columns 2 to 5.
    t.StartX = 2;
    t.SpanX = 4;
    t.OutRowLength = 4;
    Guarded out(4 * 3 * 3);
    t.Output = out.data();
    ASSERT_EQ(resize(s, t), IMGPROC_OK);
    EXPECT_EQ(t.OutputBytes, 4u * 3 * 3);
    for (std::uint32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(Bytes(out.data() + y * 12, out.data() + y * 12 + 12),
                  Bytes(img.bytes.begin() + (y * 6 + 2) * 3, img.bytes.begin() + (y * 6 + 6) * 3));
    }
    EXPECT_TRUE(out.guard_intact());
}

TEST(YccResizeTest, CopyKeepsPairsAndRepeatsAnOddLastY) {
    // Two rows of two pairs; copy three columns.
    const Bytes src = {1, 10, 2, 20, 3, 30, 4, 40, 5, 50, 6, 60, 7, 70, 8, 80};
    Image img{4, 2, 2, src};
    ResizeSource s = source_of(img, kFormatYcc422);
    ResizeTarget t = target_of(4, 2, kFormatYcc422);
    ASSERT_EQ(plan_resize(s, t), IMGPROC_OK);
    // The third column opens a pair whose second half lies outside the span. The pair is still
    // written whole: its chroma 30 and 40 stay, and Y 3 is repeated in place of 4.
    t.SpanX = 3;
    Guarded out(16);
    t.Output = out.data();
    ASSERT_EQ(resize(s, t), IMGPROC_OK);
    EXPECT_EQ(t.OutputBytes, 16u);  // (3 x 2 + 2) rounded down to 4, two rows
    EXPECT_EQ(out.contents(), (Bytes{1, 10, 2, 20, 3, 30, 3, 40, 5, 50, 6, 60, 7, 70, 7, 80}));
}

TEST(YccResizeTest, BilinearLumaMatchesTheOneSampleScaling) {
    const std::uint32_t sw = 8, sh = 6, tw = 13, th = 9;
    const Image ycc = make_image(sw, sh, 2, 12);
    Image luma{sw, sh, 1, {}};
    for (std::size_t i = 0; i < ycc.bytes.size(); i += 2) luma.bytes.push_back(ycc.bytes[i]);
    ResizeSource s = source_of(ycc, kFormatYcc422);
    ResizeTarget t = target_of(tw, th, kFormatYcc422);
    ASSERT_EQ(plan_resize(s, t), IMGPROC_OK);
    Guarded full(t.OutputBytes);
    t.Output = full.data();
    ASSERT_EQ(resize(s, t), IMGPROC_OK);
    const Bytes expected = scale(luma, kFormatGray8, tw, th, 1);
    for (std::uint32_t y = 0; y < th; ++y) {
        for (std::uint32_t x = 0; x < tw; ++x) {
            // Rows of 13 columns are filled up to 14, so they lie 28 bytes apart, while the
            // one-sample reference is packed at 13.
            ASSERT_EQ(full[std::size_t{y} * (tw + 1) * 2 + 2 * x], expected[y * tw + x]) << x << "," << y;
        }
    }
    EXPECT_TRUE(full.guard_intact());
}

TEST(BlendTest, CoverageDecidesBetweenTargetAndSource) {
    // Four source pixels: coverage 0, 255, 128 and 0.
    const Bytes src = {200, 10, 10, 0, 200, 10, 10, 255, 200, 10, 10, 128, 9, 9, 9, 0};
    Image img{4, 1, 4, src};
    const Bytes picture = {100, 128, 100, 128, 100, 128, 100, 128};
    // Blending reads the target as well as writing it, so the buffer must already hold the picture
    // before the call.
    Bytes target = picture;
    ResizeSource s = source_of(img, kFormatBlend);
    ResizeTarget t = target_of(4, 1, kFormatYcc422);
    ASSERT_EQ(plan_resize(s, t), IMGPROC_OK);
    t.Output = target.data();
    ASSERT_EQ(resize(s, t), IMGPROC_OK);
    EXPECT_EQ(t.OutputBytes, 8u);
    using namespace m3::imageproc::ycc;
    // Pixel 0 keeps the grey 100; pixel 1 is the source; chroma from the first pixel.
    EXPECT_EQ(target[0], 100);
    EXPECT_EQ(target[1], 128);
    EXPECT_EQ(target[2], luma(200, 10, 10));
    EXPECT_EQ(target[3], 128);
    // Pixel 2: (100 x 128 + 200 x 128) >> 8 = 150 and (100 x 128 + 10 x 128) >> 8 = 55.
    EXPECT_EQ(target[4], luma(150, 55, 55));
    EXPECT_EQ(target[5], chroma_blue(150, 55, 55));
    EXPECT_EQ(target[6], 100);
    EXPECT_EQ(target[7], chroma_red(150, 55, 55));
}

struct RefuseCase {
    const char* name;
    std::uint8_t source_format, target_format;
    std::uint32_t start_x, span_x;
    std::uint32_t expected;
};

class ResizeRefuseTest : public ::testing::TestWithParam<RefuseCase> {};

TEST_P(ResizeRefuseTest, GivesTheResultWithoutWriting) {
    const RefuseCase& c = GetParam();
    const Image img = make_image(8, 4, 4, 1);
    ResizeSource s = source_of(img, c.source_format);
    ResizeTarget t = target_of(6, 3, c.target_format);
    (void)plan_resize(s, t);
    // Set after planning, since a first-block plan would overwrite both values.
    t.StartX = c.start_x;
    t.SpanX = c.span_x;
    Guarded out(128, 0x42);
    t.Output = out.data();
    EXPECT_EQ(resize(s, t), c.expected);
    EXPECT_EQ(out.contents(), Bytes(128, 0x42));
}

// An odd start would split a pair that shares its chroma, and a start of 2 with a span of 6
// reaches column 8 of a target 6 wide.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeRefuseTest,
    ::testing::Values(RefuseCase{"format_mismatch", kFormatRgb, kFormatBgr, 0, 6, IMGPROC_BAD_FORMAT},
                      RefuseCase{"unknown_format", 0x33, 0x33, 0, 6, IMGPROC_BAD_FORMAT},
                      RefuseCase{"odd_start_in_ycc", kFormatYcc422, kFormatYcc422, 1, 4, IMGPROC_BAD_FORMAT},
                      RefuseCase{"blend_onto_rgb", kFormatBlend, kFormatRgb, 0, 6, IMGPROC_BAD_FORMAT},
                      RefuseCase{"span_past_the_width", kFormatRgb, kFormatRgb, 2, 6, IMGPROC_BAD_SIZE}),
    [](const auto& info) { return std::string(info.param.name); });

// A band that allows no output row yet still carries its last row over.
TEST(ResizeRefuseTest, ABlockWithoutOutputRowsOnlyCarriesItsLastRow) {
    const Image img = make_image(4, 1, 3, 6);
    Bytes carry(12, 0);
    ResizeSource s = source_of(img, kFormatRgb, carry.data());
    // The single row is now one of ten, so this is not the last block: the plan allows no output
    // row before source row 1 is present, and the result asks for more.
    s.TotalRows = 10;
    ResizeTarget t = target_of(4, 10, kFormatRgb);
    ASSERT_EQ(plan_resize(s, t), IMGPROC_OK);
    ASSERT_EQ(t.BlockRows, 0u);
    t.SpanY = t.BlockRows;
    EXPECT_EQ(resize(s, t), IMGPROC_CONTINUE);
    EXPECT_EQ(t.OutputBytes, 0u);
    EXPECT_EQ(carry, img.bytes);
}

TEST(ResizeRefuseTest, NoColumnsToProduceWritesNothing) {
    for (std::uint32_t th : {3u, 12u}) {  // box and bilinear
        const Image img = make_image(20, 8, 3, 3);
        ResizeSource s = source_of(img, kFormatRgb);
        ResizeTarget t = target_of(4, th, kFormatRgb);
        ASSERT_EQ(plan_resize(s, t), IMGPROC_OK);
        t.SpanX = 0;
        Guarded out(64, 0x42);
        t.Output = out.data();
        EXPECT_EQ(resize(s, t), IMGPROC_OK);
        EXPECT_EQ(t.OutputBytes, 0u);
        EXPECT_EQ(out.contents(), Bytes(64, 0x42));
    }
}

TEST(ResizeRefuseTest, ZeroSizesAreBadSizes) {
    ResizeSource s{};
    s.Format = kFormatRgb;
    s.Width = 4;
    s.TotalRows = 4;
    for (int field = 0; field < 4; ++field) {
        // Fresh copies in each round keep the other three sizes valid, so the refusal comes from
        // the zeroed field alone.
        ResizeTarget t = target_of(4, 4, kFormatRgb);
        ResizeSource z = s;
        if (field == 0) z.Width = 0;
        if (field == 1) z.TotalRows = 0;
        if (field == 2) t.Width = 0;
        if (field == 3) t.Height = 0;
        EXPECT_EQ(plan_resize(z, t), IMGPROC_BAD_SIZE) << field;
    }
}

}  // namespace
