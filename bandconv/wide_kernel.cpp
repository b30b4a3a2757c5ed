/*
 * Turns rows of packed B, G, R pixels into four one-bit ink planes, 64 pixels at a time with
 * AVX-512 or 32 with AVX2. Each pixel is inverted, the part common to its three values is moved to
 * black, the four values pass through 256-entry curves, and a dot is set where a value exceeds its
 * threshold. A row function may run only where kernel_available accepts its kernel, since it
 * executes instructions the processor may lack. Builds for other processors report the scalar
 * kernel alone.
 */
#include "bandconv/wide_kernel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cstring>

namespace bandconv {

#if defined(__x86_64__)

namespace {

// Compare masks hold the first pixel in bit 0, while the output bytes hold it in bit 7, so each
// mask byte is mirrored through this table: 0x01 becomes 0x80 and 0x06 becomes 0x60.
constexpr std::array<std::uint8_t, 256> make_reversed() {
    std::array<std::uint8_t, 256> r{};
    for (int i = 0; i < 256; ++i) {
        int v = 0;
        for (int b = 0; b < 8; ++b)
            if (i & (1 << b)) v |= 0x80 >> b;
        r[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
    }
    return r;
}
constexpr std::array<std::uint8_t, 256> kReversed = make_reversed();

// Byte indices of channel c of 64 packed pixels: 3 i + c, over 192 bytes.
struct Deinterleave {
    // The alignment is required by the aligned load in channel().
    alignas(64) std::uint8_t index[3][64];
    std::uint64_t high[3];  // lanes whose byte lies in the third 64-byte part
};

constexpr Deinterleave make_deinterleave() {
    Deinterleave d{};
    for (int c = 0; c < 3; ++c) {
        d.high[c] = 0;
        for (int i = 0; i < 64; ++i) {
            const int at = 3 * i + c;
            // A two-register permute reaches 128 bytes, so later positions are counted from the
            // third register. Pixel 43 of channel 0 is byte 129: its index is 1 and bit 43 of
            // `high` is set.
            d.index[c][i] = static_cast<std::uint8_t>(at < 128 ? at : at - 128);
            if (at >= 128) d.high[c] |= 1ull << i;
        }
    }
    return d;
}
constexpr Deinterleave kDeinterleave = make_deinterleave();

// A mask of the lowest n bits. Both ends are clamped because a shift by 64 or by a negative count
// is undefined, and callers pass offsets outside 0 to 64 on purpose.
std::uint64_t bits_below(std::int64_t n) { return n >= 64 ? ~0ull : n <= 0 ? 0 : (1ull << n) - 1; }

// One 256-entry curve in four 64-byte registers.
struct Lut {
    __m512i t[4];
};

// The permute uses seven index bits, so both halves of the table are read and the top bit chooses
// between them. Index 200 takes entry 72 of the upper pair, which is byte 8 of t[3].
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i lookup(const Lut& lut, __m512i index) {
    const __m512i low = _mm512_permutex2var_epi8(lut.t[0], index, lut.t[1]);
    const __m512i high = _mm512_permutex2var_epi8(lut.t[2], index, lut.t[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

// Gathers one colour byte of 64 pixels: the first permute serves bytes 0 to 127, then the lanes
// marked in `high` are replaced from v2.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i channel(int c, __m512i v0, __m512i v1, __m512i v2) {
    const __m512i index = _mm512_load_si512(kDeinterleave.index[c]);
    const __m512i first = _mm512_permutex2var_epi8(v0, index, v1);
    return _mm512_mask_permutexvar_epi8(first, kDeinterleave.high[c], index, v2);
}

}  // namespace

bool kernel_available(RowKernel kernel) {
    switch (kernel) {
        case RowKernel::Scalar:
            return true;
        case RowKernel::Avx2:
            return __builtin_cpu_supports("avx2");
        case RowKernel::Avx512:
            // All three feature sets named in the target attributes of the AVX-512 functions must
            // be present.
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vbmi");
    }
    return false;
}

RowKernel best_row_kernel() {
    // Probed once, on first use, and widest first.
    static const RowKernel best = kernel_available(RowKernel::Avx512) ? RowKernel::Avx512
                                  : kernel_available(RowKernel::Avx2) ? RowKernel::Avx2
                                                                      : RowKernel::Scalar;
    return best;
}

// Positions are absolute: pixel x is at px + 3x, its thresholds at thr[ink] + x and its dot in
// byte x / 8. So `from` and `to` must be multiples of 8. Counts are added to what the caller
// passes in, which lets them run over many rows.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void wide_convert_row(const WideRow& row, const Curves& curves,
                                                                              WideCounts& counts) {
    Lut lut[4];
    for (int ink = 0; ink < 4; ++ink)
        for (int part = 0; part < 4; ++part) lut[ink].t[part] = _mm512_loadu_si512(curves[static_cast<std::size_t>(ink)].data() + 64 * part);
    const __m512i ones = _mm512_set1_epi8(static_cast<char>(0xFF));
    const __m512i full = _mm512_set1_epi8(static_cast<char>(0xFF));
    std::uint64_t any[4] = {0, 0, 0, 0};
    // With `from` 0 and an ink range of 10 to 100, the first block has lanes 10 to 63 valid and
    // the second lanes 0 to 35.
    for (std::int64_t x = row.from; x < row.to; x += 64) {
        // Lanes that may carry ink; the others stay white and read nothing.
        const std::uint64_t valid = bits_below(row.ink_to - x) & ~bits_below(row.ink_from - x);
        std::uint64_t c_mask = 0, m_mask = 0, y_mask = 0, k_mask = 0;
        if (valid != 0) {
            // Byte range of the ink pixels within this block's 192 bytes. If ink starts at lane
            // 30, the range starts at byte 90: part 0 loads nothing and part 1 starts at its byte
            // 26.
            const std::int64_t first_byte = 3 * (row.ink_from > x ? row.ink_from - x : 0);
            const std::int64_t end_byte = 3 * (row.ink_to - x < 64 ? row.ink_to - x : 64);
            const std::uint8_t* p = row.px + 3 * x;
            const auto part_mask = [&](std::int64_t part) {
                return bits_below(end_byte - 64 * part) & ~bits_below(first_byte - 64 * part);
            };
            // Masked-out bytes are not accessed and cannot fault, so pixels outside the ink range
            // need not be readable.
            const __m512i v0 = _mm512_maskz_loadu_epi8(part_mask(0), p);
            const __m512i v1 = _mm512_maskz_loadu_epi8(part_mask(1), p + 64);
            const __m512i v2 = _mm512_maskz_loadu_epi8(part_mask(2), p + 128);
            const __m512i b0 = channel(0, v0, v1, v2), b1 = channel(1, v0, v1, v2), b2 = channel(2, v0, v1, v2);
            const __m512i cy = _mm512_xor_si512(b2, ones), mg = _mm512_xor_si512(b1, ones), ye = _mm512_xor_si512(b0, ones);
            // The minimum is the share common to all three, so the subtractions below cannot go
            // under 0. B, G, R of 50, 100, 200 invert to 205, 155, 55; k is 55 and the curves are
            // indexed with 0 for the first ink, 100 for the second, 150 for the third and 55 for
            // the fourth.
            const __m512i k = _mm512_min_epu8(cy, _mm512_min_epu8(mg, ye));
            __m512i c = lookup(lut[0], _mm512_sub_epi8(cy, k));
            __m512i m = lookup(lut[1], _mm512_sub_epi8(mg, k));
            __m512i y = lookup(lut[2], _mm512_sub_epi8(ye, k));
            __m512i kv = lookup(lut[3], k);
            // The AND of the three bytes is 0xFF only when all of them are.
            const std::uint64_t white = _mm512_cmpeq_epi8_mask(_mm512_and_si512(_mm512_and_si512(b0, b1), b2), ones) & valid;
            // Lanes that were not loaded hold zeros and would pass for black, so the mask with
            // `valid` is essential here.
            const std::uint64_t black = _mm512_testn_epi8_mask(_mm512_or_si512(_mm512_or_si512(b0, b1), b2),
                                                               _mm512_or_si512(_mm512_or_si512(b0, b1), b2)) & valid;
            // White takes no ink; black takes black only, whatever the curves say.
            const std::uint64_t plain = white | black;
            c = _mm512_mask_mov_epi8(c, plain, _mm512_setzero_si512());
            m = _mm512_mask_mov_epi8(m, plain, _mm512_setzero_si512());
            y = _mm512_mask_mov_epi8(y, plain, _mm512_setzero_si512());
            kv = _mm512_mask_mov_epi8(_mm512_mask_mov_epi8(kv, white, _mm512_setzero_si512()), black, full);
            // Strictly greater and unsigned: a value of 0 sets no dot even at threshold 0, and 255
            // sets one everywhere except at threshold 255. Thresholds outside the valid lanes are
            // not read.
            c_mask = _mm512_mask_cmpgt_epu8_mask(valid, c, _mm512_maskz_loadu_epi8(valid, row.thr[0] + x));
            m_mask = _mm512_mask_cmpgt_epu8_mask(valid, m, _mm512_maskz_loadu_epi8(valid, row.thr[1] + x));
            y_mask = _mm512_mask_cmpgt_epu8_mask(valid, y, _mm512_maskz_loadu_epi8(valid, row.thr[2] + x));
            k_mask = _mm512_mask_cmpgt_epu8_mask(valid, kv, _mm512_maskz_loadu_epi8(valid, row.thr[3] + x));
            // The three counts split the valid lanes without overlap, so their sum grows by the
            // number of pixels in the ink range.
            counts.white += static_cast<std::uint64_t>(__builtin_popcountll(white));
            counts.black += static_cast<std::uint64_t>(__builtin_popcountll(black));
            counts.computed += static_cast<std::uint64_t>(__builtin_popcountll(valid & ~plain));
        }
        const std::uint64_t masks[4] = {c_mask, m_mask, y_mask, k_mask};
        // The last block may be short: 24 pixels left give 3 bytes, and nothing is written beyond
        // them.
        const std::int64_t bytes = (row.to - x) / 8 < 8 ? (row.to - x) / 8 : 8;
        // Runs for blocks without ink too, so stale output is overwritten with zeros.
        for (int ink = 0; ink < 4; ++ink) {
            any[ink] |= masks[ink];
            std::uint8_t out[8];
            for (int i = 0; i < 8; ++i) out[i] = kReversed[(masks[ink] >> (8 * i)) & 0xFF];
            std::memcpy(row.out[static_cast<std::size_t>(ink)] + x / 8, out, static_cast<std::size_t>(bytes));
        }
    }
    // Ink 0 reports as bit 8 and ink 3 as bit 1; the order follows `masks`.
    static constexpr std::uint8_t kBits[4] = {8, 4, 2, 1};
    for (int ink = 0; ink < 4; ++ink)
        if (any[ink]) counts.occurred |= kBits[ink];
}

namespace {

// A 256-entry byte table as sixteen 16-entry shuffles.
struct ShuffleLut {
    // Each part holds its 16 entries twice, once per 128-bit half, because the byte shuffle cannot
    // cross halves.
    __m256i part[16];
};

// Tries all 16 parts and keeps the one whose number equals the high nibble. Index 0x53 matches at
// j = 5 and takes entry 3 of that part; the other parts add zeros.
__attribute__((target("avx2"))) inline __m256i lookup16(const ShuffleLut& lut, __m256i index) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i low = _mm256_and_si256(index, nibble);
    // The shift works on 16-bit units and pulls in bits of the neighbouring byte; the mask removes
    // them.
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(index, 4), nibble);
    __m256i result = _mm256_setzero_si256();
    for (int j = 0; j < 16; ++j) {
        const __m256i hit = _mm256_cmpeq_epi8(high, _mm256_set1_epi8(static_cast<char>(j)));
        result = _mm256_or_si256(result, _mm256_and_si256(hit, _mm256_shuffle_epi8(lut.part[j], low)));
    }
    return result;
}

// B, G, R of 16 packed pixels (48 bytes) into three vectors.
__attribute__((target("avx2"))) inline void deinterleave16(const std::uint8_t* p, __m128i out[3]) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    // For channel ch, byte 3 i + ch of the 48 lies in a (i < 6 - ...), b or c.
    for (int ch = 0; ch < 3; ++ch) {
        alignas(16) std::int8_t ia[16], ib[16], ic[16];
        for (int i = 0; i < 16; ++i) {
            const int at = 3 * i + ch;
            // An index of -1 has its top bit set, which makes the shuffle write 0, so the three
            // partial results can be joined with OR. Pixel 6 of channel 0 is byte 18 and comes
            // from byte 2 of b.
            ia[i] = static_cast<std::int8_t>(at < 16 ? at : -1);
            ib[i] = static_cast<std::int8_t>(at >= 16 && at < 32 ? at - 16 : -1);
            ic[i] = static_cast<std::int8_t>(at >= 32 ? at - 32 : -1);
        }
        out[ch] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, _mm_load_si128(reinterpret_cast<const __m128i*>(ia))),
                                            _mm_shuffle_epi8(b, _mm_load_si128(reinterpret_cast<const __m128i*>(ib)))),
                               _mm_shuffle_epi8(c, _mm_load_si128(reinterpret_cast<const __m128i*>(ic))));
    }
}

// Reads exactly 96 bytes; pixel 16 starts at byte 48. The aligned stores need `channels` on a
// 16-byte boundary.
__attribute__((target("avx2"))) inline void deinterleave32(const std::uint8_t* p, std::uint8_t channels[3][32]) {
    __m128i first[3], second[3];
    deinterleave16(p, first);
    deinterleave16(p + 48, second);
    for (int ch = 0; ch < 3; ++ch) {
        _mm_store_si128(reinterpret_cast<__m128i*>(channels[ch]), first[ch]);
        _mm_store_si128(reinterpret_cast<__m128i*>(channels[ch] + 16), second[ch]);
    }
}

}  // namespace

// Applies the same per-pixel arithmetic as wide_convert_row, with the same demands on `from` and
// `to`, in blocks of 32.
__attribute__((target("avx2"))) void avx2_convert_row(const WideRow& row, const Curves& curves, WideCounts& counts) {
    ShuffleLut lut[4];
    for (int ink = 0; ink < 4; ++ink)
        for (int j = 0; j < 16; ++j)
            lut[ink].part[j] = _mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(curves[static_cast<std::size_t>(ink)].data() + 16 * j)));
    const __m256i ones = _mm256_set1_epi8(static_cast<char>(0xFF));
    const __m256i zero = _mm256_setzero_si256();
    alignas(32) std::uint8_t channels[3][32];
    std::uint32_t any[4] = {0, 0, 0, 0};
    for (std::int64_t x = row.from; x < row.to; x += 32) {
        const std::int64_t lo = row.ink_from > x ? row.ink_from - x : 0;
        const std::int64_t hi = row.ink_to - x < 32 ? row.ink_to - x : 32;
        std::uint32_t masks[4] = {0, 0, 0, 0};
        // A block wholly outside the ink range has hi <= lo; it skips the arithmetic and writes
        // zero bytes below.
        if (hi > lo) {
            // Lanes outside the ink range read as white and take no ink.
            const std::uint32_t valid = static_cast<std::uint32_t>(bits_below(hi) & ~bits_below(lo));
            const std::uint8_t* p = row.px + 3 * x;
            // AVX2 has no masked byte load, so a block partly in range is gathered pixel by pixel
            // to avoid reading source pixels outside the range.
            if (lo == 0 && hi == 32) {
                deinterleave32(p, channels);
            } else {
                for (std::int64_t i = 0; i < 32; ++i) {
                    const bool inside = i >= lo && i < hi;
                    channels[0][i] = inside ? p[3 * i] : 0xFF;
                    channels[1][i] = inside ? p[3 * i + 1] : 0xFF;
                    channels[2][i] = inside ? p[3 * i + 2] : 0xFF;
                }
            }
            const __m256i b0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(channels[0]));
            const __m256i b1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(channels[1]));
            const __m256i b2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(channels[2]));
            const __m256i cy = _mm256_xor_si256(b2, ones), mg = _mm256_xor_si256(b1, ones), ye = _mm256_xor_si256(b0, ones);
            const __m256i k = _mm256_min_epu8(cy, _mm256_min_epu8(mg, ye));
            __m256i value[4] = {lookup16(lut[0], _mm256_sub_epi8(cy, k)), lookup16(lut[1], _mm256_sub_epi8(mg, k)),
                                lookup16(lut[2], _mm256_sub_epi8(ye, k)), lookup16(lut[3], k)};
            const __m256i white = _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_and_si256(b0, b1), b2), ones);
            const __m256i black = _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_or_si256(b0, b1), b2), zero);
            const __m256i plain = _mm256_or_si256(white, black);
            for (int ink = 0; ink < 3; ++ink) value[ink] = _mm256_andnot_si256(plain, value[ink]);
            // Black lanes are first cleared, then set to 0xFF in the fourth ink alone.
            value[3] = _mm256_or_si256(_mm256_andnot_si256(plain, value[3]), black);
            for (int ink = 0; ink < 4; ++ink) {
                // Unlike the pixels, thresholds are loaded unmasked: all 32 bytes from x must be
                // readable, even in a short last block.
                const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.thr[static_cast<std::size_t>(ink)] + x));
                // AVX2 lacks an unsigned byte "greater than". The saturating difference is 0
                // exactly when the value does not exceed the threshold, so the inverted mask gives
                // the dots: 200 against 180 leaves 20 and prints, 180 against 200 leaves 0.
                const __m256i not_above = _mm256_cmpeq_epi8(_mm256_subs_epu8(value[ink], t), zero);
                masks[ink] = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(not_above)) & valid;
            }
            const std::uint32_t white_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(white)) & valid;
            const std::uint32_t black_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(black)) & valid;
            counts.white += static_cast<std::uint64_t>(__builtin_popcount(white_bits));
            counts.black += static_cast<std::uint64_t>(__builtin_popcount(black_bits));
            counts.computed += static_cast<std::uint64_t>(__builtin_popcount(valid & ~(white_bits | black_bits)));
        }
        const std::int64_t bytes = (row.to - x) / 8 < 4 ? (row.to - x) / 8 : 4;
        for (int ink = 0; ink < 4; ++ink) {
            any[ink] |= masks[ink];
            std::uint8_t out[4];
            for (int i = 0; i < 4; ++i) out[i] = kReversed[(masks[ink] >> (8 * i)) & 0xFF];
            std::memcpy(row.out[static_cast<std::size_t>(ink)] + x / 8, out, static_cast<std::size_t>(bytes));
        }
    }
    static constexpr std::uint8_t kBits[4] = {8, 4, 2, 1};
    for (int ink = 0; ink < 4; ++ink)
        if (any[ink]) counts.occurred |= kBits[ink];
}

#else

bool kernel_available(RowKernel kernel) { return kernel == RowKernel::Scalar; }
RowKernel best_row_kernel() { return RowKernel::Scalar; }
// Leaves output and counts untouched; kernel_available refuses both vector kernels in this build.
void wide_convert_row(const WideRow&, const Curves&, WideCounts&) {}
void avx2_convert_row(const WideRow&, const Curves&, WideCounts&) {}

#endif

}  // namespace bandconv
