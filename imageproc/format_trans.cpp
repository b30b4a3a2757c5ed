// Format translation between the RGB layouts and YCbCr 4:2:2.
//
// Each conversion is a row kernel that reads one source row and writes one destination
// row into memory it does not share with the source, so the loops stay simple enough for
// the vectoriser. In place (Destination equal to Source) a row is built in a staging row
// and then copied over: rows run forward when the data shrinks (a destination row never
// reaches the next source row) and backward when it grows.
#include <cstring>
#include <optional>
#include <vector>

#include "imageproc/block_rule.h"
#include "imageproc/operations.h"
#include "imageproc/ycc.h"

namespace m3::imageproc {
namespace {

using u8 = std::uint8_t;

// Bytes a pixel from the bits of a format code; 0 for a code that has none of them.
std::uint32_t bytes_per_pixel(u8 format) {
    if (format & 0x90) return 3;
    if (format & 0x20) return 2;
    return 0;
}

// Interleaved or line-plane RGB to YCbCr 4:2:2. The three pointers address the first R,
// G and B sample; Step is the distance between two pixels' samples.
template <int Step>
void rgb_row_to_ycc(const u8* __restrict r, const u8* __restrict g, const u8* __restrict b,
                    u8* __restrict out, std::uint32_t width) {
    const std::uint32_t pairs = width / 2;
    for (std::uint32_t k = 0; k < pairs; ++k) {
        const std::uint32_t i0 = 2 * k * Step;
        const std::uint32_t i1 = i0 + Step;
        const int r0 = r[i0], g0 = g[i0], b0 = b[i0];
        const int r1 = r[i1], g1 = g[i1], b1 = b[i1];
        out[4 * k + 0] = static_cast<u8>(ycc::luma(r0, g0, b0));
        out[4 * k + 1] = static_cast<u8>(ycc::chroma_blue(r0, g0, b0));
        out[4 * k + 2] = static_cast<u8>(ycc::luma(r1, g1, b1));
        out[4 * k + 3] = static_cast<u8>(ycc::chroma_red(r0, g0, b0));
    }
    if (width & 1u) {  // the last pair repeats its only pixel
        const std::uint32_t i = 2 * pairs * Step;
        const int r0 = r[i], g0 = g[i], b0 = b[i];
        u8* o = out + 4 * pairs;
        o[0] = o[2] = static_cast<u8>(ycc::luma(r0, g0, b0));
        o[1] = static_cast<u8>(ycc::chroma_blue(r0, g0, b0));
        o[3] = static_cast<u8>(ycc::chroma_red(r0, g0, b0));
    }
}

// One pixel pair's chroma applied to its Y values; R and B swap places for B, G, R output.
template <bool Bgr>
inline void put_pixel(u8* o, int y, const ycc::ChromaDelta& d) {
    o[Bgr ? 2 : 0] = ycc::clamp_sample(y + d.r);
    o[1] = ycc::clamp_sample(y + d.g);
    o[Bgr ? 0 : 2] = ycc::clamp_sample(y + d.b);
}

// Y, Cb, Cr given as separate sequences (Y per pixel, chroma per pair; YStep and CStep
// apart) to interleaved RGB or BGR. An odd last pixel uses its pair's chroma alone.
template <bool Bgr, int YStep, int CStep>
void ycc_row_to_rgb(const u8* __restrict y, const u8* __restrict cb, const u8* __restrict cr,
                    u8* __restrict out, std::uint32_t width) {
    const std::uint32_t pairs = width / 2;
    for (std::uint32_t k = 0; k < pairs; ++k) {
        const ycc::ChromaDelta d = ycc::chroma_delta(cb[k * CStep], cr[k * CStep]);
        put_pixel<Bgr>(out + 6 * k, y[2 * k * YStep], d);
        put_pixel<Bgr>(out + 6 * k + 3, y[(2 * k + 1) * YStep], d);
    }
    if (width & 1u) {
        const ycc::ChromaDelta d = ycc::chroma_delta(cb[pairs * CStep], cr[pairs * CStep]);
        put_pixel<Bgr>(out + 6 * pairs, y[2 * pairs * YStep], d);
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
            rgb_row_to_ycc<3>(src, src + 1, src + 2, out, width);
            break;
        case Conversion::BgrToYcc:
            rgb_row_to_ycc<3>(src + 2, src + 1, src, out, width);
            break;
        case Conversion::RgbPlanesToYcc:
            rgb_row_to_ycc<1>(src, src + row_length, src + 2 * row_length, out, width);
            break;
        case Conversion::BgrPlanesToYcc:
            rgb_row_to_ycc<1>(src + 2 * row_length, src + row_length, src, out, width);
            break;
        case Conversion::YccToRgb:
            ycc_row_to_rgb<false, 2, 4>(src, src + 1, src + 3, out, width);
            break;
        case Conversion::YccToBgr:
            ycc_row_to_rgb<true, 2, 4>(src, src + 1, src + 3, out, width);
            break;
        case Conversion::YccToYycc:
            reorder_row_to_yycc(src, out, width);
            break;
        case Conversion::RgbPlanesToRgb:
            planes_row_to_rgb(src, src + row_length, src + 2 * row_length, out, width);
            break;
        case Conversion::PlanarYccToRgb:
            ycc_row_to_rgb<false, 1, 1>(src, src + even_length, src + even_length + half_length, out, width);
            break;
        case Conversion::PlanarYccToYcc:
            planar_ycc_row_to_interleaved(src, src + even_length, src + even_length + half_length, out, width);
            break;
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
    if (!in_place) {
        for (std::uint32_t j = 0; j < rows; ++j) {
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
