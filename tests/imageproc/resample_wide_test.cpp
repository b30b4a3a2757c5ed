// The wide horizontal kernel against the 16.16 formula written out per sample, for
// every sample count, the weights at the edges of its 16-bit form and extreme neighbours.
#include <gtest/gtest.h>

#include <vector>

#include "imageproc/resample_wide.h"

namespace {

using namespace m3::imageproc::resize_detail;

std::uint8_t reference(std::uint8_t a, std::uint8_t b, std::uint32_t w) {
    return static_cast<std::uint8_t>((a * (65536 - w) + b * w) >> 16);
}

class ResampleWideTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(ResampleWideTest, MatchesTheWeightedMeanForEverySample) {
    if (!wide_kernels_available()) GTEST_SKIP() << "no wide kernels on this processor";
    const std::uint32_t c = GetParam();
    constexpr std::uint32_t kEdgeWeights[] = {0, 1, 255, 32767, 32768, 32769, 65280, 65535};
    constexpr std::size_t kColumns = 8 * 64;
    std::vector<std::uint8_t> line((kColumns + 8) * c);
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < line.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t kind = (i / c) % 5;  // runs of extremes next to noise
        line[i] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<std::uint8_t>(seed >> 24);
    }
    std::vector<std::int32_t> first(kColumns);
    std::vector<std::uint32_t> weight(kColumns);
    std::vector<std::int16_t> lanes;
    for (std::size_t x = 0; x < kColumns; ++x) {
        seed = seed * 1664525u + 1013904223u;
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

}  // namespace
