/*
 * Checks the run-length coding of Ycc pairs, in which a record is the four bytes of a pair
 * followed by a repeat count. Encoding takes a whole image in one call, while decoding may get its
 * input in pieces of any length. The decoder's parameter structure therefore lives across calls:
 * it keeps the encoded bytes of an unfinished row in the carry buffer, and the caller moves
 * FirstRow and Output on by the rows each call finished.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "image_param.h"
#include "imageproc/operations.h"

namespace {

using namespace m3;
using m3::imageproc::decode_runs;
using m3::imageproc::encode_runs;
using m3test::Guarded;
using Bytes = std::vector<std::uint8_t>;

Bytes encode(const Bytes& image, std::uint32_t width, std::uint32_t rows) {
    // Without any repeats each 4-byte pair becomes a 5-byte record, so twice the image size is
    // always enough. The unused rest is cut off after encoding.
    Bytes out(image.size() * 2 + 16);
    ImageProcParam p = m3test::whole_image(width, rows, kFormatYcc422, kFormatYcc422, image.data(), out.data(),
                                           static_cast<std::uint32_t>(out.size()));
    EXPECT_EQ(encode_runs(p), IMGPROC_OK);
    out.resize(p.OutputBytes);
    return out;
}

Bytes pairs(std::initializer_list<std::array<std::uint8_t, 4>> list, std::size_t repeat = 1) {
    Bytes out;
    for (std::size_t n = 0; n < repeat; ++n) {
        for (const auto& p : list) out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

TEST(RleEncodeTest, LongRunsSplitAt255) {
    // A width of 1200 gives 600 equal pairs, which split into counts of 255 + 255 + 90.
    const Bytes row = pairs({{{9, 8, 7, 6}}}, 600);
    EXPECT_EQ(encode(row, 1200, 1), (Bytes{9, 8, 7, 6, 255, 9, 8, 7, 6, 255, 9, 8, 7, 6, 90}));
}

TEST(RleEncodeTest, EveryRowStartsANewRunAndAnyByteEndsOne) {
    const Bytes image = pairs({{{1, 2, 3, 4}}, {{1, 2, 3, 4}}, {{1, 2, 3, 5}}}, 2);  // two rows of three pairs
    EXPECT_EQ(encode(image, 6, 2),
              (Bytes{1, 2, 3, 4, 2, 1, 2, 3, 5, 1, 1, 2, 3, 4, 2, 1, 2, 3, 5, 1}));
}

TEST(RleEncodeTest, TooSmallCapacityStopsBeforeTheBufferEnds) {
    const Bytes image = pairs({{{1, 0, 0, 0}}, {{2, 0, 0, 0}}, {{3, 0, 0, 0}}});
    // Three different pairs need 15 bytes. Two records fit into 12, and OutputBytes still reports
    // those 10 bytes after the refusal.
    Guarded out(12);
    ImageProcParam p = m3test::whole_image(6, 1, kFormatYcc422, kFormatYcc422, image.data(), out.data(), 12);
    EXPECT_EQ(encode_runs(p), IMGPROC_BAD_SIZE);
    EXPECT_EQ(p.OutputBytes, 10u);
    EXPECT_TRUE(out.guard_intact());
}

// Decodes `encoded` handed over in pieces of `piece` bytes, as a caller streaming it.
struct Decoded {
    Bytes image;
    std::uint32_t last_result = 0;
};

Decoded decode_in_pieces(const Bytes& encoded, std::uint32_t width, std::uint32_t rows, std::size_t piece) {
    const std::uint32_t row_bytes = (width + (width & 1)) * 2;
    Guarded image(std::size_t{row_bytes} * rows);
    // The longest unfinished row has one 5-byte record for each pair, so this size holds what is
    // carried over for any piece length.
    Guarded carry((width + 1) / 2 * 5);
    RleDecodeParam p{};
    p.CarryBuffer = carry.data();
    p.RowLength = width;
    p.TotalRows = rows;
    Decoded d;
    std::size_t pos = 0;
    do {
        const std::size_t n = std::min(piece, encoded.size() - pos);
        p.Input = encoded.data() + pos;
        p.InputLength = static_cast<std::uint32_t>(n);
        // Output points at the first unfinished row. Small pieces often finish no row, so
        // RowsDecoded is 0 and the next call gets the same address again.
        p.Output = image.data() + std::size_t{p.FirstRow} * row_bytes;
        d.last_result = decode_runs(p);
        EXPECT_EQ(p.BytesDecoded, p.RowsDecoded * row_bytes);
        p.FirstRow += p.RowsDecoded;
        pos += n;
    } while (d.last_result == IMGPROC_CONTINUE && pos < encoded.size());
    EXPECT_TRUE(image.guard_intact());
    EXPECT_TRUE(carry.guard_intact());
    d.image = image.contents();
    return d;
}

class RleRoundTripTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RleRoundTripTest, DecodesWhatWasEncodedWhateverThePieces) {
    Bytes image;
    for (int row = 0; row < 5; ++row) {
        // Each row has 3 + row equal pairs and 7 - row patterned ones, 10 in all for a width of
        // 20, so runs and single pairs mix differently from row to row.
        Bytes r = pairs({{{1, 2, 3, 4}}}, 3 + row);
        const Bytes tail = m3test::pattern(4 * (7 - row), static_cast<std::uint32_t>(row));
        r.insert(r.end(), tail.begin(), tail.end());
        image.insert(image.end(), r.begin(), r.end());
    }
    const Bytes encoded = encode(image, 20, 5);
    const Decoded d = decode_in_pieces(encoded, 20, 5, GetParam());
    EXPECT_EQ(d.last_result, IMGPROC_OK);
    EXPECT_EQ(d.image, image);
}

// Pieces of 5 bytes deliver whole records, smaller ones cut through them, 7 and 13 shift the cut
// from piece to piece, and 1000 exceeds the encoded length, at most 250 bytes, and so decodes in
// one call.
INSTANTIATE_TEST_SUITE_P(PieceSizes, RleRoundTripTest, ::testing::Values(1, 3, 4, 5, 7, 13, 1000));

TEST(RleDecodeTest, CountZeroMeans256) {
    const Bytes encoded = {5, 6, 7, 8, 0};
    const Decoded d = decode_in_pieces(encoded, 512, 1, encoded.size());
    EXPECT_EQ(d.last_result, IMGPROC_OK);
    EXPECT_EQ(d.image, pairs({{{5, 6, 7, 8}}}, 256));
}

TEST(RleDecodeTest, ARecordThatOverfillsItsRowIsBadData) {
    // Exactly one row of output, so a third pair written past its end would damage the guard.
    Guarded image(8);
    Bytes carry(10);
    const Bytes encoded = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2};  // 1 + 2 pairs into a row of 2
    RleDecodeParam p{};
    p.CarryBuffer = carry.data();
    p.Input = encoded.data();
    p.InputLength = static_cast<std::uint32_t>(encoded.size());
    p.Output = image.data();
    p.RowLength = 4;
    p.TotalRows = 1;
    EXPECT_EQ(decode_runs(p), IMGPROC_BAD_DATA);
    EXPECT_TRUE(image.guard_intact());
}

TEST(RleDecodeTest, KeepsTheIncompleteRowForTheNextCall) {
    Guarded image(16);
    Guarded carry(10);
    // Row 0 complete (2 pairs), then one record of row 1 and two bytes of the next.
    const Bytes encoded = {1, 1, 1, 1, 2, 3, 3, 3, 3, 1, 4, 4};
    RleDecodeParam p{};
    p.CarryBuffer = carry.data();
    p.Input = encoded.data();
    p.InputLength = static_cast<std::uint32_t>(encoded.size());
    p.Output = image.data();
    p.RowLength = 4;
    p.TotalRows = 2;
    EXPECT_EQ(decode_runs(p), IMGPROC_CONTINUE);
    EXPECT_EQ(p.RowsDecoded, 1u);
    EXPECT_EQ(p.BytesDecoded, 8u);
    EXPECT_EQ(p.CarryLength, 7u);
    // The carry holds encoded bytes, not decoded pixels: the finished record of row 1 and the
    // start of the next, 5 + 2 = 7 bytes.
    EXPECT_EQ(Bytes(carry.data(), carry.data() + 7), (Bytes{3, 3, 3, 3, 1, 4, 4}));
    EXPECT_TRUE(carry.guard_intact());
}

TEST(RleDecodeTest, RefusesMissingBuffersAndEmptyRows) {
    Bytes out(8);
    RleDecodeParam p{};
    p.Output = out.data();
    p.TotalRows = 1;
    EXPECT_EQ(decode_runs(p), IMGPROC_BAD_SIZE);  // row length 0
    p.RowLength = 2;
    p.CarryLength = 3;  // but no carry buffer
    EXPECT_EQ(decode_runs(p), IMGPROC_BAD_SIZE);
}

}  // namespace
