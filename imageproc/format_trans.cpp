// Format translation between the RGB layouts and YCbCr 4:2:2.
//
// Each conversion is a row kernel over chunks of pixels held as planes, so the loops stay
// simple enough for the vectoriser. In place (Destination equal to Source) rows run
// forward when the data shrinks (a destination row never reaches the next source row)
// and backward when it grows; the interleaved kernels then work straight over their
// input, the others build each row in a staging row and copy it over.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "imageproc/block_rule.h"
#include "imageproc/kernel_clones.h"
#include "imageproc/operations.h"
#include "imageproc/parallel_rows.h"
#include "imageproc/ycc.h"

namespace m3::imageproc {
namespace {

using u8 = std::uint8_t;

constexpr std::uint32_t kBandRows = 32;  // fewer rows a band are not worth a thread

// Bytes a pixel from the bits of a format code; 0 for a code that has none of them.
std::uint32_t bytes_per_pixel(u8 format) {
    if (format & 0x90) return 3;
    if (format & 0x20) return 2;
    return 0;
}

// Rows are converted in chunks of pixels held as one array a sample (planes): the
// gather, the arithmetic and the scatter are then each a simple loop.
constexpr std::size_t kChunk = 128;  // pixels; even, so chunks hold whole pairs

struct RgbPlanes {
    u8 r[kChunk], g[kChunk], b[kChunk];
};

// R, G, B of n interleaved pixels (R at offset ROff and B at BOff of each triple).
template <int ROff, int BOff>
M3_ALWAYS_INLINE inline void gather_triples(const u8* __restrict in, std::size_t n, RgbPlanes& p) {
    for (std::size_t x = 0; x < n; ++x) {
        p.r[x] = in[3 * x + ROff];
        p.g[x] = in[3 * x + 1];
        p.b[x] = in[3 * x + BOff];
    }
}

// Pairs of YCbCr 4:2:2 from n pixels (n even); chroma from each pair's first pixel.
M3_ALWAYS_INLINE inline void planes_to_ycc(const RgbPlanes& p, std::size_t n, u8* __restrict out) {
    u8 y[kChunk], cb[kChunk / 2], cr[kChunk / 2];
    for (std::size_t x = 0; x < n; ++x) y[x] = static_cast<u8>(ycc::lanes::luma(p.r[x], p.g[x], p.b[x]));
    for (std::size_t k = 0; k < n / 2; ++k) {
        cb[k] = static_cast<u8>(ycc::lanes::chroma_blue(p.r[2 * k], p.g[2 * k], p.b[2 * k]));
        cr[k] = static_cast<u8>(ycc::lanes::chroma_red(p.r[2 * k], p.g[2 * k], p.b[2 * k]));
    }
    for (std::size_t k = 0; k < n / 2; ++k) {
        out[4 * k + 0] = y[2 * k];
        out[4 * k + 1] = cb[k];
        out[4 * k + 2] = y[2 * k + 1];
        out[4 * k + 3] = cr[k];
    }
}

// An odd last chunk gets its last pixel twice, so the last pair repeats it.
M3_ALWAYS_INLINE inline std::size_t pad_to_pair(RgbPlanes& p, std::size_t n) {
    if ((n & 1u) == 0) return n;
    p.r[n] = p.r[n - 1];
    p.g[n] = p.g[n - 1];
    p.b[n] = p.b[n - 1];
    return n + 1;
}

// Interleaved R, G, B (or B, G, R) to YCbCr 4:2:2. Chunks run forward and each is read
// whole before its output is written, so the output may lie over the input (in place).
template <int ROff, int BOff>
M3_ALWAYS_INLINE inline void triples_row_to_ycc(const u8* in, u8* out, std::uint32_t width) {
    RgbPlanes p;
    for (std::size_t x = 0; x < width; x += kChunk) {
        const std::size_t n = std::min<std::size_t>(kChunk, width - x);
        gather_triples<ROff, BOff>(in + 3 * x, n, p);
        planes_to_ycc(p, pad_to_pair(p, n), out + 2 * x);
    }
}

// Line planes to YCbCr 4:2:2.
M3_KERNEL_CLONES void planes_row_to_ycc(const u8* __restrict r, const u8* __restrict g, const u8* __restrict b,
                                        u8* __restrict out, std::uint32_t width) {
    RgbPlanes p;
    for (std::size_t x = 0; x < width; x += kChunk) {
        const std::size_t n = std::min<std::size_t>(kChunk, width - x);
        std::memcpy(p.r, r + x, n);
        std::memcpy(p.g, g + x, n);
        std::memcpy(p.b, b + x, n);
        planes_to_ycc(p, pad_to_pair(p, n), out + 2 * x);
    }
}

// Y, Cb, Cr of a chunk: Y per pixel, chroma per pair.
struct YccPlanes {
    u8 y[kChunk], cb[kChunk / 2], cr[kChunk / 2];
};

// n pixels (n even) of RGB from the planes, written as triples (R at ROff, B at BOff).
template <int ROff, int BOff>
M3_ALWAYS_INLINE inline void ycc_to_triples(const YccPlanes& p, std::size_t n, u8* __restrict out) {
    // Each pair's chroma deltas, once for each of its two pixels.
    std::int16_t dr[kChunk], dg[kChunk], db[kChunk];
    for (std::size_t k = 0; k < n / 2; ++k) {
        dr[2 * k] = dr[2 * k + 1] = ycc::lanes::red_delta(p.cr[k]);
        dg[2 * k] = dg[2 * k + 1] = ycc::lanes::green_delta(p.cb[k], p.cr[k]);
        db[2 * k] = db[2 * k + 1] = ycc::lanes::blue_delta(p.cb[k]);
    }
    u8 r[kChunk], g[kChunk], b[kChunk];
    for (std::size_t x = 0; x < n; ++x) {
        r[x] = ycc::lanes::clamp_sample(static_cast<std::int16_t>(p.y[x] + dr[x]));
        g[x] = ycc::lanes::clamp_sample(static_cast<std::int16_t>(p.y[x] + dg[x]));
        b[x] = ycc::lanes::clamp_sample(static_cast<std::int16_t>(p.y[x] + db[x]));
    }
    for (std::size_t x = 0; x < n; ++x) {
        out[3 * x + ROff] = r[x];
        out[3 * x + 1] = g[x];
        out[3 * x + BOff] = b[x];
    }
}

// Interleaved YCbCr 4:2:2 to interleaved RGB or BGR. An odd last pixel is computed with
// its pair but only its own three bytes are written. Chunks run from the last to the
// first and each is read whole before its output is written, so the output may lie over
// the input (in place: the data grows).
template <int ROff, int BOff>
M3_ALWAYS_INLINE inline void ycc_row_to_triples(const u8* in, u8* out, std::uint32_t width) {
    YccPlanes p;
    const std::size_t chunks = (std::size_t{width} + kChunk - 1) / kChunk;
    for (std::size_t c = chunks; c-- > 0;) {
        const std::size_t x = c * kChunk;
        const std::size_t n = std::min<std::size_t>(kChunk, width - x);
        const std::size_t pairs = (n + 1) / 2;
        const u8* pair = in + 2 * x;
        for (std::size_t k = 0; k < pairs; ++k) {
            p.y[2 * k] = pair[4 * k];
            p.cb[k] = pair[4 * k + 1];
            p.y[2 * k + 1] = pair[4 * k + 2];
            p.cr[k] = pair[4 * k + 3];
        }
        if (n & 1u) {
            u8 last[6];
            ycc_to_triples<ROff, BOff>(p, n - 1, out + 3 * x);
            YccPlanes tail{};
            tail.y[0] = tail.y[1] = p.y[n - 1];
            tail.cb[0] = p.cb[pairs - 1];
            tail.cr[0] = p.cr[pairs - 1];
            ycc_to_triples<ROff, BOff>(tail, 2, last);
            std::memcpy(out + 3 * (x + n - 1), last, 3);
        } else {
            ycc_to_triples<ROff, BOff>(p, n, out + 3 * x);
        }
    }
}

// The interleaved kernels, one function each for the per-target clones.
M3_KERNEL_CLONES void rgb_row_to_ycc(const u8* in, u8* out, std::uint32_t width) { triples_row_to_ycc<0, 2>(in, out, width); }
M3_KERNEL_CLONES void bgr_row_to_ycc(const u8* in, u8* out, std::uint32_t width) { triples_row_to_ycc<2, 0>(in, out, width); }
M3_KERNEL_CLONES void ycc_row_to_rgb(const u8* in, u8* out, std::uint32_t width) { ycc_row_to_triples<0, 2>(in, out, width); }
M3_KERNEL_CLONES void ycc_row_to_bgr(const u8* in, u8* out, std::uint32_t width) { ycc_row_to_triples<2, 0>(in, out, width); }

// Planar YCbCr 4:2:2 (a Y line and half-length Cb and Cr lines) to RGB.
void planar_ycc_row_to_rgb(const u8* __restrict y, const u8* __restrict cb, const u8* __restrict cr,
                           u8* __restrict out, std::uint32_t width) {
    const std::size_t pairs = width / 2;
    for (std::size_t k = 0; k < pairs; ++k) {
        const ycc::ChromaDelta d = ycc::chroma_delta(cb[k], cr[k]);
        for (std::size_t i = 0; i < 2; ++i) {
            u8* o = out + 3 * (2 * k + i);
            const int yv = y[2 * k + i];
            o[0] = ycc::clamp_sample(yv + d.r);
            o[1] = ycc::clamp_sample(yv + d.g);
            o[2] = ycc::clamp_sample(yv + d.b);
        }
    }
    if (width & 1u) {
        const ycc::ChromaDelta d = ycc::chroma_delta(cb[pairs], cr[pairs]);
        u8* o = out + 3 * (2 * pairs);
        const int yv = y[2 * pairs];
        o[0] = ycc::clamp_sample(yv + d.r);
        o[1] = ycc::clamp_sample(yv + d.g);
        o[2] = ycc::clamp_sample(yv + d.b);
    }
}

void reorder_row_to_yycc(const u8* __restrict in, u8* __restrict out, std::uint32_t width) {
    const std::uint32_t pairs = (width + 1) / 2;
    for (std::uint32_t k = 0; k < pairs; ++k) {
        out[4 * k + 0] = in[4 * k + 0];
        out[4 * k + 1] = in[4 * k + 2];
        out[4 * k + 2] = in[4 * k + 1];
        out[4 * k + 3] = in[4 * k + 3];
    }
}

void planes_row_to_rgb(const u8* __restrict r, const u8* __restrict g, const u8* __restrict b,
                       u8* __restrict out, std::uint32_t width) {
    for (std::uint32_t x = 0; x < width; ++x) {
        out[3 * x + 0] = r[x];
        out[3 * x + 1] = g[x];
        out[3 * x + 2] = b[x];
    }
}

void planar_ycc_row_to_interleaved(const u8* __restrict y, const u8* __restrict cb, const u8* __restrict cr,
                                   u8* __restrict out, std::uint32_t width) {
    const std::uint32_t pairs = width / 2;
    for (std::uint32_t k = 0; k < pairs; ++k) {
        out[4 * k + 0] = y[2 * k];
        out[4 * k + 1] = cb[k];
        out[4 * k + 2] = y[2 * k + 1];
        out[4 * k + 3] = cr[k];
    }
    if (width & 1u) {
        u8* o = out + 4 * pairs;
        o[0] = o[2] = y[2 * pairs];
        o[1] = cb[pairs];
        o[3] = cr[pairs];
    }
}

enum class Conversion {
    None,
    RgbToYcc,
    BgrToYcc,
    RgbPlanesToYcc,
    BgrPlanesToYcc,
    YccToRgb,
    YccToBgr,
    YccToYycc,
    RgbPlanesToRgb,
    PlanarYccToRgb,
    PlanarYccToYcc,
};

std::optional<Conversion> conversion_for(u8 source, u8 destination) {
    struct Pair {
        u8 source, destination;
        Conversion conversion;
    };
    static constexpr Pair kPairs[] = {
        {kFormatRgb, kFormatRgb, Conversion::None},
        {kFormatYcc422, kFormatYcc422, Conversion::None},
        {kFormatRgb, kFormatYcc422, Conversion::RgbToYcc},
        {kFormatBgr, kFormatYcc422, Conversion::BgrToYcc},
        {kFormatRgbPlanar, kFormatYcc422, Conversion::RgbPlanesToYcc},
        {kFormatBgrPlanar, kFormatYcc422, Conversion::BgrPlanesToYcc},
        {kFormatYcc422, kFormatRgb, Conversion::YccToRgb},
        {kFormatYcc422, kFormatBgr, Conversion::YccToBgr},
        {kFormatYcc422, kFormatYcc422Yycc, Conversion::YccToYycc},
        {kFormatRgbPlanar, kFormatRgb, Conversion::RgbPlanesToRgb},
        {kFormatYcc422Planar, kFormatRgb, Conversion::PlanarYccToRgb},
        {kFormatYcc422Planar, kFormatYcc422, Conversion::PlanarYccToYcc},
    };
    for (const Pair& pair : kPairs) {
        if (pair.source == source && pair.destination == destination) return pair.conversion;
    }
    return std::nullopt;
}

// Distance between two source rows, in bytes.
std::uint64_t source_stride(Conversion c, std::uint32_t row_length) {
    switch (c) {
        case Conversion::YccToRgb:
        case Conversion::YccToBgr:
        case Conversion::YccToYycc:
        case Conversion::PlanarYccToRgb:
        case Conversion::PlanarYccToYcc:
            return std::uint64_t{round_up_even(row_length)} * 2;
        default:
            return std::uint64_t{row_length} * 3;
    }
}

// Bytes of one destination row (rows are packed).
std::uint64_t destination_row_bytes(u8 destination, std::uint32_t width) {
    if (destination == kFormatRgb || destination == kFormatBgr) return std::uint64_t{width} * 3;
    return std::uint64_t{round_up_even(width)} * 2;
}

void convert_row(Conversion c, const u8* src, u8* out, std::uint32_t width, std::uint32_t row_length) {
    const std::uint32_t even_length = round_up_even(row_length);
    const std::uint32_t half_length = (row_length + 1) / 2;
    switch (c) {
        case Conversion::None:
            break;
        case Conversion::RgbToYcc:
            rgb_row_to_ycc(src, out, width);
            break;
        case Conversion::BgrToYcc:
            bgr_row_to_ycc(src, out, width);
            break;
        case Conversion::RgbPlanesToYcc:
            planes_row_to_ycc(src, src + row_length, src + 2 * row_length, out, width);
            break;
        case Conversion::BgrPlanesToYcc:
            planes_row_to_ycc(src + 2 * row_length, src + row_length, src, out, width);
            break;
        case Conversion::YccToRgb:
            ycc_row_to_rgb(src, out, width);
            break;
        case Conversion::YccToBgr:
            ycc_row_to_bgr(src, out, width);
            break;
        case Conversion::YccToYycc:
            reorder_row_to_yycc(src, out, width);
            break;
        case Conversion::RgbPlanesToRgb:
            planes_row_to_rgb(src, src + row_length, src + 2 * row_length, out, width);
            break;
        case Conversion::PlanarYccToRgb:
            planar_ycc_row_to_rgb(src, src + even_length, src + even_length + half_length, out, width);
            break;
        case Conversion::PlanarYccToYcc:
            planar_ycc_row_to_interleaved(src, src + even_length, src + even_length + half_length, out, width);
            break;
    }
}

// How a row kernel may run over its own input: chunks forward with the output at or
// before the input, chunks backward with the output at or after it, or not at all.
enum class InPlace { Forward, Backward, Staged };

InPlace in_place_order(Conversion c) {
    switch (c) {
        case Conversion::RgbToYcc:
        case Conversion::BgrToYcc:
            return InPlace::Forward;
        case Conversion::YccToRgb:
        case Conversion::YccToBgr:
            return InPlace::Backward;
        default:
            return InPlace::Staged;
    }
}

// Whether two byte ranges share any byte.
bool overlap(const u8* a, std::uint64_t a_size, const u8* b, std::uint64_t b_size) {
    const auto ia = reinterpret_cast<std::uintptr_t>(a);
    const auto ib = reinterpret_cast<std::uintptr_t>(b);
    return ia < ib + b_size && ib < ia + a_size;
}

}  // namespace

ResultCode translate_format(ImageProcParam& p) {
    const std::optional<Conversion> known = conversion_for(p.SourceFormat, p.DestinationFormat);
    if (bytes_per_pixel(p.SourceFormat) == 0 || bytes_per_pixel(p.DestinationFormat) == 0 || !known) {
        return IMGPROC_BAD_FORMAT;
    }
    const Conversion c = *known;
    const std::uint32_t rows = rows_to_do(p);
    if (p.Width == 0 || rows == 0 || p.RowLength < 0 || static_cast<std::uint32_t>(p.RowLength) < p.Width) {
        return IMGPROC_BAD_SIZE;
    }
    const std::uint32_t row_length = static_cast<std::uint32_t>(p.RowLength);
    const std::uint64_t dst_row = destination_row_bytes(p.DestinationFormat, p.Width);
    if (std::uint64_t{p.Capacity} < dst_row * rows) return IMGPROC_BAD_SIZE;
    const ResultCode verdict = end_of_block(p);
    if (verdict != IMGPROC_OK && verdict != IMGPROC_CONTINUE) return verdict;

    p.OutputBytes = 0;
    if (c == Conversion::None) return verdict;
    if (p.Source == nullptr || p.Destination == nullptr) return IMGPROC_BAD_SIZE;

    const std::uint64_t src_stride = source_stride(c, row_length);
    const bool in_place = overlap(p.Source, src_stride * rows, p.Destination, dst_row * rows);
    const InPlace order = in_place_order(c);
    auto convert_rows = [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t j = first; j < end; ++j) {
            convert_row(c, p.Source + j * src_stride, p.Destination + j * dst_row, p.Width, row_length);
        }
    };
    if (!in_place) {
        for_each_band(rows, band_count(rows, kBandRows), [&](std::uint32_t a, std::uint32_t b, int) { convert_rows(a, b); });
    } else if (order == InPlace::Forward && dst_row < src_stride && p.Destination <= p.Source) {
        // Rows [s, e) whose output ends before the first of their sources only overwrite
        // sources already converted, so they may go in bands; such runs grow by
        // src_stride / dst_row each. The rows before the first run go one by one.
        const std::uint64_t offset = static_cast<std::uint64_t>(p.Source - p.Destination);
        std::uint32_t s = std::min<std::uint32_t>(rows, kBandRows * static_cast<std::uint32_t>(worker_count()));
        convert_rows(0, s);
        while (s < rows) {
            // The largest e with dst_row * e <= offset + src_stride * s.
            const std::uint64_t fits = (offset + src_stride * s) / dst_row;
            const std::uint32_t e = static_cast<std::uint32_t>(std::min<std::uint64_t>(rows, fits));
            if (e <= s) {  // rows too narrow to gain on their sources: the rest one by one
                convert_rows(s, rows);
                break;
            }
            for_each_band(e - s, band_count(e - s, kBandRows),
                          [&](std::uint32_t a, std::uint32_t b, int) { convert_rows(s + a, s + b); });
            s = e;
        }
    } else if (order == InPlace::Forward && dst_row <= src_stride) {
        convert_rows(0, rows);
    } else if (order == InPlace::Backward && dst_row >= src_stride) {
        for (std::uint32_t j = rows; j-- > 0;) {
            convert_row(c, p.Source + j * src_stride, p.Destination + j * dst_row, p.Width, row_length);
        }
    } else {
        // Shrinking data runs forward, growing data backward, each row through staging.
        std::vector<u8> staging(dst_row);
        const bool forward = dst_row <= src_stride;
        for (std::uint32_t n = 0; n < rows; ++n) {
            const std::uint32_t j = forward ? n : rows - 1 - n;
            convert_row(c, p.Source + j * src_stride, staging.data(), p.Width, row_length);
            std::memcpy(p.Destination + j * dst_row, staging.data(), dst_row);
        }
    }
    p.OutputBytes = static_cast<std::uint32_t>(dst_row * rows);
    return verdict;
}

}  // namespace m3::imageproc
