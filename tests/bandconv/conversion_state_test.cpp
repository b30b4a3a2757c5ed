// The conversion state itself, with a codec that keeps rows as they are: the colour cache
// and the counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "band_fixture.h"
#include "bandconv/band_convert.h"
#include "bandconv/ink_tables.h"

namespace bandconv {
namespace {

// Delivers a 20-byte header, then the rows unchanged.
std::int32_t raw_codec(CodecRecord* r) {
    // Copies bytes into the record's buffer, as many at a time as fit. The loop counts on flush
    // making room again: with output_count left at output_size, take would stay 0 and the loop
    // would not end.
    const auto put = [r](const std::uint8_t* bytes, std::size_t n) {
        while (n > 0) {
            const std::size_t take = std::min<std::size_t>(n, r->output_size - r->output_count);
            std::memcpy(r->output_buffer + r->output_count, bytes, take);
            r->output_count += static_cast<std::uint32_t>(take);
            bytes += take;
            n -= take;
            // Only a full buffer is flushed here; a shorter rest stays in the record when the
            // codec returns.
            if (r->output_count == r->output_size) r->flush(r);
        }
    };
    // The first work word remembers that the header is out, so that further calls with the same
    // record add rows only.
    if (r->work[0][0] == 0) {
        const std::uint8_t header[20] = {'R', 'A', 'W'};
        put(header, 20);
        r->work[0][0] = 1;
    }
    // Rows are whole bytes: a width of 65 takes 9 bytes a row.
    put(r->input, static_cast<std::size_t>(r->input_rows) * ((r->input_width + 7u) / 8));
    return kCodecFinished;
}

// Assembles a state by hand, with the real ink curves but raw_codec in place of the compressor, so
// that a test can compare dots byte for byte. The check on start is an EXPECT because the ASSERT
// macros work only in functions that return void.
std::unique_ptr<BandProc> raw_state(std::int32_t width, std::int32_t height) {
    auto state = std::make_unique<BandProc>();
    for (int ink = 0; ink < 4; ++ink) std::copy_n(ink_curves()[static_cast<std::size_t>(ink)], 256, state->curves[static_cast<std::size_t>(ink)].begin());
    state->codec = raw_codec;
    EXPECT_TRUE(state->output.start(width, height, false));
    state->page_width = width;
    state->page_height = height;
    return state;
}

// Joins the rows of the planes in the order C, M, Y, K. Reading starts at block 1 to pass over the
// header in block 0, and a plane without ink adds nothing.
std::vector<std::uint8_t> raw_planes(const BandProc& state) {
    std::vector<std::uint8_t> all, buffer(65536);
    for (std::uint32_t code : {8u, 4u, 2u, 1u})
        for (std::uint32_t k = 1;; ++k) {
            std::uint32_t needed = 0;
            if (state.output.read(code, k, buffer.data(), 65536, &needed) != 1) break;
            all.insert(all.end(), buffer.begin(), buffer.begin() + needed);
        }
    return all;
}

TEST(ColorCache, GivesTheSameDotsAsNoCache) {
    // Colours that share a cache slot (equal byte sums) alternate, so a cache that kept a
    // stale entry would show.
    bandtest::Band band(90, 40);
    for (std::int32_t y = 0; y < 40; ++y)
        for (std::int32_t x = 0; x < 90; ++x) {
            std::uint8_t* p = band.at(x, y);
            // The value stays within 0 to 199 and so fits a byte. It repeats every 40 columns, as
            // 5 * 40 = 200, which gives the cache hits within a 90-pixel row.
            const int v = (x * 5 + y * 3) % 200;
            if ((x + y) % 2) p[0] = static_cast<std::uint8_t>(v), p[1] = 100, p[2] = 50;
            else p[0] = 50, p[1] = 100, p[2] = static_cast<std::uint8_t>(v);
        }
    auto cached = raw_state(90, 40), uncached = raw_state(90, 40);
    // Both states run the scalar kernel, so use_cache is the only difference between them.
    cached->kernel = uncached->kernel = RowKernel::Scalar;
    uncached->use_cache = false;
    ASSERT_TRUE(convert_band(*cached, band.stride, 90, 40, 0, 0, band.bytes.data()));
    ASSERT_TRUE(convert_band(*uncached, band.stride, 90, 40, 0, 0, band.bytes.data()));
    EXPECT_EQ(raw_planes(*cached), raw_planes(*uncached));
    EXPECT_LT(cached->counters.cache_misses, uncached->counters.cache_misses);
    // No pixel here is black or white, since the middle byte is 100, so without the cache each of
    // the 3600 is computed.
    EXPECT_EQ(uncached->counters.cache_misses, 90u * 40u);
}

class Kernels : public testing::TestWithParam<RowKernel> {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no kernel is started on a
        // processor that lacks its instructions.
        if (!kernel_available(GetParam())) GTEST_SKIP() << "this processor cannot run the kernel";
    }
    std::unique_ptr<BandProc> state(std::int32_t width, std::int32_t height) const {
        auto s = raw_state(width, height);
        s->kernel = GetParam();
        return s;
    }
};

TEST_P(Kernels, CountThePixelsOfTheLastBand) {
    bandtest::Band band(10, 6);  // white, with one black row and one blue row
    // 30 bytes are the ten pixels of one row, which has no padding here.
    std::fill_n(band.at(0, 2), 30, 0);
    for (std::int32_t x = 0; x < 10; ++x) band.at(x, 4)[0] = 255, band.at(x, 4)[1] = 0, band.at(x, 4)[2] = 0;
    // The page is 12 rows high to hold two bands of 6. Of the first band's 60 pixels, 40 are
    // white, 10 black and 10 blue.
    auto s = state(10, 12);
    ASSERT_TRUE(convert_band(*s, band.stride, 10, 6, 0, 0, band.bytes.data()));
    EXPECT_EQ(s->counters.pixels, 60u);
    EXPECT_EQ(s->counters.white, 40u);
    EXPECT_EQ(s->counters.black, 10u);
    // The scalar kernel computes the row's one colour once; the vector ones compute every
    // colour pixel.
    EXPECT_EQ(s->counters.cache_misses, GetParam() == RowKernel::Scalar ? 1u : 10u);
    // Rows 2 and 4 are the first and last that are not white.
    EXPECT_EQ(s->bounds.first, 2);
    EXPECT_EQ(s->bounds.last, 4);
    // The next band starts the counts again.
    bandtest::Band white(10, 6);
    ASSERT_TRUE(convert_band(*s, white.stride, 10, 6, 0, 6, white.bytes.data()));
    EXPECT_EQ(s->counters.white, 60u);
    EXPECT_EQ(s->counters.black, 0u);
}

// Both kernels give the rule's dots, also for rows whose ink starts and ends anywhere in
// a 64-pixel group and for bands that end at a page edge.
TEST_P(Kernels, GiveTheRulesDots) {
    // Widths 63, 64 and 65 lie on either side of a full group; the larger ones leave a partial
    // group at the end.
    for (auto [width, height] : {std::pair{1, 1}, std::pair{63, 3}, std::pair{64, 2}, std::pair{65, 4}, std::pair{200, 9},
                                 std::pair{333, 5}}) {
        bandtest::Band band(width, height);
        band.fill_random(static_cast<std::uint32_t>(width));
        for (std::int32_t y = 0; y < height; ++y) {
            // The white margins grow with each row, by 7 pixels on the left and 5 on the right. At
            // width 200, row 3 is white up to pixel 20 and again from 185, while row 0 has no
            // margins.
            for (std::int32_t x = 0; x < std::min(width, 7 * y); ++x) std::fill_n(band.at(x, y), 3, 0xFF);
            for (std::int32_t x = std::max(0, width - 5 * y); x < width; ++x) std::fill_n(band.at(x, y), 3, 0xFF);
        }
        auto s = state(width, height);
        // The origin shifts the matrix: pixel (0, 0) meets the threshold in row 5, column 17, at
        // index 5 * 96 + 17 = 497. The model must get the same origin.
        ASSERT_TRUE(convert_band(*s, band.stride, width, height, 17, 5, band.bytes.data()));
        const bandtest::InkPlanes want = bandtest::reference_dither(band, 17, 5);
        std::vector<std::uint8_t> expected;
        // A plane without a dot is left out, because raw_planes returns nothing for it either.
        for (const bandtest::Plane& p : want.planes)
            if (std::any_of(p.bits.begin(), p.bits.end(), [](std::uint8_t b) { return b != 0; }))
                expected.insert(expected.end(), p.bits.begin(), p.bits.end());
        EXPECT_EQ(raw_planes(*s), expected) << width << "x" << height;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, Kernels, testing::Values(RowKernel::Scalar, RowKernel::Avx2, RowKernel::Avx512),
                         [](const auto& info) {
                             // The text becomes part of the test's name, where gtest accepts no
                             // punctuation or spaces.
                             return std::string(info.param == RowKernel::Scalar ? "Scalar"
                                                : info.param == RowKernel::Avx2 ? "Avx2"
                                                                                : "Avx512");
                         });

}  // namespace
}  // namespace bandconv
