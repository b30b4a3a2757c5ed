/*
 * Interpolates source lines and takes box means eight output pixels a step with AVX2; builds
 * without these kernels get stubs that write nothing. The entry points turn the channel count, and
 * for box means also the largest span and the presence of whole factors, into template arguments.
 * Both kernels then work on four slots a pixel, narrow the results to bytes, squeeze out the
 * unused slots and store 32 bytes at once. The entry points do not test the processor, so
 * wide_kernels_available has to be asked first.
 */
#include "imageproc/resample_wide.h"

#if defined(__x86_64__) && !defined(M3_NO_KERNEL_CLONES)
#include <immintrin.h>
// AVX2 is enabled function by function through the target attribute, so the rest of the file needs
// no such compiler setting and the decision can wait until run time.
#define M3_WIDE_KERNELS 1
#else
#define M3_WIDE_KERNELS 0
#endif

namespace m3::imageproc::resize_detail {

#if M3_WIDE_KERNELS
namespace {

// a + ((d x w) >> 16) in 16-bit lanes, w given as its signed 16-bit pattern (see the header).
__attribute__((target("avx2"))) inline __m256i lerp16(__m256i a, __m256i b, __m256i w) {
    // Both inputs are widened bytes, so d lies in -255..255 and fits a signed lane.
    const __m256i d = _mm256_sub_epi16(b, a);
    const __m256i high = _mm256_mulhi_epi16(d, w);
    const __m256i upper_half = _mm256_and_si256(d, _mm256_srai_epi16(w, 15));  // d where w >= 32768
    // With a = 10, b = 20 and w = 49152, the lane holds w as -16384. The high half of 10 x -16384
    // is -3, adding d gives 7, and the result is 17, the same as 10 + (491520 >> 16).
    return _mm256_add_epi16(_mm256_add_epi16(a, high), upper_half);
}

// Byte positions that spread one source pixel of each 8-byte word (a at offset 0, its
// neighbour b at offset C) into kSlots zero-extended 16-bit lanes; two words a lane.
template <std::uint32_t C>
__attribute__((target("avx2"))) inline __m256i spread_pixel(std::uint32_t offset) {
    // The aligned load at the end faults on an address that is not a multiple of 32, hence the
    // alignas.
    alignas(32) std::int8_t m[32];
    // The byte shuffle cannot cross 128-bit lanes, so the same pattern is written for each lane
    // with indices relative to its start.
    for (int lane = 0; lane < 2; ++lane) {
        for (int word = 0; word < 2; ++word) {
            for (std::uint32_t k = 0; k < kSlots; ++k) {
                std::int8_t* slot = m + 16 * lane + 8 * word + 2 * k;
                // For C = 3 and offset 3, word 1 takes bytes 11, 12, 13 and a zero. The largest
                // offset used is C, so b ends at byte 2C - 1, at most 7, inside its own word.
                slot[0] = k < C ? static_cast<std::int8_t>(8 * word + offset + k) : -1;  // -1: zero
                slot[1] = -1;
            }
        }
    }
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(m));
}

// Byte positions that keep the C used samples of each 4-byte slot, four pixels a lane.
template <std::uint32_t C>
__attribute__((target("avx2"))) inline __m256i keep_samples() {
    alignas(32) std::int8_t m[32];
    for (int lane = 0; lane < 2; ++lane) {
        int n = 0;
        for (int j = 0; j < 4; ++j) {
            // For C = 3 a lane keeps bytes 0-2, 4-6, 8-10 and 12-14; the four places left over are
            // zeroed.
            for (std::uint32_t k = 0; k < C; ++k) m[16 * lane + n++] = static_cast<std::int8_t>(4 * j + k);
        }
        while (n < 16) m[16 * lane + n++] = -1;
    }
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(m));
}

// Dwords that join the two lanes' 4 C bytes into 8 C contiguous bytes.
template <std::uint32_t C>
__attribute__((target("avx2"))) inline __m256i join_lanes() {
    alignas(32) std::int32_t m[8];
    int n = 0;
    for (int lane = 0; lane < 2; ++lane) {
        // After keep_samples each lane holds its useful bytes in its first C dwords. For C = 3 the
        // order becomes 0, 1, 2, 4, 5, 6, and the last two positions are only filler that lands in
        // the store's slack.
        for (std::uint32_t k = 0; k < C; ++k) m[n++] = static_cast<std::int32_t>(4 * lane + k);
    }
    while (n < 8) m[n] = n, ++n;
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(m));
}

// The 8-byte words of four output pixels: pixels 0, 1 in the low lane, 2, 3 in the high.
__attribute__((target("avx2"))) inline __m256i four_words(const std::uint8_t* line, const std::int32_t* first) {
    // The load takes 8 bytes even where C = 1 needs two, so each first[x] must leave 8 readable
    // bytes in the line.
    auto word = [line](std::int32_t at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + at)); };
    const __m128i low = _mm_unpacklo_epi64(word(first[0]), word(first[1]));
    const __m128i high = _mm_unpacklo_epi64(word(first[2]), word(first[3]));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Output pixels x..x+3 as 16-bit samples, kSlots a pixel.
__attribute__((target("avx2"))) inline __m256i four_pixels(const std::uint8_t* line, const std::int32_t* first,
                                                           const std::int16_t* weight_lanes, std::size_t x,
                                                           __m256i take_a, __m256i take_b) {
    const __m256i words = four_words(line, first + x);
    // Sixteen weights are loaded, kSlots equal ones for each of the four pixels, so every sample
    // slot meets its own pixel's weight.
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight_lanes + x * kSlots));
    return lerp16(_mm256_shuffle_epi8(words, take_a), _mm256_shuffle_epi8(words, take_b), w);
}

template <std::uint32_t C>
__attribute__((target("avx2"))) void interpolate_avx2(const std::uint8_t* line, const std::int32_t* first,
                                                      const std::int16_t* weight_lanes, std::size_t columns,
                                                      std::uint8_t* out) {
    const __m256i take_a = spread_pixel<C>(0);
    const __m256i take_b = spread_pixel<C>(C);
    const __m256i keep = keep_samples<C>();
    const __m256i join = join_lanes<C>();
    constexpr int kLanesInOrder = 0xD8;  // quads 0, 2, 1, 3: pixels 0..3 | 4..7
    // Each step handles eight columns without a tail case, so columns must be a multiple of
    // kWidePixels.
    for (std::size_t x = 0; x < columns; x += kWidePixels) {
        // The pack works lane by lane and leaves pixels 0, 1, 4, 5 | 2, 3, 6, 7. Swapping the two
        // middle quads puts them in order, which keep and join rely on.
        const __m256i pixels = _mm256_permute4x64_epi64(_mm256_packus_epi16(four_pixels(line, first, weight_lanes, x, take_a, take_b),
                                                                            four_pixels(line, first, weight_lanes, x + 4, take_a, take_b)),
                                                        kLanesInOrder);
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, keep), join);
        // The store is 32 bytes but the step advances by 8 C. For C = 3 the 8 surplus bytes are
        // overwritten by the next step, so the columns must run upwards.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * C), packed);
    }
}

// Two pixels' kSlots 32-bit values: pixel x in the low lane, pixel x + 4 in the high.
__attribute__((target("avx2"))) inline __m256i two_pixels(const std::uint32_t* at_x, const std::uint32_t* at_x4) {
    // The intrinsic takes the high half first, which is why at_x4 comes before at_x.
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(at_x4), reinterpret_cast<const __m128i*>(at_x));
}

// (sum x low) >> 32 in 32-bit lanes: the high halves of the 64-bit products of the even
// and the odd lanes. The mean adds the sum itself where m = 2^32 + low (a count of one).
__attribute__((target("avx2"))) inline __m256i high_product(__m256i sum, __m256i low) {
    // The multiply uses only the even 32-bit lanes of its inputs. The odd ones are shifted down
    // for a second multiply.
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(sum, low), 32);
    const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(sum, 32), _mm256_srli_epi64(low, 32));
    // The odd products already have their high halves in the odd lanes, so a blend finishes the
    // job without another shift.
    return _mm256_blend_epi32(even, odd, 0xAA);
}

// kSlots column sums at each of two pixels, as 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i sum_pair(const std::uint32_t* at_x, const std::uint32_t* at_x4) {
    return two_pixels(at_x, at_x4);
}
// Overloading on the sum type lets box_pair be written once. Four 16-bit sums fill 8 bytes a
// pixel, and the zero extension keeps sums from 32768 up positive.
__attribute__((target("avx2"))) inline __m256i sum_pair(const std::uint16_t* at_x, const std::uint16_t* at_x4) {
    const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at_x));
    const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at_x4));
    return _mm256_cvtepu16_epi32(_mm_unpacklo_epi64(low, high));
}

// The means of pixels x and x + 4 (low and high lane), S the largest span.
// Whole: some counts are one (their whole_slots are all ones); otherwise whole_slots is unused.
template <std::uint32_t C, std::uint32_t S, bool Whole, typename Sum>
__attribute__((target("avx2"))) inline __m256i box_pair(const Sum* sums, const std::int32_t* first,
                                                        const std::uint32_t* span_slots, const std::uint32_t* low_slots,
                                                        const std::uint32_t* whole_slots, std::size_t x) {
    const Sum* a = sums + first[x];
    const Sum* b = sums + first[x + 4];
    const __m256i span = two_pixels(span_slots + x * kSlots, span_slots + (x + 4) * kSlots);
    __m256i total = _mm256_setzero_si256();
    for (std::uint32_t j = 0; j < S; ++j) {
        // The mask drops columns beyond a pixel's own span. With spans 2 and 3 and S = 3, step j =
        // 2 adds to the second pixel only. The sums are still read for both, so the caller must
        // keep all S positions readable.
        const __m256i inside = _mm256_cmpgt_epi32(span, _mm256_set1_epi32(static_cast<int>(j)));
        // For C < 4 the spare slots add up samples of following columns. That is harmless, as
        // keep_samples discards those slots before the store.
        total = _mm256_add_epi32(total, _mm256_and_si256(sum_pair(a + j * C, b + j * C), inside));
    }
    const __m256i mean = high_product(total, two_pixels(low_slots + x * kSlots, low_slots + (x + 4) * kSlots));
    // Returning here means whole_slots, which is null in this variant, is never dereferenced.
    if constexpr (!Whole) return mean;
    const __m256i whole = two_pixels(whole_slots + x * kSlots, whole_slots + (x + 4) * kSlots);
    return _mm256_add_epi32(mean, _mm256_and_si256(total, whole));
}

template <std::uint32_t C, std::uint32_t S, bool Whole, typename Sum>
__attribute__((target("avx2"))) void box_means_avx2(const Sum* sums, const std::int32_t* first,
                                                    const std::uint32_t* span_slots, const std::uint32_t* low_slots,
                                                    const std::uint32_t* whole_slots, std::size_t columns,
                                                    std::uint8_t* out) {
    const __m256i keep = keep_samples<C>();
    const __m256i join = join_lanes<C>();
    for (std::size_t x = 0; x < columns; x += kWidePixels) {
        // Pairing x with x + 4 makes the two packs below leave pixels 0..3 in the low lane and
        // 4..7 in the high one, so no quad permute is needed as it is in interpolate_avx2.
        const __m256i m0 = box_pair<C, S, Whole>(sums, first, span_slots, low_slots, whole_slots, x);
        const __m256i m1 = box_pair<C, S, Whole>(sums, first, span_slots, low_slots, whole_slots, x + 1);
        const __m256i m2 = box_pair<C, S, Whole>(sums, first, span_slots, low_slots, whole_slots, x + 2);
        const __m256i m3 = box_pair<C, S, Whole>(sums, first, span_slots, low_slots, whole_slots, x + 3);
        // Pixels 0, 1 | 4, 5 and 2, 3 | 6, 7 as 16 bits, then 0..3 | 4..7 as bytes.
        const __m256i pixels = _mm256_packus_epi16(_mm256_packus_epi32(m0, m1), _mm256_packus_epi32(m2, m3));
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, keep), join);
        // As in interpolate_avx2, the bytes past 8 C are surplus that the next step replaces;
        // after the last step they stay in the slack the caller provides.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * C), packed);
    }
}

template <std::uint32_t C, bool Whole, typename Sum>
void box_means_spans(const Sum* sums, const std::int32_t* first, const std::uint32_t* span_slots,
                     const std::uint32_t* low_slots, const std::uint32_t* whole_slots, std::uint32_t max_span,
                     std::size_t columns, std::uint8_t* out) {
    // A largest span of 0 shares the one-column kernel, where the mask zeroes every sum. Spans
    // above kMaxWideSpan would lose their columns after the fourth, so the caller must stay within
    // that limit.
    switch (max_span) {
        case 0:
        case 1: return box_means_avx2<C, 1, Whole>(sums, first, span_slots, low_slots, whole_slots, columns, out);
        case 2: return box_means_avx2<C, 2, Whole>(sums, first, span_slots, low_slots, whole_slots, columns, out);
        case 3: return box_means_avx2<C, 3, Whole>(sums, first, span_slots, low_slots, whole_slots, columns, out);
        default: return box_means_avx2<C, kMaxWideSpan, Whole>(sums, first, span_slots, low_slots, whole_slots, columns, out);
    }
}

template <std::uint32_t C, typename Sum>
void box_means_of(const Sum* sums, const std::int32_t* first, const std::uint32_t* span_slots,
                  const std::uint32_t* low_slots, const std::uint32_t* whole_slots, std::uint32_t max_span,
                  std::size_t columns, std::uint8_t* out) {
    // A null whole_slots is the caller's statement that no count is one; it selects the variant
    // without the extra load and addition.
    if (whole_slots == nullptr) {
        return box_means_spans<C, false>(sums, first, span_slots, low_slots, whole_slots, max_span, columns, out);
    }
    box_means_spans<C, true>(sums, first, span_slots, low_slots, whole_slots, max_span, columns, out);
}

}  // namespace

bool wide_kernels_available() noexcept {
    // The processor is asked once, on the first call; the language makes the initialisation of a
    // local static thread-safe.
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

void interpolate_line_wide(std::uint32_t channels, const std::uint8_t* line, const std::int32_t* first,
                           const std::int16_t* weight_lanes, std::size_t columns, std::uint8_t* out) {
    switch (channels) {
        case 1: return interpolate_avx2<1>(line, first, weight_lanes, columns, out);
        case 2: return interpolate_avx2<2>(line, first, weight_lanes, columns, out);
        case 3: return interpolate_avx2<3>(line, first, weight_lanes, columns, out);
        case 4: return interpolate_avx2<4>(line, first, weight_lanes, columns, out);
        // Any other channel count returns with out untouched and no error reported.
        default: return;
    }
}

// Shared by both overloads of box_means_wide, so the choice of channel count is written once for
// 16-bit and 32-bit sums.
template <typename Sum>
void box_means_by_channels(std::uint32_t channels, const Sum* sums, const std::int32_t* first,
                           const std::uint32_t* span_slots, const std::uint32_t* low_slots,
                           const std::uint32_t* whole_slots, std::uint32_t max_span, std::size_t columns,
                           std::uint8_t* out) {
    switch (channels) {
        case 1: return box_means_of<1>(sums, first, span_slots, low_slots, whole_slots, max_span, columns, out);
        case 2: return box_means_of<2>(sums, first, span_slots, low_slots, whole_slots, max_span, columns, out);
        case 3: return box_means_of<3>(sums, first, span_slots, low_slots, whole_slots, max_span, columns, out);
        case 4: return box_means_of<4>(sums, first, span_slots, low_slots, whole_slots, max_span, columns, out);
        default: return;
    }
}

// Plain overloads rather than a public template keep the kernels inside this file, while a caller
// templated on the sum type can still use one name.
void box_means_wide(std::uint32_t channels, const std::uint32_t* sums, const std::int32_t* first,
                    const std::uint32_t* span_slots, const std::uint32_t* low_slots, const std::uint32_t* whole_slots,
                    std::uint32_t max_span, std::size_t columns, std::uint8_t* out) {
    box_means_by_channels(channels, sums, first, span_slots, low_slots, whole_slots, max_span, columns, out);
}

void box_means_wide(std::uint32_t channels, const std::uint16_t* sums, const std::int32_t* first,
                    const std::uint32_t* span_slots, const std::uint32_t* low_slots, const std::uint32_t* whole_slots,
                    std::uint32_t max_span, std::size_t columns, std::uint8_t* out) {
    box_means_by_channels(channels, sums, first, span_slots, low_slots, whole_slots, max_span, columns, out);
}

#else

// Always false here, which tells callers to use their plain loops. The stubs below exist so that
// calls still link; they leave out unwritten.
bool wide_kernels_available() noexcept { return false; }

void box_means_wide(std::uint32_t, const std::uint32_t*, const std::int32_t*, const std::uint32_t*,
                    const std::uint32_t*, const std::uint32_t*, std::uint32_t, std::size_t, std::uint8_t*) {}
void box_means_wide(std::uint32_t, const std::uint16_t*, const std::int32_t*, const std::uint32_t*,
                    const std::uint32_t*, const std::uint32_t*, std::uint32_t, std::size_t, std::uint8_t*) {}

void interpolate_line_wide(std::uint32_t, const std::uint8_t*, const std::int32_t*, const std::int16_t*, std::size_t,
                           std::uint8_t*) {}

#endif

}  // namespace m3::imageproc::resize_detail
