// Rotation of a YCbCr 4:2:2 block by 90, 180 or 270 degrees; any other angle copies.
//
// The input is read as blocks of two rows (P above Q) by one pixel pair. A turned pair
// takes one pixel from each input row, so its chroma is the mean of the two input pairs'.
// An odd last row has no partner: it is paired with itself rather than with whatever
// follows the block in memory.
#include <cstring>
#include <vector>

#include "imageproc/block_rule.h"
#include "imageproc/operations.h"

namespace m3::imageproc {
namespace {

using u8 = std::uint8_t;

struct Pair {
    u8 y0, cb, y1, cr;
};

Pair load(const u8* p) { return {p[0], p[1], p[2], p[3]}; }
void store(u8* p, u8 y0, u8 cb, u8 y1, u8 cr) {
    p[0] = y0;
    p[1] = cb;
    p[2] = y1;
    p[3] = cr;
}
u8 mean(u8 a, u8 b) { return static_cast<u8>((a + b) >> 1); }

struct Geometry {
    std::uint32_t rows;        // R: input rows inside the image
    std::uint32_t row_pairs;   // R2 / 2
    std::uint32_t pairs;       // L2 / 2: pixel pairs an input row
    std::size_t stride;        // L2 * 2 bytes between input rows
};

const u8* input_row(const u8* src, const Geometry& g, std::uint32_t r) {
    return src + std::size_t{r < g.rows ? r : g.rows - 1} * g.stride;
}

void turn_90(const u8* src, u8* dst, const Geometry& g) {
    const std::size_t out_stride = std::size_t{g.row_pairs} * 4;  // R2 pixels
    for (std::uint32_t i = 0; i < g.row_pairs; ++i) {
        const u8* rp = input_row(src, g, 2 * i);
        const u8* rq = input_row(src, g, 2 * i + 1);
        const std::size_t column = std::size_t{g.row_pairs - 1 - i} * 4;
        for (std::uint32_t j = 0; j < g.pairs; ++j) {
            const Pair p = load(rp + 4 * j), q = load(rq + 4 * j);
            const u8 cb = mean(p.cb, q.cb), cr = mean(p.cr, q.cr);
            store(dst + (2 * j) * out_stride + column, q.y0, cb, p.y0, cr);
            store(dst + (2 * j + 1) * out_stride + column, q.y1, cb, p.y1, cr);
        }
    }
}

void turn_270(const u8* src, u8* dst, const Geometry& g) {
    const std::size_t out_stride = std::size_t{g.row_pairs} * 4;
    const std::size_t out_rows = std::size_t{g.pairs} * 2;  // L2
    for (std::uint32_t i = 0; i < g.row_pairs; ++i) {
        const u8* rp = input_row(src, g, 2 * i);
        const u8* rq = input_row(src, g, 2 * i + 1);
        const std::size_t column = std::size_t{i} * 4;
        for (std::uint32_t j = 0; j < g.pairs; ++j) {
            const Pair p = load(rp + 4 * j), q = load(rq + 4 * j);
            const u8 cb = mean(p.cb, q.cb), cr = mean(p.cr, q.cr);
            store(dst + (out_rows - 2 - 2 * j) * out_stride + column, p.y1, cb, q.y1, cr);
            store(dst + (out_rows - 1 - 2 * j) * out_stride + column, p.y0, cb, q.y0, cr);
        }
    }
}

void mirror_row(const u8* in, u8* out, std::uint32_t pairs) {
    for (std::uint32_t j = 0; j < pairs; ++j) {
        const Pair p = load(in + 4 * j);
        store(out + 4 * (pairs - 1 - j), p.y1, p.cb, p.y0, p.cr);
    }
}

void turn_180(const u8* src, u8* dst, const Geometry& g) {
    const std::uint32_t out_rows = g.row_pairs * 2;
    for (std::uint32_t i = 0; i < g.row_pairs; ++i) {
        mirror_row(input_row(src, g, 2 * i + 1), dst + (out_rows - 2 - 2 * i) * g.stride, g.pairs);
        mirror_row(input_row(src, g, 2 * i), dst + (out_rows - 1 - 2 * i) * g.stride, g.pairs);
    }
}

void copy_rows(const u8* src, u8* dst, const Geometry& g) {
    for (std::uint32_t r = 0; r < g.row_pairs * 2; ++r) {
        std::memcpy(dst + r * g.stride, input_row(src, g, r), g.stride);
    }
}

}  // namespace

ResultCode rotate(ImageProcParam& p) {
    if (p.SourceFormat != kFormatYcc422 || p.DestinationFormat != kFormatYcc422) return IMGPROC_BAD_FORMAT;
    const std::uint32_t rows = rows_to_do(p);
    if (rows == 0 || p.RowLength <= 0) return IMGPROC_BAD_SIZE;
    const Geometry g{rows, round_up_even(rows) / 2, round_up_even(static_cast<std::uint32_t>(p.RowLength)) / 2,
                     std::size_t{round_up_even(static_cast<std::uint32_t>(p.RowLength))} * 2};
    const std::uint64_t out_bytes = std::uint64_t{g.pairs} * 2 * g.row_pairs * 2 * 2;
    if (out_bytes > p.Capacity) return IMGPROC_BAD_SIZE;
    const ResultCode verdict = end_of_block(p);
    if (verdict != IMGPROC_OK && verdict != IMGPROC_CONTINUE) return verdict;
    if (p.Source == nullptr || p.Destination == nullptr) return IMGPROC_BAD_SIZE;

    // Turning cannot run in place; a shared buffer is read from a copy.
    const std::size_t in_bytes = std::size_t{rows} * g.stride;
    const auto s = reinterpret_cast<std::uintptr_t>(p.Source);
    const auto d = reinterpret_cast<std::uintptr_t>(p.Destination);
    std::vector<u8> copy;
    const u8* src = p.Source;
    if (s < d + out_bytes && d < s + in_bytes) {
        copy.assign(p.Source, p.Source + in_bytes);
        src = copy.data();
    }
    switch (p.RotateAngle) {
        case 90: turn_90(src, p.Destination, g); break;
        case 180: turn_180(src, p.Destination, g); break;
        case 270: turn_270(src, p.Destination, g); break;
        default: copy_rows(src, p.Destination, g); break;
    }
    p.OutputBytes = static_cast<std::uint32_t>(out_bytes);
    return verdict;
}

}  // namespace m3::imageproc
