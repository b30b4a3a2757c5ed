// The difference table is odd and constant beyond +-32, so a sample's push from one
// neighbour is sign(d) x T[min(|d|, 32)]: a 33-entry look-up of 16-bit values, done
// with byte shuffles (low and high bytes of entries 0..15 and 16..31, entry 32 by
// compare). All sums fit 16 bits: |T| <= 8128, four of them <= 32512.
#include "imageproc/edge_wide.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace m3::imageproc {
namespace {

using u8 = std::uint8_t;

// The offset i counts bytes within the pairs, so the left and right Y neighbours lie 2 bytes away,
// past a chroma byte. Each difference is y minus neighbour, so a sample brighter than its
// surroundings is pushed up, a darker one down. With gain 256, y = 100 and four neighbours at 80
// give 4 x 20 = 80, and 80 >> 2 makes the result 120.
inline u8 sharpen(const EdgeTable& t, const u8* up, const u8* mid, const u8* down, std::size_t i) {
    const int y = mid[i];
    const int push = t(y - up[i]) + t(y - mid[i - 2]) + t(y - mid[i + 2]) + t(y - down[i]);
    // The shift rounds down (-3 >> 2 is -1, while -3 / 4 is 0). wide_row's srai rounds the same
    // way, so a division here would make the two kernels differ.
    return static_cast<u8>(std::clamp(y + (push >> 2), 0, 255));
}

// Serves both as the whole plain kernel and as the tail of wide_row, which passes the column it
// stopped at as x.
void plain_columns(const EdgeTable& t, const u8* up, const u8* mid, const u8* down, u8* out, std::uint32_t x,
                   std::uint32_t x_end, EdgeOut mode) {
    if (mode == EdgeOut::Pairs) {
        for (; x < x_end; ++x) out[2 * std::size_t{x}] = sharpen(t, up, mid, down, 2 * std::size_t{x});
    } else {
        for (; x < x_end; ++x) out[x] = sharpen(t, up, mid, down, 2 * std::size_t{x});
    }
}

#if defined(__x86_64__) && defined(__GNUC__)

struct ShuffleTables {
    __m256i lo0, hi0, lo1, hi1, cap;
};

__attribute__((target("avx2"))) inline __m256i load(const u8* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline __m256i push_from(const ShuffleTables& s, __m256i d) {
    const __m256i a = _mm256_min_epi16(_mm256_abs_epi16(d), _mm256_set1_epi16(32));
    // The shuffle uses the low four bits of each index byte, so |d| = 20 (0x14) picks entry 4 of
    // both tables: T[4] in v0 and T[20] in v1. The compare with 15 then keeps T[20]. At 32 the
    // index wraps to entry 0, which the cap replaces.
    const __m256i idx = _mm256_or_si256(a, _mm256_slli_epi16(a, 8));  // |d| in both bytes of its lane
    const __m256i low_bytes = _mm256_set1_epi16(0x00FF);
    const __m256i v0 = _mm256_blendv_epi8(_mm256_shuffle_epi8(s.hi0, idx), _mm256_shuffle_epi8(s.lo0, idx), low_bytes);
    const __m256i v1 = _mm256_blendv_epi8(_mm256_shuffle_epi8(s.hi1, idx), _mm256_shuffle_epi8(s.lo1, idx), low_bytes);
    __m256i v = _mm256_blendv_epi8(v0, v1, _mm256_cmpgt_epi16(a, _mm256_set1_epi16(15)));
    v = _mm256_blendv_epi8(v, s.cap, _mm256_cmpgt_epi16(a, _mm256_set1_epi16(31)));
    // Negates v where d is negative and clears it where d is 0, so the tables need only the
    // non-negative half.
    return _mm256_sign_epi16(v, d);
}

__attribute__((target("avx2"))) void wide_row(const EdgeTable& t, const u8* up, const u8* mid, const u8* down,
                                              u8* out, std::uint32_t x, std::uint32_t x_end, EdgeOut mode) {
    alignas(32) u8 bytes[4][32];
    for (int i = 0; i < 16; ++i) {
        const auto low = static_cast<std::uint16_t>(t(i)), high = static_cast<std::uint16_t>(t(16 + i));
        // Each 16-byte table is stored twice because the 256-bit shuffle looks up only within its
        // own 128-bit half.
        bytes[0][i] = bytes[0][16 + i] = static_cast<u8>(low);
        bytes[1][i] = bytes[1][16 + i] = static_cast<u8>(low >> 8);
        bytes[2][i] = bytes[2][16 + i] = static_cast<u8>(high);
        bytes[3][i] = bytes[3][16 + i] = static_cast<u8>(high >> 8);
    }
    const ShuffleTables s{_mm256_load_si256(reinterpret_cast<const __m256i*>(bytes[0])),
                          _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes[1])),
                          _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes[2])),
                          _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes[3])),
                          _mm256_set1_epi16(static_cast<short>(t(32)))};
    const __m256i low_bytes = _mm256_set1_epi16(0x00FF);
    // 16 samples a step; the right neighbour of the last is still inside the row.
    for (; x + 16 <= x_end; x += 16) {
        const std::size_t i = 2 * std::size_t{x};
        const __m256i m = load(mid + i);
        const __m256i y = _mm256_and_si256(m, low_bytes);
        __m256i push = push_from(s, _mm256_sub_epi16(y, _mm256_and_si256(load(up + i), low_bytes)));
        push = _mm256_add_epi16(push, push_from(s, _mm256_sub_epi16(y, _mm256_and_si256(load(mid + i - 2), low_bytes))));
        push = _mm256_add_epi16(push, push_from(s, _mm256_sub_epi16(y, _mm256_and_si256(load(mid + i + 2), low_bytes))));
        push = _mm256_add_epi16(push, push_from(s, _mm256_sub_epi16(y, _mm256_and_si256(load(down + i), low_bytes))));
        __m256i v = _mm256_add_epi16(y, _mm256_srai_epi16(push, 2));
        v = _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), low_bytes);
        if (mode == EdgeOut::Pairs) {
            // Writes all 32 bytes, so the chroma is merged back in from mid.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(v, _mm256_andnot_si256(low_bytes, m)));
        } else {
            // The pack works within each 128-bit half, leaving the 16 results in quarters 0 and 2;
            // the permute brings those together in the low half.
            const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), 0x08);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm256_castsi256_si128(packed));
        }
    }
    // Finishes the last 0 to 15 columns. For columns [1, 40), two steps cover 1 to 32 and this
    // call does 33 to 39.
    plain_columns(t, up, mid, down, out, x, x_end, mode);
}

__attribute__((target("avx2"))) void wide_store(const u8* results, u8* row, std::uint32_t x, std::uint32_t x_end) {
    const __m256i low_bytes = _mm256_set1_epi16(0x00FF);
    for (; x + 16 <= x_end; x += 16) {
        // Widening leaves the high byte of each lane zero, so the OR below cannot alter the
        // chroma.
        const __m256i y = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(results + x)));
        u8* p = row + 2 * std::size_t{x};
        const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_or_si256(y, _mm256_andnot_si256(low_bytes, pairs)));
    }
    edge_store_plain(results, row, x, x_end);
}

bool has_avx2() {
    __builtin_cpu_init();  // runs among the constructors, perhaps before the library's own
    return __builtin_cpu_supports("avx2");
}

EdgeRowKernel pick() { return has_avx2() ? wide_row : edge_row_plain; }
EdgeStoreKernel pick_store() { return has_avx2() ? wide_store : edge_store_plain; }

#else

EdgeRowKernel pick() { return edge_row_plain; }
EdgeStoreKernel pick_store() { return edge_store_plain; }

#endif

// Both pointers are set once during static initialisation and stay constant, so worker threads can
// read them without locking.
const EdgeRowKernel g_kernel = pick();
const EdgeStoreKernel g_store = pick_store();

}  // namespace

void edge_row_plain(const EdgeTable& t, const u8* up, const u8* mid, const u8* down, u8* out, std::uint32_t x_begin,
                    std::uint32_t x_end, EdgeOut mode) {
    plain_columns(t, up, mid, down, out, x_begin, x_end, mode);
}

// Compares the chosen pointer instead of testing the processor again, so a build without the wide
// code also answers nullptr.
EdgeRowKernel edge_row_wide() { return g_kernel == edge_row_plain ? nullptr : g_kernel; }

EdgeRowKernel edge_row_kernel() { return g_kernel; }

void edge_store_plain(const u8* results, u8* row, std::uint32_t x_begin, std::uint32_t x_end) {
    for (std::uint32_t x = x_begin; x < x_end; ++x) row[2 * std::size_t{x}] = results[x];
}

EdgeStoreKernel edge_store_kernel() { return g_store; }

}  // namespace m3::imageproc
