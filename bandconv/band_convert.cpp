/*
 * Turns a band of 24-bit pixels into one-bit planes for four inks and feeds them to the encoder
 * stripe by stripe. convert_band checks the call and prepares the thresholds, then BandConversion
 * works through the band as portrait or landscape: white margins are cut off, RowConverter
 * computes ink values and compares them with the thresholds, and encode_stripe passes on the
 * planes in use. Landscape adds a quarter turn between converting and encoding. Buffers, the
 * colour cache and rows_done live in BandProc and carry over between calls, so bands must arrive
 * in page order.
 */
#include "bandconv/band_convert.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bandconv/diagnostics.h"
#include "bandconv/wide_kernel.h"

namespace bandconv {
namespace {

// Sits above the 24 colour bits, so no pixel has a key of 0, not even black.
constexpr std::uint32_t kKeyBit = 1u << 24;
constexpr std::uint32_t kWhiteKey = 0x00FFFFFFu | kKeyBit;
constexpr std::uint32_t kBlackKey = kKeyBit;
constexpr std::uint32_t kBlackInks = 255u << 24;  // every threshold lies below 255
constexpr std::int64_t kChunk = 512;               // pixels converted per pass, a multiple of 16

// Bit order of a byte reversed: the compare masks have the first pixel in bit 0, the
// planes in bit 7.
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
// Built at compile time; for example, 0x01 becomes 0x80 and 0x06 becomes 0x60.
constexpr std::array<std::uint8_t, 256> kReversed = make_reversed();

}  // namespace

std::uint32_t pixel_inks(const BandProc& state, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
    // The share common to the three inks is taken out as k and goes through the fourth curve. For
    // bytes 55, 155, 205 the amounts are ye 200, mg 100 and cy 50, so k is 50 and the curves are
    // read at 0, 50, 150 and 50.
    const int cy = 255 - b2, mg = 255 - b1, ye = 255 - b0;
    const int k = std::min({cy, mg, ye});
    return static_cast<std::uint32_t>(state.curves[0][static_cast<std::size_t>(cy - k)]) |
           static_cast<std::uint32_t>(state.curves[1][static_cast<std::size_t>(mg - k)]) << 8 |
           static_cast<std::uint32_t>(state.curves[2][static_cast<std::size_t>(ye - k)]) << 16 |
           static_cast<std::uint32_t>(state.curves[3][static_cast<std::size_t>(k)]) << 24;
}

namespace {

// White bytes (0xFF) at the start and at the end of a row of n bytes, scanned a 32-bit
// word at a time; no read leaves the row.
std::size_t leading_white(const std::uint8_t* p, std::size_t n) {
    // Counts bytes, not pixels: callers that want pixels divide by 3, which drops a partly white
    // pixel at the edge. The word loop stops at the first word that isn't all 0xFF, and the byte
    // loop finds the exact end within it.
    std::size_t i = 0;
    for (std::uint32_t w; i + 4 <= n; i += 4) {
        std::memcpy(&w, p + i, 4);
        if (w != 0xFFFFFFFFu) break;
    }
    while (i < n && p[i] == 0xFF) ++i;
    return i;
}

std::size_t trailing_white(const std::uint8_t* p, std::size_t n) {
    std::size_t i = 0;
    for (std::uint32_t w; i + 4 <= n; i += 4) {
        std::memcpy(&w, p + n - i - 4, 4);
        if (w != 0xFFFFFFFFu) break;
    }
    while (i < n && p[n - i - 1] == 0xFF) ++i;
    return i;
}

// Rounds a column count up to whole output bytes: 0 stays 0, 1 becomes 8 and 8 stays 8.
std::int64_t round8(std::int64_t v) { return (v + 7) / 8 * 8; }

// One row to convert: logical columns 0..n, pixel i at px + 3 i, thresholds at thr[ink] + i,
// output bit i of out[ink] (bit 7 of byte 0 first). Columns outside [ink_from, ink_to)
// are white.
struct RowJob {
    const std::uint8_t* px;
    std::array<const std::uint8_t*, 4> thr;
    std::array<std::uint8_t*, 4> out;
    std::int64_t ink_from;
    std::int64_t ink_to;
};

class RowConverter {
public:
    explicit RowConverter(BandProc& state) : s_(state) {}

    // The ink-occurrence bits of the row.
    std::uint8_t convert(const RowJob& job) {
        if (s_.kernel != RowKernel::Scalar) {
            WideCounts counts;
            // The range is widened to whole output bytes: ink columns 13 to 21 become 8 to 24,
            // that is bytes 1 and 2. The true bounds go along, because the added columns count as
            // white.
            const WideRow row{job.px, job.thr, job.out, job.ink_from / 8 * 8, round8(job.ink_to), job.ink_from, job.ink_to};
            if (s_.kernel == RowKernel::Avx512) wide_convert_row(row, s_.curves, counts);
            else avx2_convert_row(row, s_.curves, counts);
            s_.counters.white += counts.white;
            s_.counters.black += counts.black;
            s_.counters.cache_misses += counts.computed;
            return counts.occurred;
        }
        std::uint8_t occurred = 0;
        // Each chunk begins on a byte boundary, because the start is rounded down to a multiple of
        // 8. Only the last chunk can hold an odd number of output bytes, as a full one makes 64.
        for (std::int64_t from = job.ink_from / 8 * 8; from < job.ink_to; from += kChunk) {
            const std::int64_t to = std::min(from + kChunk, round8(job.ink_to));
            inks_for(job, from, to);
            occurred |= compare(job, from, to);
        }
        return occurred;
    }

private:
    // The inks of pixels from..to (C | M << 8 | Y << 16 | K << 24) into values_. Runs of
    // one colour reuse the last result; other colours go through the colour cache.
    void inks_for(const RowJob& job, std::int64_t from, std::int64_t to) {
        std::uint32_t* __restrict out = values_.data();
        const std::uint8_t* __restrict px = job.px;
        const std::int64_t ink_from = job.ink_from, ink_to = job.ink_to;
        ColorCache::Entry* __restrict cache = s_.cache.entries.data();
        const bool use_cache = s_.use_cache;
        // Pixels of each kind: other, white, black.
        std::uint64_t kinds[3] = {0, 0, 0};
        std::uint64_t misses = 0;
        // No key is 0, so the first pixel of a chunk always takes the full lookup; the memory of a
        // run doesn't cross chunks.
        std::uint32_t last_key = 0, last_inks = 0, last_kind = 0;
        std::size_t i = 0;
        // Columns between the byte boundary and the first ink column get the value 0, which lies
        // above no threshold and so sets no bit.
        for (std::int64_t x = from; x < ink_from; ++x) out[i++] = 0;
        const std::int64_t end = std::min(to, ink_to);
        if (!use_cache) {
            // Straight computation, without a branch per pixel.
            const std::uint8_t* __restrict c0 = s_.curves[0].data();
            const std::uint8_t* __restrict c1 = s_.curves[1].data();
            const std::uint8_t* __restrict c2 = s_.curves[2].data();
            const std::uint8_t* __restrict c3 = s_.curves[3].data();
            std::uint64_t white = 0, black = 0;
            for (std::int64_t x = std::max(from, ink_from); x < end; ++x) {
                const std::uint8_t* p = px + 3 * x;
                const unsigned b0 = p[0], b1 = p[1], b2 = p[2];
                const unsigned cy = 255 - b2, mg = 255 - b1, ye = 255 - b0;
                const unsigned k = std::min(cy, std::min(mg, ye));
                std::uint32_t inks = c0[cy - k] | c1[mg - k] << 8 | c2[ye - k] << 16 | static_cast<std::uint32_t>(c3[k]) << 24;
                const bool is_white = (b0 & b1 & b2) == 255;
                const bool is_black = (b0 | b1 | b2) == 0;
                white += is_white;
                black += is_black;
                // White and black override the curves, as in the cached path: white stays free of
                // ink even if a curve starts above 0, and black uses the fourth ink alone.
                inks = is_white ? 0 : is_black ? kBlackInks : inks;
                out[i++] = inks;
            }
            const std::uint64_t pixels = static_cast<std::uint64_t>(std::max<std::int64_t>(0, end - std::max(from, ink_from)));
            kinds[1] = white;
            kinds[2] = black;
            misses = pixels - white - black;
        } else {
            std::uint64_t white = 0, black = 0;
            for (std::int64_t x = std::max(from, ink_from); x < end; ++x) {
                const std::uint8_t* p = px + 3 * x;
                const std::uint32_t key = p[0] | (p[1] << 8) | (p[2] << 16) | kKeyBit;
                if (key != last_key) {
                    last_key = key;
                    if (key == kWhiteKey) {
                        last_kind = 1;
                        last_inks = 0;
                    } else if (key == kBlackKey) {
                        last_kind = 2;
                        last_inks = kBlackInks;
                    } else {
                        last_kind = 0;
                        // The index is the plain sum of the three bytes, at most 764 here because
                        // white was handled above. Colours with equal sums, such as 10, 20, 30 and
                        // 30, 20, 10, share an entry and replace each other, so the full key is
                        // compared.
                        ColorCache::Entry& e = cache[p[0] + p[1] + p[2]];
                        if (e.key != key) {
                            ++misses;
                            e.key = key;
                            // The entry holds curve results and is kept in BandProc, so it is
                            // valid only as long as the curves stay the same.
                            e.inks = pixel_inks(s_, p[0], p[1], p[2]);
                        }
                        last_inks = e.inks;
                    }
                }
                white += last_kind == 1;
                black += last_kind == 2;
                out[i++] = last_inks;
            }
            kinds[1] = white;
            kinds[2] = black;
        }
        for (std::int64_t x = std::max(end, from); x < to; ++x) out[i++] = 0;
        // compare reads 16 values at a time, so a chunk of 24 pixels needs 8 more zeros to keep
        // old values out of its last step.
        for (; i % 16 != 0; ++i) out[i] = 0;
        s_.counters.white += kinds[1];
        s_.counters.black += kinds[2];
        s_.counters.cache_misses += misses;
    }

    // Sets each output bit whose threshold lies below the ink value.
    std::uint8_t compare(const RowJob& job, std::int64_t from, std::int64_t to) {
        unsigned any[4] = {0, 0, 0, 0};
        const std::int64_t bytes = (to - from) / 8;
        const std::uint32_t* values = values_.data();
        const std::uint8_t* thr[4];
        std::uint8_t* out[4];
        for (int ink = 0; ink < 4; ++ink) {
            thr[ink] = job.thr[static_cast<std::size_t>(ink)] + from;
            out[ink] = job.out[static_cast<std::size_t>(ink)] + from / 8;
        }
        for (std::int64_t b = 0; b < bytes; b += 2) {
            const std::uint32_t* v = values + 8 * b;
#if defined(__SSE2__)
            // These loads need 16-byte alignment: values_ is declared with it, and v moves on by
            // 64 bytes per step.
            const __m128i w0 = _mm_load_si128(reinterpret_cast<const __m128i*>(v));
            const __m128i w1 = _mm_load_si128(reinterpret_cast<const __m128i*>(v + 4));
            const __m128i w2 = _mm_load_si128(reinterpret_cast<const __m128i*>(v + 8));
            const __m128i w3 = _mm_load_si128(reinterpret_cast<const __m128i*>(v + 12));
            const __m128i low = _mm_set1_epi32(0xFF);
#endif
            for (int ink = 0; ink < 4; ++ink) {
#if defined(__SSE2__)
                // Byte `ink` of each pixel's inks, 16 pixels in order.
                const __m128i shift = _mm_cvtsi32_si128(8 * ink);
                const __m128i a = _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(w0, shift), low),
                                                  _mm_and_si128(_mm_srl_epi32(w1, shift), low));
                const __m128i c = _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(w2, shift), low),
                                                  _mm_and_si128(_mm_srl_epi32(w3, shift), low));
                const __m128i value = _mm_packus_epi16(a, c);
                // Reads 16 thresholds even when only one output byte is left, so a threshold row
                // must be readable to the end of that step.
                const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(thr[ink] + 8 * b));
                // The saturating difference is 0 exactly where the value is not above the
                // threshold; inverting the mask leaves the pixels to print. A value of 100 prints
                // against threshold 99 but not against 100.
                const __m128i below = _mm_cmpeq_epi8(_mm_subs_epu8(value, t), _mm_setzero_si128());
                const unsigned mask = ~static_cast<unsigned>(_mm_movemask_epi8(below)) & 0xFFFFu;
#else
                unsigned mask = 0;
                for (int k = 0; k < 16; ++k)
                    if (thr[ink][8 * b + k] < ((v[k] >> (8 * ink)) & 0xFF)) mask |= 1u << k;
#endif
                any[ink] |= mask;
                out[ink][b] = kReversed[mask & 0xFF];
                // The last step may cover only 8 real pixels; the second byte then lies outside
                // this range and must not be written.
                if (b + 1 < bytes) out[ink][b + 1] = kReversed[mask >> 8];
            }
        }
        std::uint8_t occurred = 0;
        for (int ink = 0; ink < 4; ++ink)
            if (any[ink]) occurred |= kInkBits[ink];
        return occurred;
    }

    BandProc& s_;
    alignas(16) std::array<std::uint32_t, kChunk + 16> values_{};
};

// Band rows [first, last] that carry ink among rows [from, to), looking at `bytes` bytes
// of each row; last < first when every row is white.
WhiteRowBounds ink_rows(const std::uint8_t* pixels, std::int64_t stride, std::int64_t from, std::int64_t to,
                        std::size_t bytes) {
    // An all-white range gives last = first - 1, so the callers' loops don't run and their row
    // count, last - first + 1, comes to 0.
    WhiteRowBounds b{from, from - 1, true};
    std::int64_t y = from;
    while (y < to && leading_white(pixels + y * stride, bytes) == bytes) ++y;
    if (y == to) return b;
    b.first = y;
    std::int64_t z = to - 1;
    while (z > y && leading_white(pixels + z * stride, bytes) == bytes) --z;
    b.last = z;
    return b;
}

// Transposes an 8 x 8 bit block: out[i] bit (7 - k) = in[k] bit (7 - i).
void transpose8(const std::uint8_t in[8], std::uint8_t out[8]) {
    std::uint64_t x = 0;
    // in[0] goes to the top byte. The three steps that follow swap single bits, then pairs, then
    // groups of four across the diagonal. With in[0] = 0x01 and the rest 0, the bit moves from
    // position 56 to 49, 35 and 7, so out[7] becomes 0x80.
    for (int k = 0; k < 8; ++k) x = (x << 8) | in[k];
    std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x = x ^ t ^ (t << 28);
    for (int i = 7; i >= 0; --i) {
        out[i] = static_cast<std::uint8_t>(x);
        x >>= 8;
    }
}

class BandConversion {
public:
    BandConversion(BandProc& s, std::int64_t stride, std::int32_t width, std::int32_t height, const std::uint8_t* pixels)
        : s_(s), stride_(stride), width_(width), height_(height), pixels_(pixels), rows_(s) {}

    bool portrait();
    bool landscape();

private:
    bool encode_stripe(std::uint8_t occurred, std::int64_t rows, std::size_t row_bytes, std::int64_t rows_stride);
    bool encode_plane(int ink, const std::uint8_t* rows, std::int64_t row_count, std::size_t row_bytes);

    BandProc& s_;
    std::int64_t stride_;
    std::int32_t width_, height_;
    const std::uint8_t* pixels_;
    RowConverter rows_;
};

bool resize_zero(std::vector<std::uint8_t>& v, std::size_t size) {
    try {
        // The buffer only grows, and just the first size bytes are cleared. The clearing is needed
        // because white rows are skipped during conversion, so their bits must already be 0.
        if (v.size() < size) v.resize(size);
    } catch (const std::bad_alloc&) {
        log_text("\t MEMALLOC:fail\r\n");
        return false;
    }
    std::memset(v.data(), 0, size);
    return true;
}

bool BandConversion::encode_plane(int ink, const std::uint8_t* rows, std::int64_t row_count, std::size_t row_bytes) {
    for (std::int64_t done = 0; done < row_count;) {
        // One encode call gets at most 65535 rows; 70000 rows go as 65535 and then 4465.
        const std::int64_t n = std::min<std::int64_t>(row_count - done, 0xFFFF);
        const std::int32_t status = s_.output.encode(s_.codec, ink, rows + done * static_cast<std::int64_t>(row_bytes),
                                                     static_cast<std::uint32_t>(n));
        if (status == kCodecParameterError) {
            log_text("\t pfnCompress: parameter error\r\n");
            return false;
        }
        if (status != kCodecFinished) {
            log_text("\t pfnCompress: fail\r\n");
            return false;
        }
        done += n;
    }
    return true;
}

// Encodes the stripe's planes: those that took ink now, and those started before. A
// plane that starts late first gets blank rows for the page so far.
bool BandConversion::encode_stripe(std::uint8_t occurred, std::int64_t rows, std::size_t row_bytes,
                                   std::int64_t plane_stride) {
    SectionScope timing(s_.timers, Section::CodecJbigBitmap);
    for (int ink = 0; ink < 4; ++ink) {
        // A plane once started gets every later stripe, blank or not, so that its rows keep step
        // with the page; a plane that has had no ink yet isn't encoded at all.
        if (!(occurred & kInkBits[ink]) && !s_.output.started(ink)) continue;
        if (!s_.output.started(ink)) {
            if (!resize_zero(s_.blank, static_cast<std::size_t>(kBlankChunkRows) * row_bytes)) return false;
            // rows_done doesn't include the current stripe yet, as the callers add its rows after
            // this method returns. With the order reversed, the blank rows would be too many by
            // one stripe.
            for (std::int64_t done = 0; done < s_.rows_done;) {
                const std::int64_t n = std::min(kBlankChunkRows, s_.rows_done - done);
                encode_plane(ink, s_.blank.data(), n, row_bytes);
                done += n;
            }
        }
        encode_plane(ink, s_.stripe.data() + ink * plane_stride, rows, row_bytes);
        s_.output.mark_started(ink);
    }
    return true;
}

bool BandConversion::portrait() {
    // Rows beyond the page end are cut off, as are columns beyond its width. row_bytes follows the
    // page and not the band, so a narrow band leaves the rest of each output row blank.
    const std::int64_t rows = std::min<std::int64_t>(height_, s_.page_height - s_.rows_done);
    const std::int64_t cols = std::min(width_, s_.page_width);
    const std::size_t row_bytes = (static_cast<std::size_t>(s_.page_width) + 7) / 8;
    const std::size_t scan_bytes = static_cast<std::size_t>(3 * cols);
    const std::int64_t stripe_rows = std::min(rows, kStripeRows);
    for (std::int64_t r0 = 0; r0 < rows; r0 += stripe_rows) {
        const std::int64_t n = std::min(stripe_rows, rows - r0);
        // The four planes lie one after another in stripe, each n rows long. The last stripe may
        // be shorter, so the spacing is worked out anew for each one.
        const std::int64_t plane_stride = n * static_cast<std::int64_t>(row_bytes);
        if (!resize_zero(s_.stripe, 4 * static_cast<std::size_t>(plane_stride))) return false;
        {
            SectionScope timing(s_.timers, Section::CalcUpBottomOffset);
            s_.bounds = ink_rows(pixels_, stride_, r0, r0 + n, scan_bytes);
        }
        // White pixels are counted in three parts that don't overlap: whole rows here, the margins
        // of each row below, and white pixels between the margins in the converter.
        s_.counters.white += static_cast<std::uint64_t>((n - (s_.bounds.last - s_.bounds.first + 1)) * cols);
        std::uint8_t occurred = 0;
        {
            SectionScope timing(s_.timers, Section::MfpYcc24ToCmyk4);
            for (std::int64_t y = s_.bounds.first; y <= s_.bounds.last; ++y) {
                const std::uint8_t* row = pixels_ + y * stride_;
                const std::int64_t lead = static_cast<std::int64_t>(leading_white(row, scan_bytes) / 3);
                const std::int64_t trail = lead == cols ? 0 : static_cast<std::int64_t>(trailing_white(row, scan_bytes) / 3);
                s_.counters.white += static_cast<std::uint64_t>(lead + trail);
                if (lead == cols) continue;
                RowJob job{row, {}, {}, lead, cols - trail};
                for (int ink = 0; ink < 4; ++ink) {
                    job.thr[static_cast<std::size_t>(ink)] = s_.planes.row(ink, y);
                    job.out[static_cast<std::size_t>(ink)] =
                        s_.stripe.data() + ink * plane_stride + (y - r0) * static_cast<std::int64_t>(row_bytes);
                }
                occurred |= rows_.convert(job);
            }
        }
        if (!encode_stripe(occurred, n, row_bytes, plane_stride)) return false;
        s_.rows_done += n;
    }
    return true;
}

// Landscape: band column c becomes page row rows_done + c, band row y page column
// (used rows - 1 - y); the band is turned a quarter clockwise.
bool BandConversion::landscape() {
    // Page rows run along the band's width here, so the width is measured against what is left of
    // page_width and the height against page_height.
    const std::int64_t rows = std::min<std::int64_t>(width_, s_.page_width - s_.rows_done);
    const std::int64_t used = std::min(height_, s_.page_height);
    const std::size_t row_bytes = (static_cast<std::size_t>(s_.page_height) + 7) / 8;
    const std::int64_t used8 = round8(used);
    const std::int64_t stripe_rows = std::min(rows, kStripeRows);
    {
        SectionScope timing(s_.timers, Section::CalcUpBottomOffset);
        // One search serves all stripes of the band. A row inside the bounds can still be white
        // within one stripe, which the lead == n test catches.
        s_.bounds = ink_rows(pixels_, stride_, 0, used, static_cast<std::size_t>(3 * rows));
    }
    for (std::int64_t c0 = 0; c0 < rows; c0 += stripe_rows) {
        const std::int64_t n = std::min(stripe_rows, rows - c0);
        const std::int64_t n8 = round8(n);
        const std::int64_t turn_bytes = (n + 7) / 8;
        const std::int64_t turn_stride = used8 * turn_bytes;
        // The turn writes whole blocks of 8 rows, so the plane has room for n rounded up: 20
        // columns take 3 bytes per turned row and 24 output rows, of which 20 are encoded.
        const std::int64_t plane_stride = n8 * static_cast<std::int64_t>(row_bytes);
        if (!resize_zero(s_.turn, 4 * static_cast<std::size_t>(turn_stride))) return false;
        if (!resize_zero(s_.stripe, 4 * static_cast<std::size_t>(plane_stride))) return false;
        s_.counters.white += static_cast<std::uint64_t>((used - (s_.bounds.last - s_.bounds.first + 1)) * n);
        std::uint8_t occurred = 0;
        {
            SectionScope timing(s_.timers, Section::MfpYcc24ToCmyk4);
            const std::size_t scan_bytes = static_cast<std::size_t>(3 * n);
            for (std::int64_t y = s_.bounds.first; y <= s_.bounds.last; ++y) {
                const std::uint8_t* row = pixels_ + y * stride_ + 3 * c0;
                const std::int64_t lead = static_cast<std::int64_t>(leading_white(row, scan_bytes) / 3);
                const std::int64_t trail = lead == n ? 0 : static_cast<std::int64_t>(trailing_white(row, scan_bytes) / 3);
                s_.counters.white += static_cast<std::uint64_t>(lead + trail);
                if (lead == n) continue;
                RowJob job{row, {}, {}, lead, n - trail};
                for (int ink = 0; ink < 4; ++ink) {
                    job.thr[static_cast<std::size_t>(ink)] = s_.planes.row(ink, y) + c0;
                    // Storing the rows bottom up is half of the turn, and the transpose below is
                    // the other half. With 100 used rows, band row 0 goes to page column 99 and
                    // row 99 to column 0.
                    job.out[static_cast<std::size_t>(ink)] = s_.turn.data() + ink * turn_stride + (used - 1 - y) * turn_bytes;
                }
                occurred |= rows_.convert(job);
            }
        }
        {
            SectionScope timing(s_.timers, Section::GDILandscapeBitmap);
            for (int ink = 0; ink < 4; ++ink) {
                // Has to stay the same condition as in encode_stripe: a plane skipped here is left
                // out there too, and one encoded there must have been turned.
                if (!(occurred & kInkBits[ink]) && !s_.output.started(ink)) continue;
                const std::uint8_t* from = s_.turn.data() + ink * turn_stride;
                std::uint8_t* to = s_.stripe.data() + ink * plane_stride;
                std::uint8_t in[8], out[8];
                for (std::int64_t jb = 0; jb < used8 / 8; ++jb) {
                    for (std::int64_t rb = 0; rb < turn_bytes; ++rb) {
                        // A block is byte rb of 8 successive turned rows; it becomes byte jb of 8
                        // successive page rows.
                        for (int k = 0; k < 8; ++k) in[k] = from[(8 * jb + k) * turn_bytes + rb];
                        transpose8(in, out);
                        for (int i = 0; i < 8; ++i) to[(8 * rb + i) * static_cast<std::int64_t>(row_bytes) + jb] = out[i];
                    }
                }
            }
        }
        if (!encode_stripe(occurred, n, row_bytes, plane_stride)) return false;
        s_.rows_done += n;
    }
    return true;
}

}  // namespace

bool convert_band(BandProc& s, std::int64_t stride, std::int32_t width, std::int32_t height, std::int64_t x0,
                  std::int64_t y0, const std::uint8_t* pixels) {
    if (pixels == nullptr || !s.output.open() || s.codec == nullptr) return false;
    if (width < 0 || height < 0) return false;
    // The interval was started at the end of an earlier call; the flag keeps the first call from
    // stopping a timer that was never started here.
    if (s.between_bands) s.timers.stop(Section::BetweenBand);
    SectionScope timing(s.timers, Section::DoConvertBand);
    s.counters = ConversionCounters{};
    s.counters.pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    s.bounds = WhiteRowBounds{};
    const std::int64_t page_rows = s.landscape ? s.page_width : s.page_height;
    bool ok = true;
    // An empty band, or one past the page end, is accepted and ignored: no rows are added and the
    // result is true.
    if (width > 0 && height > 0 && s.rows_done < page_rows) {
        // Rows must not overlap: a stride shorter than a row is refused.
        const std::int64_t row_bytes = 3 * static_cast<std::int64_t>(width);
        // A negative stride, for rows stored upwards in memory, is accepted as long as its size
        // covers a row. For a width of 100 a row takes 300 bytes, so 300 and -300 pass while 299
        // and -299 don't.
        if (stride < row_bytes && -stride < row_bytes) return false;
        {
            SectionScope dither_timing(s.timers, Section::ResetDitherTable);
            // Columns beyond the page are never converted, so a band wider than the page
            // costs no more than the page.
            if (!s.planes.prepare(std::min(width, s.page_width), x0, y0)) {
                log_text("\t MEMALLOC:fail\r\n");
                return false;
            }
        }
        BandConversion conversion(s, stride, width, height, pixels);
        ok = s.landscape ? conversion.landscape() : conversion.portrait();
    }
    log_text("Escape Count Image Info:ALL:%ld, W:%ld,B:%ld,CalcDot:%ld\r\n", static_cast<long>(s.counters.pixels),
             static_cast<long>(s.counters.white), static_cast<long>(s.counters.black),
             static_cast<long>(s.counters.cache_misses));
    s.timers.start(Section::BetweenBand);
    s.between_bands = true;
    return ok;
}

}  // namespace bandconv
