// The blending source: R, G, B and a coverage a, resampled like the RGB family and laid
// over a YCbCr 4:2:2 target that already holds a picture. Each target pair goes to RGB,
// takes new = (target x (256 - a) + source x a) >> 8 per channel (the source alone where
// a is 255), and returns to YCbCr with its chroma from the first pixel.
#include "imageproc/resample.h"
#include "imageproc/resize_source.h"
#include "imageproc/ycc.h"

namespace m3::imageproc::resize_detail {
namespace {

constexpr std::uint32_t kSourceBytes = 4;  // R, G, B, coverage
constexpr int kOpaque = 255;

struct Rgb {
    int r, g, b;
};

Rgb blend(Rgb target, const std::uint8_t* s) {
    const int a = s[3];
    if (a == kOpaque) return {s[0], s[1], s[2]};
    auto mix = [a](int t, int v) { return (t * (256 - a) + v * a) >> 8; };
    return {mix(target.r, s[0]), mix(target.g, s[1]), mix(target.b, s[2])};
}

}  // namespace

ResultCode resize_blend(ResizeSource& s, ResizeTarget& t, const Job& job) {
    const std::size_t in_stride = std::size_t{s.RowLength} * kSourceBytes;
    // Rows of pairs: an odd row length is rounded up, so neighbouring rows never share a pair.
    const std::size_t out_stride = std::size_t{(t.OutRowLength + 1) / 2} * 4;
    const std::uint32_t out_pairs = (job.span_x + 1) / 2;

    const SourceRows rows(s, job, in_stride, std::size_t{s.Width} * kSourceBytes);
    carry_last_row(s, rows, std::size_t{s.Width} * kSourceBytes);
    PlaneKernel kernel(job, taps(job.method, job.sx, job.start_x, job.span_x, job.sw), kSourceBytes, job.sw);
    auto line = [&](std::uint32_t r) { return rows.row(r); };

    t.OutputBytes = 0;
    const std::uint32_t n = job.y1 - job.y0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t y = job.backward_rows ? job.y1 - 1 - i : job.y0 + i;
        if (!kernel.build_row(y, line)) continue;
        std::uint8_t* out = t.Output + std::size_t{y - job.y0} * out_stride;
        const std::uint8_t* src = kernel.values();
        for (std::uint32_t m = 0; m < out_pairs; ++m) {
            std::uint8_t* o = out + 4 * m;
            const ycc::ChromaDelta d = ycc::chroma_delta(o[1], o[3]);
            Rgb px[2];
            for (int k = 0; k < 2; ++k) {
                const int yv = o[2 * k];
                px[k] = {ycc::clamp_sample(yv + d.r), ycc::clamp_sample(yv + d.g), ycc::clamp_sample(yv + d.b)};
                const std::uint32_t x = 2 * m + k;
                if (x < job.span_x && kernel.column_written(x)) px[k] = blend(px[k], src + x * kSourceBytes);
            }
            o[0] = static_cast<std::uint8_t>(ycc::luma(px[0].r, px[0].g, px[0].b));
            o[1] = static_cast<std::uint8_t>(ycc::chroma_blue(px[0].r, px[0].g, px[0].b));
            o[2] = static_cast<std::uint8_t>(ycc::luma(px[1].r, px[1].g, px[1].b));
            o[3] = static_cast<std::uint8_t>(ycc::chroma_red(px[0].r, px[0].g, px[0].b));
        }
        t.OutputBytes += job.span_x * 2;
    }
    return block_result(s);
}

}  // namespace m3::imageproc::resize_detail
