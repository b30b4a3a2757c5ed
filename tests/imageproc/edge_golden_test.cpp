// Fingerprints of the edge filter's whole output, recorded from the plain per-sample
// loops: levels from the noise floor to the cap, widths around the vector lengths,
// padded rows, regions, in place, separate buffers and images in blocks, on photo-like
// content and on full-range noise (every difference, both clamps). A change to a kernel
// that alters one output byte, an OutputBytes count or a result code shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "common/image_proc_param.h"
#include "imageproc/edge_level.h"
#include "imageproc/operations.h"
#include "imageproc/parallel_rows.h"

namespace {

using namespace m3;
using Bytes = std::vector<std::uint8_t>;

// 64-bit FNV-1a.
class Fnv1a {
public:
    void add(const std::uint8_t* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) hash_ = (hash_ ^ p[i]) * kPrime;
    }
    void add(std::uint32_t v) {
        const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
        add(b, 4);
    }
    [[nodiscard]] std::uint64_t value() const { return hash_; }

private:
    static constexpr std::uint64_t kPrime = 0x100000001b3ull;
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

enum class Content { Photo, Noise };
enum class Mode { Separate, InPlace, Blocks };

// Integer-only content, so the bytes never depend on the platform.
Bytes content(Content c, std::size_t row_bytes, std::uint32_t rows) {
    Bytes v(row_bytes * rows);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < v.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        if (c == Content::Noise) {
            v[i] = std::uint8_t(seed >> 24);
            continue;
        }
        const std::size_t x = (i % row_bytes) / 2, y = i / row_bytes;
        const std::size_t wave = (x * 5 + y * 3 + ((i & 1) ? 90 : 0)) % 512;
        const int smooth = int(wave < 256 ? wave : 511 - wave);
        // Grain, and now and then a sharp step of the size the filter boosts most.
        const int grain = int(seed >> 29) - 4 + ((seed >> 20) % 23 == 0 ? 40 : 0);
        v[i] = std::uint8_t(std::clamp(smooth + grain, 0, 255));
    }
    return v;
}

struct EdgeCase {
    const char* name;
    int level;
    std::uint32_t width, rows, row_pad;  // row_pad: pixels of RowLength beyond Width
    std::uint32_t rx, ry, rw, rh;        // the region; rw or rh 0: the whole image
    Mode mode;
    std::uint32_t block_rows;  // Mode::Blocks only
    Content content;
    std::uint64_t expected;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

std::uint64_t run(const EdgeCase& c) {
    imageproc::latch_edge_level(c.level);
    const std::uint32_t row_length = c.width + c.row_pad;
    const std::size_t stride = std::size_t{(row_length + 1) / 2 * 2} * 2;
    const std::size_t row_bytes = std::size_t{(c.width + 1) / 2 * 2} * 2;
    const Bytes source = content(c.content, stride, c.rows);
    Bytes line_a(row_bytes, 0x3C), line_b(2 * row_bytes, 0x3C);
    Fnv1a h;
    auto record = [&](ImageProcParam& p, const std::uint8_t* out, std::size_t out_size) {
        h.add(imageproc::enhance_edges(p));
        h.add(p.OutputBytes);
        h.add(out, out_size);
    };
    auto param = [&](const std::uint8_t* src, std::uint8_t* dst, std::size_t capacity, std::uint32_t first,
                     std::uint32_t rows) {
        ImageProcParam p{};
        p.Source = src;
        p.Destination = dst;
        p.Capacity = static_cast<std::uint32_t>(capacity);
        p.RowLength = static_cast<std::int32_t>(row_length);
        p.Width = c.width;
        p.FirstRow = first;
        p.Rows = rows;
        p.TotalRows = c.rows;
        p.SourceFormat = p.DestinationFormat = kFormatYcc422;
        p.RegionX = c.rx, p.RegionY = c.ry, p.RegionWidth = c.rw, p.RegionHeight = c.rh;
        p.LineBufferA = line_a.data();
        p.LineBufferB = line_b.data();
        p.Flags = static_cast<std::uint8_t>((first == 0 ? kFirstBlock : 0) | (first + rows == c.rows ? kLastBlock : 0));
        return p;
    };
    if (c.mode == Mode::Blocks) {
        for (std::uint32_t first = 0; first < c.rows; first += c.block_rows) {
            const std::uint32_t n = std::min(c.block_rows, c.rows - first);
            Bytes block(source.begin() + std::ptrdiff_t(first * stride), source.begin() + std::ptrdiff_t((first + n) * stride));
            block.resize(block.size() + stride, 0x77);  // room for the row a later block hands back
            ImageProcParam p = param(block.data(), block.data(), block.size(), first, n);
            record(p, block.data(), block.size());
        }
        return h.value();
    }
    Bytes out = c.mode == Mode::InPlace ? source : Bytes(source.size(), 0x55);
    ImageProcParam p = param(c.mode == Mode::InPlace ? out.data() : source.data(), out.data(), out.size(), 0, c.rows);
    record(p, out.data(), out.size());
    return h.value();
}

// clang-format off
const EdgeCase kCases[] = {
    {"level1_photo_in_place", 1, 97, 23, 0, 0, 0, 0, 0, Mode::InPlace, 0, Content::Photo, 0x387ac4ddde8aa857ull},
    {"level2_photo_in_place", 2, 301, 40, 0, 0, 0, 0, 0, Mode::InPlace, 0, Content::Photo, 0xe2e239c8b8b686d9ull},
    {"level2_photo_separate", 2, 301, 40, 0, 0, 0, 0, 0, Mode::Separate, 0, Content::Photo, 0xe2e239c8b8b686d9ull},
    {"level2_noise_in_place", 2, 64, 17, 0, 0, 0, 0, 0, Mode::InPlace, 0, Content::Noise, 0x96236ba1b23c77d1ull},
    {"level3_noise_separate_padded", 3, 77, 19, 5, 0, 0, 0, 0, Mode::Separate, 0, Content::Noise, 0xcb98e0db8af501ecull},
    {"level4_photo_blocks", 4, 130, 45, 0, 0, 0, 0, 0, Mode::Blocks, 7, Content::Photo, 0xbd92aa31023be8ffull},
    {"level5_noise_blocks_padded", 5, 49, 30, 3, 0, 0, 0, 0, Mode::Blocks, 4, Content::Noise, 0xbf7eb6cb2c959dd2ull},
    {"level9_noise_in_place", 9, 200, 12, 0, 0, 0, 0, 0, Mode::InPlace, 0, Content::Noise, 0x2137bac55991ebf8ull},
    {"level255_noise_in_place", 255, 35, 9, 0, 0, 0, 0, 0, Mode::InPlace, 0, Content::Noise, 0x26fc2124414ba42cull},
    {"level255_photo_blocks", 255, 83, 21, 0, 0, 0, 0, 0, Mode::Blocks, 5, Content::Photo, 0x7e858e92f50a7c54ull},
    {"level2_region_in_place", 2, 150, 30, 0, 19, 4, 67, 20, Mode::InPlace, 0, Content::Noise, 0x03cbe139d48d92a5ull},
    {"level3_region_separate", 3, 150, 30, 2, 1, 0, 149, 30, Mode::Separate, 0, Content::Photo, 0xc26ab5dc03e22173ull},
    {"level2_region_blocks", 2, 150, 30, 0, 33, 5, 40, 17, Mode::Blocks, 6, Content::Noise, 0x8a7d822928456180ull},
    {"level2_narrow_in_place", 2, 17, 6, 0, 0, 0, 0, 0, Mode::InPlace, 0, Content::Noise, 0x864a718065975441ull},
    {"level2_odd_width_in_place", 2, 33, 8, 0, 0, 0, 0, 0, Mode::InPlace, 0, Content::Noise, 0xaed3a7c60c3c11e5ull},
    {"level2_three_rows_in_place", 2, 40, 3, 0, 0, 0, 0, 0, Mode::InPlace, 0, Content::Photo, 0x392d248dcd061dd8ull},
    {"level2_two_pixels_in_place", 2, 2, 5, 0, 0, 0, 0, 0, Mode::InPlace, 0, Content::Noise, 0x53319f0f93144f5aull},
};
// clang-format on

class EdgeGoldenTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeGoldenTest, OutputMatchesTheRecordedFingerprint) {
    const std::uint64_t got = run(GetParam());
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%016llxull", static_cast<unsigned long long>(got));
    EXPECT_EQ(got, GetParam().expected) << GetParam().name << ": " << hex;
}

INSTANTIATE_TEST_SUITE_P(Cases, EdgeGoldenTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Pages tall enough to be split into row bands: the same bytes whatever the number of
// workers (bands meet at rows that other bands change while they read them).
// clang-format off
const EdgeCase kTallCases[] = {
    {"tall_noise_in_place", 2, 150, 700, 0, 0, 0, 0, 0, Mode::InPlace, 0, Content::Noise, 0},
    {"tall_photo_separate_padded", 3, 99, 640, 3, 0, 0, 0, 0, Mode::Separate, 0, Content::Photo, 0},
    {"tall_region_in_place", 4, 120, 600, 0, 10, 70, 90, 400, Mode::InPlace, 0, Content::Noise, 0},
};
// clang-format on

class EdgeWorkersTest : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { imageproc::set_worker_count(0); }
};

TEST_P(EdgeWorkersTest, GiveTheBytesOfOneWorker) {
    for (const EdgeCase& c : kTallCases) {
        imageproc::set_worker_count(1);
        const std::uint64_t one = run(c);
        imageproc::set_worker_count(GetParam());
        EXPECT_EQ(run(c), one) << c.name << " with " << GetParam() << " workers";
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, EdgeWorkersTest, ::testing::Values(2, 3, 4, 7, 16));

}  // namespace
