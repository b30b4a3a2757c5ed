// Size conversion of YCbCr 4:2:2 (Y0, Cb, Y1, Cr pairs). Y is scaled per pixel; Cb and
// Cr per output pair, read in pair units around the pair's first pixel.
#include <cstring>

#include "imageproc/resample.h"
#include "imageproc/resize_source.h"

namespace m3::imageproc::resize_detail {
namespace {

constexpr std::size_t kPairBytes = 4;

// The Y samples of a row, and its chroma as Cb, Cr couples.
void split_row(const std::uint8_t* __restrict in, std::uint32_t pairs, std::uint8_t* __restrict y,
               std::uint8_t* __restrict chroma) {
    for (std::uint32_t k = 0; k < pairs; ++k) {
        y[2 * k] = in[4 * k];
        y[2 * k + 1] = in[4 * k + 2];
        chroma[2 * k] = in[4 * k + 1];
        chroma[2 * k + 1] = in[4 * k + 3];
    }
}

}  // namespace

ResultCode resize_ycc(ResizeSource& s, ResizeTarget& t, const Job& job) {
    const std::uint32_t source_pairs = (job.sw + 1) / 2;
    const std::size_t in_stride = std::size_t{(s.RowLength + 1) / 2} * kPairBytes;
    // Rows of pairs: an odd row length is rounded up, so neighbouring rows never share a pair.
    const std::size_t out_stride = std::size_t{(t.OutRowLength + 1) / 2} * 4;
    const std::size_t carried_bytes = std::size_t{source_pairs} * kPairBytes;  // a whole row of pairs
    const std::uint32_t out_pairs = (job.span_x + 1) / 2;
    const std::uint32_t first_pair = job.start_x / 2;

    const SourceRows rows(s, job, in_stride, carried_bytes);
    carry_last_row(s, rows, carried_bytes);
    t.OutputBytes = 0;
    const std::uint32_t n = job.y1 - job.y0;

    if (job.method == Method::Copy) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t y = job.y0 + i;
            std::uint8_t* out = t.Output + std::size_t{i} * out_stride;
            std::memmove(out, rows.row(y) + first_pair * kPairBytes, out_pairs * kPairBytes);
            if (job.span_x & 1u) out[(out_pairs - 1) * kPairBytes + 2] = out[(out_pairs - 1) * kPairBytes];
            t.OutputBytes += out_pairs * kPairBytes;
        }
        return block_result(s);
    }

    PlaneKernel luma(job, taps(job.method, job.sx, job.start_x, job.span_x, job.sw), 1, job.sw);
    PlaneKernel chroma(job, chroma_taps(job.method, job.sx, job.start_x, out_pairs, source_pairs), 2, source_pairs);
    std::vector<std::uint8_t> y_line(std::size_t{source_pairs} * 2), c_line(std::size_t{source_pairs} * 2);
    std::int64_t split_of = -1;
    auto split = [&](std::uint32_t r) {
        if (split_of != r) {
            split_row(rows.row(r), source_pairs, y_line.data(), c_line.data());
            split_of = r;
        }
    };
    auto y_of = [&](std::uint32_t r) { split(r); return static_cast<const std::uint8_t*>(y_line.data()); };
    auto c_of = [&](std::uint32_t r) { split(r); return static_cast<const std::uint8_t*>(c_line.data()); };

    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t y = job.backward_rows ? job.y1 - 1 - i : job.y0 + i;
        if (!luma.build_row(y, y_of) || !chroma.build_row(y, c_of)) continue;
        std::uint8_t* out = t.Output + std::size_t{y - job.y0} * out_stride;
        const std::uint8_t* ys = luma.values();
        const std::uint8_t* cs = chroma.values();
        for (std::uint32_t m = 0; m < out_pairs; ++m) {
            const std::uint32_t x0 = 2 * m;
            const std::uint32_t x1 = x0 + 1 < job.span_x ? x0 + 1 : x0;  // an odd span repeats its last Y
            std::uint8_t* o = out + m * kPairBytes;
            if (luma.column_written(x0)) o[0] = ys[x0], ++t.OutputBytes;
            if (chroma.column_written(m)) o[1] = cs[2 * m], o[3] = cs[2 * m + 1], t.OutputBytes += 2;
            if (luma.column_written(x1)) o[2] = ys[x1], ++t.OutputBytes;
        }
    }
    return block_result(s);
}

}  // namespace m3::imageproc::resize_detail
