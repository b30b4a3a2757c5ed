/*
 * Checks the edge filter at three depths: the gain a level gives, the table that turns one sample
 * difference into a correction, and enhance_edges on small images whose results can be worked out
 * by hand or compared with another way of running it. The level is not a field of the parameters.
 * It is latched beforehand and stays in force for later calls, so each image test latches its own
 * before it sharpens anything. Most image tests go through one helper that runs a whole image, in
 * place or into a second buffer; the region, block and refusal tests fill in the parameters
 * themselves.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "image_param.h"
#include "imageproc/edge_level.h"
#include "imageproc/edge_table.h"
#include "imageproc/operations.h"

namespace {

using namespace m3;
using m3::imageproc::EdgeTable;
using m3::imageproc::enhance_edges;
using m3::imageproc::latch_edge_level;
using m3test::Guarded;
using Bytes = std::vector<std::uint8_t>;

struct GainCase {
    int level, gain;
};

class EdgeGainTest : public ::testing::TestWithParam<GainCase> {};

TEST_P(EdgeGainTest, FollowsTheLevel) { EXPECT_EQ(EdgeTable::gain(GetParam().level), GetParam().gain); }

// A gain of 256 stands for a factor of one, since the table shifts its products right by 8. Level
// 1 gives half of that, and from level 2 on the gain is 256 x (level - 1), so level 9 gives 256 x
// 8 = 2048. Level 0 and a negative level both give 0.
INSTANTIATE_TEST_SUITE_P(Levels, EdgeGainTest,
                         ::testing::Values(GainCase{0, 0}, GainCase{1, 128}, GainCase{2, 256}, GainCase{3, 512},
                                           GainCase{4, 768}, GainCase{5, 1024}, GainCase{6, 1280},
                                           GainCase{9, 2048}, GainCase{-3, 0}));

// One table entry: at this level, a neighbour difference of this size gives this value.
// Differences are listed as positive numbers only; the test derives the negative side.
struct TableCase {
    int level, difference, value;
};

class EdgeTableTest : public ::testing::TestWithParam<TableCase> {};

// The table must be odd: a negative difference gives exactly the negated value. Shifting a
// negative product would break this, because (-5 x 32) >> 8 is -1 while the value for +5 is 0, so
// falling steps would be treated differently from rising ones.
TEST_P(EdgeTableTest, GivesTheDifferenceValue) {
    const EdgeTable t(GetParam().level);
    EXPECT_EQ(t(GetParam().difference), GetParam().value);
    EXPECT_EQ(t(-GetParam().difference), -GetParam().value);
}

// The rows cover each piece of the curve. Below 8 the slope is 32, from 8 to 16 a steeper ramp
// follows, then the value is gain x difference, and beyond 32 it stays at its cap. The ramp meets
// the straight part without a jump: at level 3 and difference 16 it reaches 8 x 32 + 8 x 992 =
// 8192, which is 512 x 16.
INSTANTIATE_TEST_SUITE_P(
    Values, EdgeTableTest,
    ::testing::Values(TableCase{2, 40, 32},   // (256 x 32) >> 8
                      TableCase{2, 5, 0},     // below 8: (5 x 32) >> 8
                      TableCase{4, 7, 0},     // the floor keeps noise still at every level
                      TableCase{1, 10, 2},    // (8 x 32 + 2 x (256 - 32)) >> 8
                      TableCase{3, 15, 28},   // (8 x 32 + 7 x (1024 - 32)) >> 8
                      TableCase{3, 20, 40},   // (512 x 20) >> 8
                      TableCase{4, 255, 96},  // capped at (768 x 32) >> 8
                      TableCase{0, 200, 0}));

// A YCbCr image of `width` x `rows` with every Y `y` and chroma 128.
Bytes flat(std::uint32_t width, std::uint32_t rows, std::uint8_t y) {
    // Rows get no padding sample here, so the width has to be even for the layout to be a valid
    // 4:2:2 image.
    Bytes b(std::size_t{width} * rows * 2);
    for (std::size_t i = 0; i < b.size(); i += 2) {
        b[i] = y;
        b[i + 1] = 128;
    }
    return b;
}

// Sharpens an image handed over as one block and returns the complete output, after checking the
// result code, the byte count and the guard. When not in place, the output buffer does not receive
// the image first, so a caller that compares all bytes also checks that borders and chroma were
// carried over.
Bytes sharpen_whole(const Bytes& image, std::uint32_t width, std::uint32_t rows, bool in_place) {
    // One row of working space. The parameters keep a raw pointer to it, so it has to live until
    // enhance_edges returns.
    Bytes line(std::size_t{width} * 2);
    Guarded out(image.size());
    if (in_place) std::memcpy(out.data(), image.data(), image.size());
    ImageProcParam p = m3test::whole_image(width, rows, kFormatYcc422, kFormatYcc422,
                                           in_place ? out.data() : image.data(), out.data(),
                                           static_cast<std::uint32_t>(image.size()));
    p.LineBufferA = line.data();
    EXPECT_EQ(enhance_edges(p), IMGPROC_OK);
    EXPECT_EQ(p.OutputBytes, image.size());
    EXPECT_TRUE(out.guard_intact());
    return out.contents();
}

// Two ways to get no change: at level 0 the gain is 0 whatever the content, and on a flat image
// every difference is 0 whatever the level.
TEST(EdgeTest, LevelZeroAndFlatImagesStayUnchanged) {
    const Bytes photo = m3test::pattern(10 * 6 * 2, 3);
    latch_edge_level(0);
    EXPECT_EQ(sharpen_whole(photo, 10, 6, false), photo);
    EXPECT_EQ(sharpen_whole(photo, 10, 6, true), photo);
    latch_edge_level(2);
    EXPECT_EQ(sharpen_whole(flat(10, 6, 77), 10, 6, true), flat(10, 6, 77));
}

// The peak differs from its four neighbours by 40, which level 2 turns into 32 each, and the sum
// is divided by 4. Each neighbour sees one difference of -40 and three of 0, hence a change of
// only -8. Diagonal samples stay at 100, as they are not neighbours in this filter. All five
// changed samples lie off the image border, which is never sharpened.
TEST(EdgeTest, ASinglePixelIsRaisedAndItsNeighboursLowered) {
    latch_edge_level(2);
    Bytes image = flat(6, 5, 100);
    auto y_at = [](Bytes& b, int x, int row) -> std::uint8_t& { return b[(row * 6 + x) * 2]; };
    y_at(image, 2, 2) = 140;
    Bytes expected = image;
    y_at(expected, 2, 2) = 172;  // 140 + 4 x 32 / 4
    for (auto [x, row] : {std::pair{2, 1}, {2, 3}, {1, 2}, {3, 2}}) y_at(expected, x, row) = 92;  // 100 - 32 / 4
    EXPECT_EQ(sharpen_whole(image, 6, 5, false), expected);
    EXPECT_EQ(sharpen_whole(image, 6, 5, true), expected);
}

// While an image is sharpened in place, samples already written are still neighbours of samples to
// come. The result can only equal the separate-buffer one if their old values are kept and used.
TEST(EdgeTest, InPlaceEqualsSeparateBuffers) {
    for (int level : {1, 3, 4}) {
        latch_edge_level(level);
        const Bytes photo = m3test::pattern(14 * 9 * 2, static_cast<std::uint32_t>(level));
        EXPECT_EQ(sharpen_whole(photo, 14, 9, true), sharpen_whole(photo, 14, 9, false)) << level;
    }
}

TEST(EdgeTest, BordersAndChromaAreKept) {
    latch_edge_level(4);
    const Bytes photo = m3test::pattern(8 * 5 * 2, 11);
    const Bytes out = sharpen_whole(photo, 8, 5, true);
    for (std::size_t i = 0; i < photo.size(); ++i) {
        const std::size_t row = i / 16, col = i % 16;
        // A row has 8 pixels in 16 bytes, so odd offsets are chroma and column 14 is the last Y.
        // Border samples lack a neighbour on one side and must come out as they went in. Inner Y
        // samples are not judged here.
        const bool kept = (i & 1) || row == 0 || row == 4 || col == 0 || col == 14;
        if (kept) {
            EXPECT_EQ(out[i], photo[i]) << i;
        }
    }
}

// Only the region changes; inside it every sample is the whole-image result, since all
// neighbours are read unsharpened either way.
TEST(EdgeTest, SharpensOnlyInsideTheRegion) {
    latch_edge_level(3);
    const std::uint32_t width = 12, rows = 9;
    const Bytes photo = m3test::pattern(width * rows * 2, 31);
    const Bytes whole = sharpen_whole(photo, width, rows, false);
    for (bool in_place : {false, true}) {
        Bytes line(width * 2);
        // In both modes the output starts as the photo, so bytes that the call leaves alone count
        // as unchanged.
        Bytes out = photo;
        ImageProcParam p = m3test::whole_image(width, rows, kFormatYcc422, kFormatYcc422,
                                               in_place ? out.data() : photo.data(), out.data(),
                                               static_cast<std::uint32_t>(out.size()));
        p.LineBufferA = line.data();
        p.RegionX = 3;
        p.RegionY = 2;
        p.RegionWidth = 5;
        p.RegionHeight = 4;
        ASSERT_EQ(enhance_edges(p), IMGPROC_OK);
        for (std::uint32_t r = 0; r < rows; ++r) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::size_t i = (r * width + x) * 2;
                // The region is half open: columns 3 to 7 and rows 2 to 5. It starts on the second
                // pixel of a chroma pair and has an odd width, so its edges need not fall on pair
                // boundaries.
                const bool inside = x >= 3 && x < 8 && r >= 2 && r < 6;
                ASSERT_EQ(out[i], inside ? whole[i] : photo[i]) << x << "," << r << " in place " << in_place;
                ASSERT_EQ(out[i + 1], photo[i + 1]);
            }
        }
    }
}

// An image given in blocks, each sharpened in its own buffer (in place), comes out as
// the whole-image result: a later block starts with the row that waited for its rows.
TEST(EdgeTest, BlocksHandOverTheirLastRows) {
    const std::uint32_t width = 10, rows = 11, row_bytes = width * 2;
    for (int level : {0, 3}) {
        latch_edge_level(level);
        const Bytes photo = m3test::pattern(std::size_t{row_bytes} * rows, 21);
        const Bytes whole = sharpen_whole(photo, width, rows, false);
        // These two buffers live across the blocks while each block's own buffer is dropped after
        // its turn, so rows still needed later cannot be fetched from the earlier block.
        // LineBufferB holds two rows.
        Bytes line_a(row_bytes), line_b(2 * row_bytes), stitched;
        // A row can be finished only when the row below it is known. At level 3 the four blocks
        // therefore give 3, 1, 4 and 3 rows, 11 in total. The block of a single row checks that a
        // row can arrive and wait while the one before it is completed.
        const std::uint32_t blocks[] = {4, 1, 4, 2};
        std::uint32_t first = 0;
        for (std::uint32_t n : blocks) {
            const bool last = first + n == rows;
            // One row more than the block brings in, because the last block writes its own rows
            // and the waiting one: 2 rows in, 3 rows out.
            Guarded buffer(std::size_t{n + 1} * row_bytes);
            std::memcpy(buffer.data(), photo.data() + std::size_t{first} * row_bytes, std::size_t{n} * row_bytes);
            ImageProcParam p = m3test::whole_image(width, n, kFormatYcc422, kFormatYcc422, buffer.data(),
                                                   buffer.data(), static_cast<std::uint32_t>(buffer.size()));
            // The position within the image decides which rows are borders. Only rows 0 and 10 are
            // kept as they are; the first or last row of an inner block is sharpened like the
            // others.
            p.FirstRow = first;
            p.TotalRows = rows;
            p.Flags = static_cast<std::uint8_t>((first == 0 ? kFirstBlock : 0) | (last ? kLastBlock : 0));
            p.LineBufferA = line_a.data();
            p.LineBufferB = line_b.data();
            ASSERT_EQ(enhance_edges(p), last ? IMGPROC_OK : IMGPROC_CONTINUE);
            EXPECT_TRUE(buffer.guard_intact());
            // OutputBytes, not the number of rows given, tells how much of the buffer is finished.
            stitched.insert(stitched.end(), buffer.data(), buffer.data() + p.OutputBytes);
            first += n;
        }
        EXPECT_EQ(stitched, whole) << level;
    }
}

// The inputs a refusal can depend on. The format is that of the destination; the source stays
// YCbCr in each case.
struct EdgeRefuseCase {
    const char* name;
    std::uint8_t format;
    bool line_a, line_b;
    std::uint8_t flags;
    std::uint32_t capacity;
    std::uint32_t expected;
};

class EdgeRefuseTest : public ::testing::TestWithParam<EdgeRefuseCase> {};

TEST_P(EdgeRefuseTest, GivesTheResultAndStaysInsideTheBuffers) {
    const EdgeRefuseCase& c = GetParam();
    latch_edge_level(2);
    const Bytes photo = m3test::pattern(6 * 4 * 2, 2);
    Guarded out(c.capacity);
    Bytes a(12), b(24);
    ImageProcParam p = m3test::whole_image(6, 4, kFormatYcc422, c.format, photo.data(), out.data(), c.capacity);
    // The block brings 4 of 8 rows, so the image is not complete after it. That is what makes
    // LineBufferB necessary and a last-block flag wrong.
    p.TotalRows = 8;
    p.Flags = c.flags;
    p.LineBufferA = c.line_a ? a.data() : nullptr;
    p.LineBufferB = c.line_b ? b.data() : nullptr;
    EXPECT_EQ(enhance_edges(p), c.expected);
    EXPECT_TRUE(out.guard_intact());
}

// A row takes 6 x 2 = 12 bytes, so the 3 rows written need 36. The last two cases sit on either
// side of that limit, and the accepted one reports that more blocks are to follow.
INSTANTIATE_TEST_SUITE_P(
    Cases, EdgeRefuseTest,
    ::testing::Values(EdgeRefuseCase{"rgb_image", kFormatRgb, true, true, kFirstBlock, 48, IMGPROC_BAD_FORMAT},
                      EdgeRefuseCase{"no_line_a", kFormatYcc422, false, true, kFirstBlock, 48, IMGPROC_BAD_SIZE},
                      EdgeRefuseCase{"blocks_without_line_b", kFormatYcc422, true, false, kFirstBlock, 48,
                                     IMGPROC_BAD_SIZE},
                      EdgeRefuseCase{"last_but_incomplete", kFormatYcc422, true, true, kFirstBlock | kLastBlock, 48,
                                     IMGPROC_BAD_SIZE},
                      // A first block of 4 rows writes 3.
                      EdgeRefuseCase{"capacity_short", kFormatYcc422, true, true, kFirstBlock, 35, IMGPROC_BAD_SIZE},
                      EdgeRefuseCase{"capacity_exact", kFormatYcc422, true, true, kFirstBlock, 36,
                                     IMGPROC_CONTINUE}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
