// The wide horizontal kernel against the 16.16 formula written out per sample, for
// every sample count, the weights at the edges of its 16-bit form and extreme neighbours.
#include <gtest/gtest.h>

#include <vector>

#include "imageproc/resample_wide.h"
#include "imageproc/resize_geometry.h"

namespace {

using namespace m3::imageproc::resize_detail;

// The sum peaks at 255 * 65536, well inside 32 bits, and the shift truncates instead of rounding:
// a = 0, b = 255, w = 32768 gives 127, not 128.
std::uint8_t reference(std::uint8_t a, std::uint8_t b, std::uint32_t w) {
    return static_cast<std::uint8_t>((a * (65536 - w) + b * w) >> 16);
}

class ResampleWideTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(ResampleWideTest, MatchesTheWeightedMeanForEverySample) {
    if (!wide_kernels_available()) GTEST_SKIP() << "no wide kernels on this processor";
    const std::uint32_t c = GetParam();
    // 32767 to 32769 straddle the sign change of a 16-bit lane, where a signed multiply would go
    // wrong without a correction. The first 64 columns cycle through this list eight times; the
    // others take random weights.
    constexpr std::uint32_t kEdgeWeights[] = {0, 1, 255, 32767, 32768, 32769, 65280, 65535};
    constexpr std::size_t kColumns = 8 * 64;
    // The last column can start at pixel 512 and blend with pixel 513, so the line must run past
    // kColumns; it holds 520 pixels.
    std::vector<std::uint8_t> line((kColumns + 8) * c);
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < line.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Dividing by c gives all samples of a pixel the same kind, so a pixel of zeros sits
        // beside one of 255s in every run of five.
        const std::uint32_t kind = (i / c) % 5;  // runs of extremes next to noise
        line[i] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<std::uint8_t>(seed >> 24);
    }
    std::vector<std::int32_t> first(kColumns);
    std::vector<std::uint32_t> weight(kColumns);
    std::vector<std::int16_t> lanes;
    for (std::size_t x = 0; x < kColumns; ++x) {
        seed = seed * 1664525u + 1013904223u;
        // The random top bit adds 0 or 1 to x: columns 4 and 5 may both start at pixel 5, or at 4
        // and 6. Offsets count samples, hence the factor c.
        first[x] = static_cast<std::int32_t>((x + (seed >> 31)) * c);  // repeated and skipped pixels
        weight[x] = x < std::size(kEdgeWeights) * 8 ? kEdgeWeights[x % std::size(kEdgeWeights)] : seed & 0xFFFF;
        lanes.insert(lanes.end(), kSlots, weight_lane(weight[x]));
    }
    std::vector<std::uint8_t> out(kColumns * c + kWideSlack);
    interpolate_line_wide(c, line.data(), first.data(), lanes.data(), kColumns, out.data());
    for (std::size_t x = 0; x < kColumns; ++x) {
        for (std::uint32_t k = 0; k < c; ++k) {
            const std::uint8_t a = line[first[x] + k], b = line[first[x] + c + k];
            ASSERT_EQ(out[x * c + k], reference(a, b, weight[x])) << "column " << x << " sample " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, ResampleWideTest, ::testing::Values(1u, 2u, 3u, 4u));

// Box means of spans 0..4 and of counts of one (the factor above 2^32) against division.
template <typename Sum>
void check_box_means(std::uint32_t c, std::uint32_t rows, bool with_whole) {
    constexpr std::size_t kColumns = 8 * 32;
    std::uint32_t seed = 3 + rows;
    std::vector<std::int32_t> first(kColumns);
    std::vector<std::uint32_t> span(kColumns), span_slots, low_slots, whole_slots;
    std::int32_t at = 0;
    for (std::size_t x = 0; x < kColumns; ++x) {
        seed = seed * 1664525u + 1013904223u;
        // With one row, spans of 1 and 2 mix counts of one and two, so both values of the whole
        // mask occur within a call. Otherwise spans include 0, an empty column.
        span[x] = with_whole ? (seed >> 28) % 2 + 1 : (seed >> 28) % (kMaxWideSpan + 1);
        first[x] = at;
        at += static_cast<std::int32_t>(span[x] * c);
        const std::uint64_t count = std::uint64_t{rows} * span[x];
        const std::uint64_t factor = count == 0 ? 0 : mean_factor(count);
        span_slots.insert(span_slots.end(), kSlots, span[x]);
        low_slots.insert(low_slots.end(), kSlots, static_cast<std::uint32_t>(factor));
        // The factor is split into its low 32 bits and an all-ones mask for the part above them,
        // which a 32-bit slot cannot hold.
        whole_slots.insert(whole_slots.end(), kSlots, (factor >> 32) != 0 ? 0xFFFFFFFFu : 0u);
    }
    // The zeroed tail leaves room for a box of kMaxWideSpan pixels starting even at the very end
    // of the sums.
    std::vector<Sum> sums(static_cast<std::size_t>(at) + kMaxWideSpan * c + kSlots, 0);
    for (std::int32_t i = 0; i < at; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t top = 255 * rows;  // the largest sum of `rows` samples
        sums[i] = static_cast<Sum>(i % 7 == 0 ? top : (seed >> 8) % (top + 1));
    }
    std::vector<std::uint8_t> out(kColumns * c + kWideSlack);
    box_means_wide(c, sums.data(), first.data(), span_slots.data(), low_slots.data(),
                   with_whole ? whole_slots.data() : nullptr, kMaxWideSpan, kColumns, out.data());
    for (std::size_t x = 0; x < kColumns; ++x) {
        // An empty span has no mean to compare with, so its output bytes are left unchecked.
        if (span[x] == 0) continue;
        for (std::uint32_t k = 0; k < c; ++k) {
            std::uint64_t total = 0;
            for (std::uint32_t j = 0; j < span[x]; ++j) total += sums[first[x] + j * c + k];
            ASSERT_EQ(out[x * c + k], total / (std::uint64_t{rows} * span[x]))
                << "column " << x << " sample " << k << " rows " << rows;
        }
    }
}

TEST_P(ResampleWideTest, BoxMeansEqualTheTruncatedQuotient) {
    if (!wide_kernels_available()) GTEST_SKIP() << "no wide kernels on this processor";
    const std::uint32_t c = GetParam();
    check_box_means<std::uint16_t>(c, 1, true);
    // 255 * 257 = 65535 is the largest sum 16 bits can hold, so 257 rows is the limit here and 258
    // rows must use 32-bit sums. At two rows or more no count is one, so the whole mask is passed
    // as null.
    for (std::uint32_t rows : {2u, 3u, 7u, 257u}) check_box_means<std::uint16_t>(c, rows, false);
    for (std::uint32_t rows : {258u, 1000u}) check_box_means<std::uint32_t>(c, rows, false);
}

}  // namespace
