// Edge enhancement of the luminance of a YCbCr 4:2:2 image.
//
// Every interior Y sample moves by a quarter of the table values of its differences to
// the four neighbours, all read from the unsharpened image. The image's first and last
// rows, each row's first and last Y, every chroma byte and every sample outside the
// record's region stay as they are.
//
// A whole image in one block needs only LineBufferA: in place, a row's results wait
// there until the row below has been computed (a one-row delay). An image in several
// blocks hands its last two source rows over in LineBufferB; each later block starts
// its output with the row that was waiting for this block's first row.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "imageproc/block_rule.h"
#include "imageproc/edge_level.h"
#include "imageproc/edge_table.h"
#include "imageproc/edge_wide.h"
#include "imageproc/operations.h"
#include "imageproc/parallel_rows.h"
#include "imageproc/ycc.h"

namespace m3::imageproc {
namespace {

using u8 = std::uint8_t;

EdgeTable g_table;  // built at an image's first block, used by its later blocks

struct Layout {
    std::size_t stride;     // bytes between rows, in the source and the destination
    std::size_t row_bytes;  // bytes of a row's pixel pairs
    // The samples that change: Y columns [x_begin, x_end) of image rows [row_begin,
    // row_end), already inside the image's border.
    std::uint32_t x_begin, x_end, row_begin, row_end;
    bool sharpens(std::uint32_t image_row) const { return image_row >= row_begin && image_row < row_end; }
};

// One interior row into memory of its own (out shares nothing with the three rows).
void sharpen_row(const EdgeTable& t, const u8* up, const u8* mid, const u8* down, u8* out, const Layout& l) {
    std::memcpy(out, mid, l.row_bytes);
    edge_row_kernel()(t, up, mid, down, out, l.x_begin, l.x_end, EdgeOut::Pairs);
}

// Y results kept one a column back into their row's pairs.
void store_columns(const u8* results, u8* row, const Layout& l) { edge_store_kernel()(results, row, l.x_begin, l.x_end); }

// Rows [a, b) of an image sharpened in place. A row's Y results wait in `pending` (two
// halves of one row, a byte a column) until the row below has been computed. `above` and
// `below`, when given, are copies of rows a - 1 and b taken before any band began: other
// bands change those rows meanwhile.
void sharpen_band_in_place(const EdgeTable& t, u8* img, const Layout& l, std::uint32_t a, std::uint32_t b,
                           const u8* above, const u8* below, u8* pending) {
    const EdgeRowKernel kernel = edge_row_kernel();
    const std::size_t half = l.row_bytes / 2;
    for (std::uint32_t r = a; r < b; ++r) {
        const u8* up = r == a && above != nullptr ? above : img + (r - 1) * l.stride;
        const u8* down = r + 1 == b && below != nullptr ? below : img + (r + 1) * l.stride;
        u8* results = pending + ((r - a) & 1u) * half;
        kernel(t, up, img + r * l.stride, down, results, l.x_begin, l.x_end, EdgeOut::Columns);
        if (r > a) store_columns(pending + ((r - 1 - a) & 1u) * half, img + (r - 1) * l.stride, l);
    }
    store_columns(pending + ((b - 1 - a) & 1u) * half, img + (b - 1) * l.stride, l);
}

constexpr std::uint32_t kBandRows = 64;  // fewer rows a band are not worth a thread

// The whole image at once (block row r is image row first_row + r), in row bands across
// the workers. Not in place, rows go straight to the destination.
void sharpen_image(const EdgeTable& t, const u8* src, u8* dst, std::uint32_t first_row, std::uint32_t rows,
                   const Layout& l, u8* line) {
    auto row = [&](const u8* base, std::uint32_t r) { return base + r * l.stride; };
    if (src != dst) {
        for_each_band(rows, band_count(rows, kBandRows), [&](std::uint32_t a, std::uint32_t b, int) {
            for (std::uint32_t r = a; r < b; ++r) {
                if (l.sharpens(first_row + r)) {
                    sharpen_row(t, row(src, r - 1), row(src, r), row(src, r + 1), dst + r * l.stride, l);
                } else {
                    std::memcpy(dst + r * l.stride, row(src, r), l.row_bytes);
                }
            }
        });
        return;
    }
    if (l.row_end <= l.row_begin) return;
    const std::uint32_t begin = l.row_begin - first_row, end = l.row_end - first_row;
    const int bands = band_count(end - begin, kBandRows);
    // A band's own result rows and copies of the rows beyond its ends; without room for
    // them the image is done as one band in LineBufferA.
    std::unique_ptr<u8[]> scratch(bands > 1 ? new (std::nothrow) u8[3 * l.row_bytes * std::size_t(bands)] : nullptr);
    if (scratch == nullptr) {
        sharpen_band_in_place(t, dst, l, begin, end, nullptr, nullptr, line);
        return;
    }
    auto band_row = [&](int i) { return begin + band_start(end - begin, bands, i); };
    auto slot = [&](int band, int k) { return scratch.get() + (3 * std::size_t(band) + std::size_t(k)) * l.row_bytes; };
    for (int i = 0; i < bands; ++i) {
        std::memcpy(slot(i, 1), dst + (band_row(i) - 1) * l.stride, l.row_bytes);
        std::memcpy(slot(i, 2), dst + band_row(i + 1) * l.stride, l.row_bytes);
    }
    for_each_band(end - begin, bands, [&](std::uint32_t a, std::uint32_t b, int i) {
        sharpen_band_in_place(t, dst, l, begin + a, begin + b, slot(i, 1), slot(i, 2), slot(i, 0));
    });
}

// One block of an image given in several blocks. Source rows r - 1 and r are kept in
// LineBufferB (slot r % 2) before anything can overwrite them; the result of a row is
// built in LineBufferA and then stored.
struct Stream {
    const EdgeTable& table;
    const Layout& l;
    u8* ring;     // two rows
    u8* result;   // one row

    u8* slot(std::uint32_t r) const { return ring + (r & 1u) * l.row_bytes; }

    std::uint32_t run(const u8* src, u8* dst, std::uint32_t first_row, std::uint32_t rows, bool first, bool last) const {
        const std::uint32_t end = first_row + rows;
        const std::uint32_t out_begin = first ? first_row : first_row - 1;
        const std::uint32_t out_end = last ? end : end - 1;
        auto source_row = [&](std::uint32_t r) { return src + (r - first_row) * l.stride; };
        if (first) std::memcpy(slot(first_row), source_row(first_row), l.row_bytes);
        std::uint32_t written = 0;
        for (std::uint32_t o = out_begin; o < out_end; ++o) {
            if (l.sharpens(o)) {
                sharpen_row(table, slot(o - 1), slot(o), source_row(o + 1), result, l);
            } else {
                std::memcpy(result, slot(o), l.row_bytes);
            }
            if (o + 1 < end) std::memcpy(slot(o + 1), source_row(o + 1), l.row_bytes);
            std::memcpy(dst + std::size_t{written} * l.stride, result, l.row_bytes);
            ++written;
        }
        return written;
    }
};

// The region clipped to the image's interior; a region without width or height stands
// for the whole image.
Layout layout(const ImageProcParam& p, std::uint32_t image_first_row) {
    const bool region = p.RegionWidth > 0 && p.RegionHeight > 0;
    const std::int64_t x0 = region ? p.RegionX : 0;
    const std::int64_t x1 = region ? x0 + p.RegionWidth : p.Width;
    const std::int64_t y0 = region ? p.RegionY : 0;
    const std::int64_t y1 = region ? y0 + p.RegionHeight : p.TotalRows;
    auto clip = [](std::int64_t v, std::int64_t lo, std::int64_t hi) {
        return static_cast<std::uint32_t>(std::clamp(v, lo, std::max(lo, hi)));
    };
    Layout l{};
    l.stride = std::size_t{round_up_even(static_cast<std::uint32_t>(p.RowLength))} * 2;
    l.row_bytes = std::size_t{round_up_even(p.Width)} * 2;
    const std::int64_t last_x = std::int64_t{p.Width} - 1, last_row = std::int64_t{p.TotalRows} - 1;
    l.x_begin = clip(x0, 1, last_x);
    l.x_end = clip(x1, l.x_begin, last_x);
    l.row_begin = clip(y0, std::int64_t{image_first_row} + 1, last_row);
    l.row_end = clip(y1, l.row_begin, last_row);
    return l;
}

}  // namespace

ResultCode enhance_edges(ImageProcParam& p) {
    if (p.DestinationFormat != kFormatYcc422) return IMGPROC_BAD_FORMAT;
    const std::uint32_t rows = rows_to_do(p);
    if (rows == 0 || p.Width == 0 || p.RowLength <= 0 || static_cast<std::uint32_t>(p.RowLength) < p.Width) {
        return IMGPROC_BAD_SIZE;
    }
    const ResultCode verdict = end_of_block(p);
    if (verdict != IMGPROC_OK && verdict != IMGPROC_CONTINUE) return verdict;
    const bool first = (p.Flags & kFirstBlock) != 0;
    const bool last = (p.Flags & kLastBlock) != 0;
    const bool whole = first && last;
    if (p.Source == nullptr || p.Destination == nullptr || p.LineBufferA == nullptr ||
        (!whole && p.LineBufferB == nullptr) || (!whole && first != (p.FirstRow == 0))) {
        return IMGPROC_BAD_SIZE;
    }

    const Layout l = layout(p, whole ? p.FirstRow : 0);
    const std::uint32_t out_rows = whole ? rows : first ? rows - 1 : last ? rows + 1 : rows;
    const std::uint64_t needed = out_rows == 0 ? 0 : std::uint64_t{out_rows - 1} * l.stride + l.row_bytes;
    if (needed > p.Capacity) return IMGPROC_BAD_SIZE;

    if (first) g_table = EdgeTable(latched_edge_level());
    p.OutputBytes = 0;
    if (whole) {
        if (latched_edge_level() <= 0) {
            for (std::uint32_t r = 0; r < rows && p.Source != p.Destination; ++r) {
                std::memmove(p.Destination + r * l.stride, p.Source + r * l.stride, l.row_bytes);
            }
        } else {
            sharpen_image(g_table, p.Source, p.Destination, p.FirstRow, rows, l, p.LineBufferA);
        }
    } else {
        Stream s{g_table, l, p.LineBufferB, p.LineBufferA};
        (void)s.run(p.Source, p.Destination, p.FirstRow, rows, first, last);
    }
    p.OutputBytes = static_cast<std::uint32_t>(std::uint64_t{out_rows} * l.row_bytes);
    return verdict;
}

}  // namespace m3::imageproc
