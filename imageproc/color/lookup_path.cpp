#include "imageproc/color/lookup_path.h"

#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "imageproc/color/pair_correction.h"
#include "imageproc/parallel_rows.h"

namespace m3::imageproc::color {
namespace {

// Built twice, for the baseline processor and for one with AVX2 (32-bit vector multiplies
// for the grid's lerps); the loader picks the version the processor runs.
__attribute__((target_clones("avx2", "default")))
void plain_lookup_path(const YccImage& image, const Region& region, const LookupGrid& grid,
                       const std::optional<TextureOverlay>& texture, long long first_row) {
    if (!texture) {
        for (int y = region.y0; y < region.y0 + region.height; ++y) {
            std::uint8_t* pair = image.row(y) + region.x0 * 2;
            for (int x = 0; x < region.width; x += 2, pair += 4) correct_pair(pair, grid);
        }
        return;
    }
    std::vector<int> columns(static_cast<std::size_t>(region.width));
    for (int x = 0; x < region.width; ++x) columns[static_cast<std::size_t>(x)] = texture->tile_coordinate(region.x0 + x);
    for (int y = region.y0; y < region.y0 + region.height; ++y) {
        const int v = texture->tile_coordinate(first_row + y);
        std::uint8_t* pair = image.row(y) + region.x0 * 2;
        for (int x = 0; x < region.width; x += 2, pair += 4) {
            const int t0 = texture->offset(columns[static_cast<std::size_t>(x)], v);
            const int t1 = texture->offset(columns[static_cast<std::size_t>(x + 1)], v);
            correct_pair(pair, grid, t0, t1);
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__)

// The trilinear look-up as one weighted sum of the eight corners (weights up to 4096,
// the same exact sum the lerps form): each corner pair along B is one 16-bit
// multiply-add, the four pairs two 256-bit ones.
__attribute__((target("avx2"))) inline __m128i wide_lookup(const LookupGrid::BPair* pairs, int r, int g, int b) {
    const LookupGrid::Axis ar = LookupGrid::axis(r), ag = LookupGrid::axis(g), ab = LookupGrid::axis(b);
    constexpr std::size_t kG = kGridLevels, kR = kGridLevels * kGridLevels;
    const LookupGrid::BPair* n = pairs + ((ar.i * kGridLevels + ag.i) * kGridLevels + ab.i);
    auto load = [](const LookupGrid::BPair* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); };
    // (1 - fb, fb) as a 16-bit pair; times a G-R weight (at most 256) it stays in its halves.
    const int along_b = (kGridFractionOne - ab.f) | (ab.f << 16);
    const int r0 = kGridFractionOne - ar.f, g0 = kGridFractionOne - ag.f;
    const __m256i near_r = _mm256_inserti128_si256(_mm256_castsi128_si256(load(n)), load(n + kG), 1);
    const __m256i far_r = _mm256_inserti128_si256(_mm256_castsi128_si256(load(n + kR)), load(n + kR + kG), 1);
    const __m256i w_near = _mm256_set_m128i(_mm_set1_epi32(ag.f * r0 * along_b), _mm_set1_epi32(g0 * r0 * along_b));
    const __m256i w_far = _mm256_set_m128i(_mm_set1_epi32(ag.f * ar.f * along_b), _mm_set1_epi32(g0 * ar.f * along_b));
    const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(near_r, w_near), _mm256_madd_epi16(far_r, w_far));
    return _mm_srai_epi32(_mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1)),
                          kGridWeightShift);  // r, g, b, 0
}

// Y0, Cb, Y1, Cr of the two looked-up pixels (r, g, b, 0 each, within 16 bits as the
// grid's nodes are), as store_pair writes them: 16-bit multiply-adds of the forward
// factors, arithmetic shifts, the chroma offset, and the clamp of the packs.
__attribute__((target("avx2"))) inline void wide_store_pair(std::uint8_t* out, __m128i p0, __m128i p1) {
    const __m128i first = _mm_packs_epi32(p0, p0);   // r0 g0 b0 0 r0 g0 b0 0
    const __m128i mixed = _mm_packs_epi32(p1, p0);   // r1 g1 b1 0 r0 g0 b0 0
    const __m128i y_cb = _mm_madd_epi16(first, _mm_setr_epi16(306, 601, 117, 0, -173, -339, 512, 0));
    const __m128i y_cr = _mm_madd_epi16(mixed, _mm_setr_epi16(306, 601, 117, 0, 512, -429, -83, 0));
    __m128i v = _mm_srai_epi32(_mm_hadd_epi32(y_cb, y_cr), ycc::kForwardShift);  // Y0 Cb Y1 Cr
    v = _mm_add_epi32(v, _mm_setr_epi32(0, ycc::kChromaOffset, 0, ycc::kChromaOffset));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v, v), _mm_setzero_si128());
    const int word = _mm_cvtsi128_si32(bytes);
    std::memcpy(out, &word, 4);
}

__attribute__((target("avx2"))) inline void wide_pair(std::uint8_t* pair, const LookupGrid::BPair* pairs,
                                                      int texture0, int texture1) {
    const auto d = ycc::chroma_delta(pair[1], pair[3]);
    const int y0 = pair[0] + texture0, y1 = pair[2] + texture1;
    wide_store_pair(pair, wide_lookup(pairs, y0 + d.r, y0 + d.g, y0 + d.b), wide_lookup(pairs, y1 + d.r, y1 + d.g, y1 + d.b));
}

__attribute__((target("avx2"))) void wide_lookup_path(const YccImage& image, const Region& region,
                                                      const LookupGrid& grid,
                                                      const std::optional<TextureOverlay>& texture,
                                                      long long first_row) {
    const LookupGrid::BPair* pairs = grid.b_pairs();
    if (!texture) {
        for (int y = region.y0; y < region.y0 + region.height; ++y) {
            std::uint8_t* pair = image.row(y) + region.x0 * 2;
            for (int x = 0; x < region.width; x += 2, pair += 4) wide_pair(pair, pairs, 0, 0);
        }
        return;
    }
    std::vector<int> columns(static_cast<std::size_t>(region.width));
    for (int x = 0; x < region.width; ++x) columns[static_cast<std::size_t>(x)] = texture->tile_coordinate(region.x0 + x);
    for (int y = region.y0; y < region.y0 + region.height; ++y) {
        const int v = texture->tile_coordinate(first_row + y);
        std::uint8_t* pair = image.row(y) + region.x0 * 2;
        for (int x = 0; x < region.width; x += 2, pair += 4) {
            wide_pair(pair, pairs, texture->offset(columns[static_cast<std::size_t>(x)], v),
                      texture->offset(columns[static_cast<std::size_t>(x + 1)], v));
        }
    }
}

bool has_wide() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

#else

bool has_wide() { return false; }
void wide_lookup_path(const YccImage&, const Region&, const LookupGrid&, const std::optional<TextureOverlay>&,
                      long long) {}

#endif

const bool g_wide = has_wide();

constexpr std::uint32_t kBandRows = 32;  // fewer rows a band are not worth a thread

}  // namespace

// Rows do not depend on each other: bands of the region's rows run across the workers.
void apply_lookup_path(const YccImage& image, const Region& region, const LookupGrid& grid,
                       const std::optional<TextureOverlay>& texture, long long first_row) {
    if (region.empty()) return;
    const auto rows = static_cast<std::uint32_t>(region.height);
    const bool wide = g_wide && grid.pairs_fit();
    for_each_band(rows, band_count(rows, kBandRows), [&](std::uint32_t a, std::uint32_t b, int) {
        Region band = region;
        band.y0 = region.y0 + static_cast<int>(a);
        band.height = static_cast<int>(b - a);
        if (wide) {
            wide_lookup_path(image, band, grid, texture, first_row);
        } else {
            plain_lookup_path(image, band, grid, texture, first_row);
        }
    });
}

}  // namespace m3::imageproc::color
