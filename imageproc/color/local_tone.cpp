#include "imageproc/color/local_tone.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "imageproc/color/tables/color_tables.h"
#include "imageproc/parallel_rows.h"

namespace m3::imageproc::color {
namespace {

constexpr int kMaxLongCount = 104, kMaxShortCount = 70;
constexpr int kMeanScale = 128;  // block means carry 7 fraction bits
constexpr int kWindowReach = 7;  // 15 x 15 blocks
constexpr int kUnity = 4096;     // gains: 12 fraction bits
constexpr int kColumns = tables::kLocalToneColumns;
constexpr int kDarkPixel = 40, kSmoothTolerance = 20;
constexpr std::uint32_t kBandRows = 32;  // fewer rows a band are not worth a thread

int block_size(int length, bool longer) {
    int size = longer ? (length + 49) / 98 : (length + 33) / 66;
    if (size < 8) size = longer ? (length + 35) / 70 : (length + 23) / 46;
    return size;
}

int similarity_weight(int t) {
    if (t <= 12288) return 255 - (t * 159) / 12288;
    if (t <= 24576) return (2359296 - 96 * t) / 12288;
    return 0;
}

// The gain table expanded from 65 rows (every fourth luminance) to 256 by linear steps.
using ExpandedTable = std::vector<std::array<int, kColumns>>;

ExpandedTable expand_table(int set) {
    const std::uint16_t* s = tables::kLocalToneGains[set];
    auto at = [&](int k, int c) { return int{s[k * kColumns + c]}; };
    ExpandedTable e(256);
    for (int k = 0; k < 64; ++k)
        for (int c = 0; c < kColumns; ++c) {
            const int a = at(k, c), b = at(k + 1, c);
            e[static_cast<std::size_t>(4 * k)][static_cast<std::size_t>(c)] = a;
            e[static_cast<std::size_t>(4 * k + 1)][static_cast<std::size_t>(c)] = (3 * a + b) >> 2;
            e[static_cast<std::size_t>(4 * k + 2)][static_cast<std::size_t>(c)] = (a + b) >> 1;
            e[static_cast<std::size_t>(4 * k + 3)][static_cast<std::size_t>(c)] = (a + 3 * b) >> 2;
        }
    return e;
}

// Walks the block pairs along one axis: the phase grows by one a step, and the pair moves
// on (phase back to 0) when it reaches the next block's centre, except at the last pair,
// which extrapolates beyond its centres.
class PairWalk {
public:
    PairWalk(int block, int count, int length) : block_(block), count_(count), phase_(-(block >> 1)) {
        factor_ = 4096 / block;
        const int rest = length % block;
        last_factor_ = rest ? 4096 / rest : factor_;
    }
    // Call before each step.
    void advance_if_due() {
        if (index_ < count_ - 2 && phase_ == block_) ++index_, phase_ = 0;
    }
    [[nodiscard]] int index() const { return index_; }
    // The interpolation weight in 1/256 of the pair's span.
    [[nodiscard]] long long weight() const {
        const long long f = index_ == count_ - 2 ? last_factor_ : factor_;
        return (phase_ * f) >> 4;
    }
    void step() { ++phase_; }

private:
    int block_, count_;
    int phase_;
    int index_ = 0;
    int factor_ = 0, last_factor_ = 0;
};

int interpolate(long long a, long long b, long long weight) { return static_cast<int>(a + (((b - a) * weight) >> 8)); }

}  // namespace

LocalToneBlocks local_tone_blocks(int rw, int rh) noexcept {
    LocalToneBlocks b;
    if (rw <= 0 || rh <= 0) return b;
    const bool width_longer = rw > rh;
    const int bw = block_size(rw, width_longer), bh = block_size(rh, !width_longer);
    if (bw == 0 || bh == 0) return b;
    const int n = (rw + bw - 1) / bw, m = (rh + bh - 1) / bh;
    const int longer = width_longer ? n : m, shorter = width_longer ? m : n;
    if (longer > kMaxLongCount || shorter > kMaxShortCount || n < 2 || m < 2) return b;
    b.block_width = bw, b.block_height = bh, b.columns = n, b.rows = m;
    return b;
}

std::vector<int> smooth_block_means(const std::vector<int>& v, int n, int m) {
    std::vector<int> out(v.size());
    // Every output is read from the input only: block rows in bands across the workers.
    const auto block_rows = static_cast<std::uint32_t>(std::max(m, 0));
    for_each_band(block_rows, band_count(block_rows, 4), [&](std::uint32_t first, std::uint32_t end, int) {
        for (int i = static_cast<int>(first); i < static_cast<int>(end); ++i)
            for (int j = 0; j < n; ++j) {
                const int centre = v[static_cast<std::size_t>(i * n + j)];
                unsigned long long sum = 0, weights = 0;
                for (int di = -kWindowReach; di <= kWindowReach; ++di) {
                    const int ii = i + di;
                    if (ii < 0 || ii >= m) continue;
                    for (int dj = -kWindowReach; dj <= kWindowReach; ++dj) {
                        const int jj = j + dj;
                        if (jj < 0 || jj >= n) continue;
                        const int value = v[static_cast<std::size_t>(ii * n + jj)];
                        const int d = std::max(std::abs(di), std::abs(dj));
                        const int w = std::max(0, similarity_weight(std::abs(value - centre)) * (8 - d) / 8);
                        sum += static_cast<unsigned long long>(w) * static_cast<unsigned>(value);
                        weights += static_cast<unsigned>(w);
                    }
                }
                out[static_cast<std::size_t>(i * n + j)] = static_cast<int>(sum / weights);
            }
    });
    return out;
}

void apply_local_tone(const YccImage& image, const Region& region, int table_set) {
    // The pad pixel of an odd width's last pair is no part of the picture.
    const int rw = std::min(region.width, image.width - region.x0), rh = region.height;
    if (region.empty() || rw <= 0) return;
    const LocalToneBlocks blocks = local_tone_blocks(rw, rh);
    if (blocks.skipped()) return;
    const int bw = blocks.block_width, bh = blocks.block_height, n = blocks.columns, m = blocks.rows;
    auto luma_row = [&](int y) { return image.row(region.y0 + y) + region.x0 * 2; };

    // 2. Block means, block column by block column of each row; bands of block rows
    // across the workers (each block's sum is its own rows', whoever adds them).
    std::vector<long long> sums(static_cast<std::size_t>(n * m)), counts(static_cast<std::size_t>(n * m));
    const auto block_rows = static_cast<std::uint32_t>(m);
    for_each_band(block_rows, band_count(block_rows, 4), [&](std::uint32_t first, std::uint32_t end, int) {
        for (int y = static_cast<int>(first) * bh; y < std::min(rh, static_cast<int>(end) * bh); ++y) {
            const std::uint8_t* p = luma_row(y);
            const int i = y / bh;
            for (int j = 0; j < n; ++j) {
                const int x_end = std::min(rw, (j + 1) * bw);
                unsigned sum = 0;
                for (int x = j * bw; x < x_end; ++x) sum += p[2 * x];
                const auto b = static_cast<std::size_t>(i * n + j);
                sums[b] += sum;
                counts[b] += x_end - j * bw;
            }
        }
    });
    std::vector<int> means(sums.size());
    for (std::size_t b = 0; b < sums.size(); ++b) means[b] = static_cast<int>(sums[b] * kMeanScale / counts[b]);
    // 3. Smoothing; 4. the gain table.
    const std::vector<int> smoothed = smooth_block_means(means, n, m);
    const ExpandedTable table = expand_table(std::clamp(table_set, 0, tables::kLocalToneSets - 1));
    auto block = [&](int i, int j) { return smoothed[static_cast<std::size_t>(i * n + j)]; };

    // The walk across a row is the same for every row: each column's block pair and weight.
    std::vector<int> across_index(static_cast<std::size_t>(rw));
    std::vector<long long> across_weight(static_cast<std::size_t>(rw));
    {
        PairWalk across(bw, n, rw);
        for (int x = 0; x < rw; ++x) {
            across.advance_if_due();
            across_index[static_cast<std::size_t>(x)] = across.index();
            across_weight[static_cast<std::size_t>(x)] = across.weight();
            across.step();
        }
    }
    // 5.-9. A row's corrected luminance; rows do not depend on each other. `down` is the
    // walk at row y.
    auto correct_row = [&](int y, PairWalk& down, std::vector<int>& map, std::uint8_t* corrected) {
        // 5. The row's map value for every block column.
        down.advance_if_due();
        const int i = down.index();
        for (int j = 0; j < n; ++j) map[static_cast<std::size_t>(j)] = interpolate(block(i, j), block(i + 1, j), down.weight());
        down.step();

        const std::uint8_t* p = luma_row(y);
        int limit = kUnity;
        for (int x = 0; x < rw; ++x) {
            // 6. The local luminance.
            const int j = across_index[static_cast<std::size_t>(x)];
            const int v = interpolate(map[static_cast<std::size_t>(j)], map[static_cast<std::size_t>(j + 1)],
                                      across_weight[static_cast<std::size_t>(x)]);
            const int c = std::clamp(v >> 9, 0, 63);
            const int f = v & 511;
            // 7. The gain.
            const int luma = p[2 * x];
            const auto& row = table[static_cast<std::size_t>(luma)];
            const int g = row[static_cast<std::size_t>(c)] + (((row[static_cast<std::size_t>(c + 1)] - row[static_cast<std::size_t>(c)]) * f) >> 9);
            // 8. The limit, once a pair: no channel of the lifted colour may pass white.
            if ((x & 1) == 0) {
                const std::uint8_t* pair = p + 2 * x;
                const int cb = 16 * (pair[1] - 128), cr = 16 * (pair[3] - 128), y16 = 16 * pair[0];
                const int r16 = y16 + ((359 * ((cr * 384) >> 8) + 128) >> 8);
                const int g16 = y16 - ((183 * cr + 88 * cb + 128) >> 8);
                const int b16 = y16 + ((454 * ((cb * 384) >> 8) + 128) >> 8);
                const int mx = std::max({r16, g16, b16});
                limit = std::max(kUnity, kUnity + ((4095 - mx) * 4096) / 4095);
            }
            // 9. The new luminance.
            corrected[x] = static_cast<std::uint8_t>(std::clamp((luma * std::min(g, limit)) >> 12, 0, 255));
        }
    };
    // 10. Writing, row after row: dark pixels lifted a lot are averaged with their
    // neighbours (the one above as already written), so noise in deep shadows is not
    // amplified into speckles. Such pixels are few; they are found 32 at a time. `above`
    // is row y - 1 as written, a sample every `step` bytes; `lifted`, if given, gets a bit
    // for every such pixel.
    using Smoothed = std::vector<std::pair<int, std::uint8_t>>;
    auto write_row = [&](int y, const std::uint8_t* corrected, const std::uint8_t* above, int step,
                         std::uint64_t* lifted, Smoothed& smoothed_pixels) {
        std::uint8_t* p = luma_row(y);
        smoothed_pixels.clear();
        if (y > 0) {
            auto dark_lifted = [&](int x) { return p[2 * x] < kDarkPixel && corrected[x] > 2 * p[2 * x]; };
            for (int x0 = 0; x0 < rw - 1; x0 += 32) {
                const int x1 = std::min(x0 + 32, rw - 1);  // the last pixel is kept as corrected
                bool any = false;
                for (int x = x0; x < x1; ++x) any |= dark_lifted(x);
                if (!any) continue;
                for (int x = x0; x < x1; ++x) {
                    if (!dark_lifted(x)) continue;
                    const int nv = corrected[x];
                    auto near = [&](int other) { return std::abs(other - nv) > kSmoothTolerance ? nv : other; };
                    const int lf = near(x == 0 ? 0 : corrected[x - 1]);
                    const int rt = near(corrected[x + 1]);
                    const int up = near(above[step * x]);
                    smoothed_pixels.emplace_back(x, static_cast<std::uint8_t>((nv + lf + rt + up) >> 2));
                    if (lifted != nullptr) lifted[x / 64] |= std::uint64_t{1} << (x % 64);
                }
            }
        }
        for (int x = 0; x < rw; ++x) p[2 * x] = corrected[x];
        for (const auto& [x, v] : smoothed_pixels) p[2 * x] = v;
    };

    const auto rows = static_cast<std::uint32_t>(rh);
    const int bands = band_count(rows, kBandRows);
    // Across the workers the corrected rows of the whole region are kept, with a bit for
    // every smoothed pixel (each row its own words); without room for them, one row at a
    // time.
    const std::size_t words = (std::size_t(rw) + 63) / 64;
    std::unique_ptr<std::uint8_t[]> page(
        bands > 1 ? new (std::nothrow) std::uint8_t[std::size_t(rw) * std::size_t(rh)] : nullptr);
    std::unique_ptr<std::uint64_t[]> lifted(page ? new (std::nothrow) std::uint64_t[words * std::size_t(rh)]() : nullptr);
    if (lifted == nullptr) {
        std::vector<int> map(static_cast<std::size_t>(n));
        std::vector<std::uint8_t> corrected(static_cast<std::size_t>(rw));
        Smoothed smoothed_pixels;
        PairWalk down(bh, m, rh);
        for (int y = 0; y < rh; ++y) {
            correct_row(y, down, map, corrected.data());
            write_row(y, corrected.data(), y > 0 ? luma_row(y - 1) : nullptr, 2, nullptr, smoothed_pixels);
        }
        return;
    }
    auto corrected_row = [&](std::uint32_t y) { return page.get() + std::size_t(y) * std::size_t(rw); };
    auto walk_to = [&](std::uint32_t y) {
        PairWalk down(bh, m, rh);
        for (std::uint32_t r = 0; r < y; ++r) down.advance_if_due(), down.step();
        return down;
    };
    // The row above each band's first is corrected before any band writes its own rows.
    std::vector<int> map(static_cast<std::size_t>(n));
    for (int k = 1; k < bands; ++k) {
        const std::uint32_t y = band_start(rows, bands, k) - 1;
        PairWalk down = walk_to(y);
        correct_row(int(y), down, map, corrected_row(y));
    }
    // Each band corrects and writes its rows, its first row smoothed against the row
    // above as corrected rather than as written...
    for_each_band(rows, bands, [&](std::uint32_t a, std::uint32_t b, int index) {
        std::vector<int> band_map(static_cast<std::size_t>(n));
        Smoothed band_pixels;
        PairWalk down = walk_to(a);
        for (std::uint32_t y = a; y < b; ++y) {
            const bool last_of_band = y + 1 == b && index + 1 < bands;  // corrected before the bands
            if (!last_of_band) correct_row(int(y), down, band_map, corrected_row(y));
            else down.advance_if_due(), down.step();
            const bool first = y == a;
            const std::uint8_t* above = y == 0 ? nullptr : first ? corrected_row(y - 1) : luma_row(int(y) - 1);
            write_row(int(y), corrected_row(y), above, first ? 1 : 2, lifted.get() + words * y, band_pixels);
        }
    });
    // ...then, band after band, the smoothed pixels below a written value that differs
    // from the corrected one are done again, down each column while their value changes.
    for (int k = 1; k < bands; ++k) {
        const std::uint32_t a = band_start(rows, bands, k), b = band_start(rows, bands, k + 1);
        const std::uint8_t* written = luma_row(int(a) - 1);
        const std::uint8_t* corrected = corrected_row(a - 1);
        for (int x = 0; x < rw - 1; ++x) {
            if (written[2 * x] == corrected[x]) continue;
            int up_value = written[2 * x];
            for (std::uint32_t y = a; y < b; ++y) {
                if (((lifted[words * y + std::size_t(x) / 64] >> (x % 64)) & 1) == 0) break;
                const std::uint8_t* c = corrected_row(y);
                const int nv = c[x];
                auto near = [&](int other) { return std::abs(other - nv) > kSmoothTolerance ? nv : other; };
                const int v = (nv + near(x == 0 ? 0 : c[x - 1]) + near(c[x + 1]) + near(up_value)) >> 2;
                std::uint8_t& out = luma_row(int(y))[2 * x];
                if (out == v) break;
                out = static_cast<std::uint8_t>(v);
                up_value = v;
            }
        }
    }
}

}  // namespace m3::imageproc::color
