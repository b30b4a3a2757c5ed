// The per-plane output: header slot, 64 KB chains, the codec's status codes and
// OutputDecodeData, driven by a scripted codec that delivers known bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bandconv/encoded_output.h"

namespace bandconv {
namespace {

// The scripted codec: on each call delivers `total` pattern bytes through the record's
// output buffer in pieces of `piece` bytes, flushing whenever the buffer is full, and
// then answers with the statuses in `statuses` one by one (192 when they run out).
struct Script {
    // The tests fill this struct by position, so the order of the fields matters. It is a global
    // because the codec is a plain function that gets nothing but the record; each test sets it
    // anew, with calls back at 0, before it encodes.
    std::size_t total = 0;
    std::size_t piece = 2048;
    std::vector<std::int32_t> statuses;
    std::size_t calls = 0;
} script;

// The second term keeps distant stretches from looking alike. i * 7 alone repeats every 256 bytes,
// but pattern(0) is 0 and pattern(65536) is 5, so a block that is swapped or repeated shows.
std::uint8_t pattern(std::size_t i) { return static_cast<std::uint8_t>(i * 7 + i / 251); }

// The bytes go out on the first call only; later calls just answer with the next status.
std::int32_t scripted_codec(CodecRecord* r) {
    const std::size_t call = script.calls++;
    if (call == 0) {
        for (std::size_t sent = 0; sent < script.total;) {
            // A piece is cut to what is left to send and to the room in the buffer.
            const std::size_t n = std::min({script.piece, script.total - sent, std::size_t{r->output_size - r->output_count}});
            for (std::size_t i = 0; i < n; ++i) r->output_buffer[r->output_count + i] = pattern(sent + i);
            r->output_count += static_cast<std::uint32_t>(n);
            sent += n;
            // Pieces smaller than the buffer are flushed one by one, which makes flushes of odd
            // lengths. With larger pieces a last part that does not fill the buffer stays there
            // for the page to collect.
            if (r->output_count == r->output_size || script.piece < r->output_size) r->flush(r);
        }
    }
    return call < script.statuses.size() ? script.statuses[call] : kCodecFinished;
}

// Reads from block 0 until the first refusal, and notes each block's length if sizes is given.
// needed starts at 123 to prove that the refusal writes a 0.
std::vector<std::uint8_t> stream_of(const EncodedPage& page, std::uint32_t code, std::vector<std::size_t>* sizes = nullptr) {
    std::vector<std::uint8_t> out, buffer(65536);
    for (std::uint32_t k = 0;; ++k) {
        std::uint32_t needed = 123;
        if (page.read(code, k, buffer.data(), 65536, &needed) != 1) {
            EXPECT_EQ(needed, 0u);
            break;
        }
        if (sizes) sizes->push_back(needed);
        out.insert(out.end(), buffer.begin(), buffer.begin() + needed);
    }
    return out;
}

struct ChainCase {
    std::size_t total;
    std::size_t piece;
    std::vector<std::size_t> sizes;  // header, then blocks
};

class Chains : public testing::TestWithParam<ChainCase> {};

TEST_P(Chains, HoldTheCodecOutputExactlyAcrossBlockBorders) {
    const ChainCase& c = GetParam();
    script = Script{c.total, c.piece, {}, 0};
    EncodedPage page;
    ASSERT_TRUE(page.start(64, 16, false));
    // 64 pixels make 8 bytes a row, for 16 rows. Their content does not matter, as the scripted
    // codec never looks at it.
    const std::uint8_t rows[8 * 16] = {};
    ASSERT_EQ(page.encode(scripted_codec, 3, rows, 16), kCodecFinished);
    page.mark_started(3);
    std::vector<std::size_t> sizes;
    // Ink 3 is read under code 1; inks 0, 1 and 2 answer to 8, 4 and 2.
    const std::vector<std::uint8_t> stream = stream_of(page, 1, &sizes);
    EXPECT_EQ(sizes, c.sizes);
    // With fewer than 20 bytes the header is never complete and nothing can be read, so the case
    // of 10 bytes expects an empty stream.
    std::vector<std::uint8_t> want(c.total >= 20 ? c.total : 0);
    for (std::size_t i = 0; i < want.size(); ++i) want[i] = pattern(i);
    EXPECT_EQ(stream, want);
}

// The small pieces make borders fall inside a flush: with 21 bytes in threes, the seventh piece
// gives two bytes to the header and one to block 1. For 70000 bytes after the header, 65536 fill
// the first block and 4464 remain.
INSTANTIATE_TEST_SUITE_P(Sizes, Chains,
                         testing::Values(ChainCase{0, 2048, {}}, ChainCase{10, 2048, {}}, ChainCase{20, 2048, {20}},
                                         ChainCase{20, 7, {20}}, ChainCase{21, 3, {20, 1}},
                                         ChainCase{20 + 65536, 2048, {20, 65536}},
                                         ChainCase{20 + 65537, 2048, {20, 65536, 1}},
                                         ChainCase{20 + 70000, 2048, {20, 65536, 4464}},
                                         ChainCase{20 + 70000, 5, {20, 65536, 4464}},
                                         ChainCase{20 + 2 * 65536, 2048, {20, 65536, 65536}}));

TEST(EncodedOutput, AFirstFlushShorterThanTheHeaderKeepsCollectingIt) {
    // One flush of 12 bytes leaves the header 8 short of its 20.
    script = Script{12, 12, {}, 0};
    EncodedPage page;
    ASSERT_TRUE(page.start(64, 16, false));
    const std::uint8_t rows[8] = {};
    page.encode(scripted_codec, 0, rows, 1);
    page.mark_started(0);
    EXPECT_FALSE(page.header_captured(0));
    std::uint8_t buffer[32];
    std::uint32_t needed = 9;
    EXPECT_EQ(page.read(8, 0, buffer, 32, &needed), 0);
    EXPECT_EQ(needed, 0u);
}

TEST(EncodedOutput, OutputDecodeDataAnswersEveryBlockAndLength) {
    script = Script{20 + 70000, 2048, {}, 0};
    EncodedPage page;
    ASSERT_TRUE(page.start(64, 16, false));
    const std::uint8_t rows[8] = {};
    page.encode(scripted_codec, 1, rows, 1);
    page.mark_started(1);
    std::vector<std::uint8_t> buffer(70000);
    struct Ask {
        std::uint32_t block, length;
        int result;
        std::uint32_t needed;
    };
    // Each block is asked for with one byte too few and then with exactly enough. Too short a
    // buffer is refused but the size needed is still reported, whereas a block past the end
    // reports 0.
    for (const Ask& a : {Ask{0, 19, 0, 20}, Ask{0, 20, 1, 20}, Ask{1, 65535, 0, 65536}, Ask{1, 65536, 1, 65536},
                         Ask{2, 4463, 0, 4464}, Ask{2, 4464, 1, 4464}, Ask{3, 70000, 0, 0}, Ask{0xFFFFFFFF, 70000, 0, 0}}) {
        std::uint32_t needed = 77;
        EXPECT_EQ(page.read(4, a.block, buffer.data(), a.length, &needed), a.result) << a.block << "/" << a.length;
        EXPECT_EQ(needed, a.needed) << a.block << "/" << a.length;
    }
    std::uint32_t needed = 77;
    // A code must be exactly one of 8, 4, 2 and 1; 3 and 5, which combine two of them, are
    // refused.
    for (std::uint32_t code : {0u, 3u, 5u, 16u, 0x80u}) {
        EXPECT_EQ(page.read(code, 0, buffer.data(), 100, &needed), 0) << code;
        EXPECT_EQ(needed, 0u);
    }
    EXPECT_EQ(page.read(4, 0, nullptr, 100, &needed), 0);
    EXPECT_EQ(page.read(4, 0, buffer.data(), 100, nullptr), 0);
    // A plane that never received ink answers nothing, header included.
    for (std::uint32_t k : {0u, 1u, 2u}) EXPECT_EQ(page.read(8, k, buffer.data(), 70000, &needed), 0);
    page.release();
    EXPECT_EQ(page.read(4, 1, buffer.data(), 70000, &needed), 0) << "the page was released";
}

// The codec's answers in order, what encode must return and how often it must have called.
struct StatusCase {
    std::vector<std::int32_t> statuses;
    std::int32_t result;
    std::size_t calls;
};

class CodecStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(CodecStatus, DecidesWhetherToCallAgain) {
    const StatusCase& c = GetParam();
    // The 100 bytes are more than a header but need not fill the buffer, so it takes the flush at
    // the end of encode to make the header readable.
    script = Script{100, 2048, c.statuses, 0};
    EncodedPage page;
    ASSERT_TRUE(page.start(64, 16, false));
    const std::uint8_t rows[8] = {};
    EXPECT_EQ(page.encode(scripted_codec, 2, rows, 1), c.result);
    EXPECT_EQ(script.calls, c.calls);
    page.mark_started(2);
    // Finished output is flushed; after a failure what was flushed stays.
    std::uint8_t header[20];
    std::uint32_t needed = 0;
    EXPECT_EQ(page.read(2, 0, header, 20, &needed), c.result == kCodecFinished ? 1 : 0);
}

// Only 132 leads to another call. In the last case it is followed by 7, which ends the loop at two
// calls and is returned as it is.
INSTANTIATE_TEST_SUITE_P(Statuses, CodecStatus,
                         testing::Values(StatusCase{{192}, 192, 1}, StatusCase{{132, 132, 192}, 192, 3},
                                         StatusCase{{193}, 193, 1}, StatusCase{{130}, 130, 1},
                                         StatusCase{{132, 7}, 7, 2}));

TEST(EncodedOutput, RefusesPagesTheCodecCannotTake) {
    EncodedPage page;
    // Each side must lie between 1 and 65535; the pairs go just past a limit on one side at a
    // time, or below zero.
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-5, 10}, std::pair{65536, 10}, std::pair{10, 65536}})
        EXPECT_FALSE(page.start(w, h, false)) << w << "x" << h;
    EXPECT_TRUE(page.start(65535, 1, true));
    EXPECT_EQ(page.image_width(), 1u) << "landscape swaps the codec's width and height";
}

}  // namespace
}  // namespace bandconv
