// The wide edge kernel against the per-sample rule, row by row, at every level class,
// over every difference a neighbour can have and both clamps of the result.
#include <gtest/gtest.h>

#include <vector>

#include "imageproc/edge_wide.h"

namespace {

using m3::imageproc::EdgeOut;
using m3::imageproc::EdgeTable;
using Bytes = std::vector<std::uint8_t>;

struct Rows {
    Bytes up, mid, down;
};

constexpr std::uint32_t kWidth = 600;  // Y columns

// Centre samples at `centre` (or a ramp when negative) with neighbours sweeping 0..255
// in different phases, so every difference in -255..255 appears on every side.
Rows sweep(int centre) {
    Rows r{Bytes(2 * kWidth), Bytes(2 * kWidth), Bytes(2 * kWidth)};
    std::uint32_t seed = 7;
    for (std::uint32_t x = 0; x < kWidth; ++x) {
        seed = seed * 1664525u + 1013904223u;
        r.up[2 * x] = std::uint8_t(x);
        r.down[2 * x] = std::uint8_t(255 - x);
        r.mid[2 * x] = centre < 0 ? std::uint8_t(seed >> 24) : std::uint8_t(centre);
        r.up[2 * x + 1] = r.mid[2 * x + 1] = r.down[2 * x + 1] = std::uint8_t(seed >> 16);
    }
    // Left and right neighbours: every other centre sample is replaced by a sweep.
    for (std::uint32_t x = 1; x < kWidth; x += 2) r.mid[2 * x] = std::uint8_t(x * 37);
    return r;
}

class EdgeWideTest : public ::testing::TestWithParam<int> {};

TEST_P(EdgeWideTest, EqualsThePerSampleRule) {
    const auto wide = m3::imageproc::edge_row_wide();
    if (wide == nullptr) GTEST_SKIP() << "this processor has no wide build";
    const EdgeTable table(GetParam());
    for (int centre : {0, 1, 128, 254, 255, -1}) {
        const Rows r = sweep(centre);
        // Start and end columns that leave every tail length.
        for (std::uint32_t x_begin : {1u, 2u, 7u}) {
            for (std::uint32_t x_end : {kWidth - 1, kWidth - 2, kWidth - 9, x_begin + 15, x_begin + 16}) {
                for (EdgeOut mode : {EdgeOut::Pairs, EdgeOut::Columns}) {
                    Bytes expected = r.mid, got = r.mid;
                    m3::imageproc::edge_row_plain(table, r.up.data(), r.mid.data(), r.down.data(), expected.data(),
                                                  x_begin, x_end, mode);
                    wide(table, r.up.data(), r.mid.data(), r.down.data(), got.data(), x_begin, x_end, mode);
                    ASSERT_EQ(got, expected) << "centre " << centre << " columns " << x_begin << ".." << x_end
                                             << (mode == EdgeOut::Pairs ? " pairs" : " columns");
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, EdgeWideTest, ::testing::Values(1, 2, 3, 4, 5, 9, 100, 255));

}  // namespace
