/*
 * Checks a resize request and turns it into a Job: sizes, steps, method and the range of output
 * rows for this block. The tap functions then map output positions to source positions in fixed
 * point, with kFractionBits of fraction. make_job must succeed first, because the tap arithmetic
 * subtracts one from sizes and relies on them not being zero.
 */
#include "imageproc/resize_geometry.h"

#include <algorithm>

namespace m3::imageproc::resize_detail {

// Zero doubles as the mark of an unsupported format, which make_job tests. The blend format counts
// 2 because its output is 4:2:2, although its source pixels take 4 bytes.
std::uint32_t planned_bytes_per_pixel(std::uint8_t format) noexcept {
    switch (format) {
        case kFormatGray8:
        case kFormatGray8b:
            return 1;
        case kFormatRgb:
        case kFormatRgbPlanar:
        case kFormatBgr:
        case kFormatBgrPlanar:
            return 3;
        case kFormatYcc422:
        case kFormatBlend:
            return 2;
        default:
            return 0;
    }
}

Method choose_method(std::uint32_t sw, std::uint32_t sh, std::uint32_t tw, std::uint32_t th) noexcept {
    if (sw == tw && sh == th) return Method::Copy;
    // One axis is enough to choose bilinear. From 100 source rows, 51 target rows pass (100 >= 99)
    // and 50 do not (98), so box needs both axes to shrink about twofold or more.
    if (2 * th - 2 >= sh - 1 || 2 * tw - 2 >= sw - 1) return Method::Bilinear;
    return Method::Box;
}

namespace {

Tap tap_at(Method m, std::uint32_t step, std::uint32_t pos, std::uint32_t size) {
    const std::uint32_t q = step * pos;
    const std::uint32_t first = q >> kFractionBits;
    switch (m) {
        case Method::Copy:
            return {pos < size ? pos : size - 1, 0, 0};
        case Method::Bilinear:
            // With a step of 0.5, position 3 lies at 1.5: samples 1 and 2 with half weight. At the
            // last sample the neighbour is clamped to the same one, so nothing beyond the line is
            // read.
            return {first, std::min(first + 1, size - 1), q & kFractionMask};
        case Method::Box:
            // The second value is where the next position starts, before the cap. A step of 2.5
            // gives 0 and 2, then 2 and 5.
            return {first, std::min((step * (pos + 1)) >> kFractionBits, size - 1), 0};
    }
    return {};
}

}  // namespace

std::vector<Tap> taps(Method m, std::uint32_t step, std::uint32_t start, std::uint32_t count, std::uint32_t size) {
    std::vector<Tap> out(count);
    // Positions count from the full line, so a block starting at any column gets the taps a whole
    // line would give it.
    for (std::uint32_t x = 0; x < count; ++x) out[x] = tap_at(m, step, x + start, size);
    return out;
}

std::vector<Tap> chroma_taps(Method m, std::uint32_t step, std::uint32_t start, std::uint32_t pairs,
                             std::uint32_t source_pairs) {
    std::vector<Tap> out(pairs);
    for (std::uint32_t k = 0; k < pairs; ++k) {
        const std::uint32_t pixel = 2 * k + start;
        switch (m) {
            case Method::Copy:
                out[k] = {std::min(pixel / 2, source_pairs - 1), 0, 0};
                break;
            case Method::Bilinear: {
                // Halving turns a pixel position into a pair position. With step 1.5, pixel 6 lies
                // at 9.0, which is pair 4.5: pairs 4 and 5 with half weight.
                const std::uint32_t q = (step * pixel) >> 1;  // pair units
                const std::uint32_t first = std::min(q >> kFractionBits, source_pairs - 1);
                out[k] = {first, std::min(first + 1, source_pairs - 1), q & kFractionMask};
                break;
            }
            case Method::Box: {
                // The pairs that hold the pixels of both output pixels' ranges.
                const std::uint32_t lo = (step * pixel) >> kFractionBits;
                // The range ends where the pixel after the output pair begins, and is rounded up
                // to a whole pair. With step 2.5 and pixel 0, hi is 5 and the end 3, so pair 2,
                // holding pixel 4, is covered.
                const std::uint32_t hi = (step * (pixel + 2)) >> kFractionBits;
                out[k] = {lo / 2, std::min((hi + 1) / 2, source_pairs), 0};
                break;
            }
        }
    }
    return out;
}

Tap Job::row_tap(std::uint32_t y) const noexcept {
    switch (method) {
        case Method::Copy:
            return {y, 0, 0};
        case Method::Bilinear: {
            const std::uint32_t p = sy * y;
            const std::uint32_t r0 = p >> kFractionBits;
            return {r0, std::min(r0 + 1, sh - 1), p & kFractionMask};
        }
        case Method::Box: {
            std::uint32_t a = (sy * y) >> kFractionBits;
            // The range may reach back one row before the block, no further. The test also keeps
            // first_row - 1 from wrapping at 0.
            if (first_row > 0) a = std::max(a, first_row - 1);
            const std::uint32_t b = std::min({(sy * (y + 1)) >> kFractionBits, end_row, sh - 1});
            return {a, b, 0};
        }
    }
    return {};
}

ResultCode make_job(const ResizeSource& s, const ResizeTarget& t, Job& job) {
    if (planned_bytes_per_pixel(s.Format) == 0) return IMGPROC_BAD_FORMAT;
    const std::uint8_t expected = s.Format == kFormatBlend ? std::uint8_t{kFormatYcc422} : s.Format;
    if (t.Format != expected) return IMGPROC_BAD_FORMAT;
    // Two pixels share a chroma pair, so a block must begin on an even column.
    if ((s.Format == kFormatYcc422 || s.Format == kFormatBlend) && (t.StartX & 1u)) return IMGPROC_BAD_FORMAT;
    if (s.Width == 0 || s.TotalRows == 0 || t.Width == 0 || t.Height == 0 || s.Width > kMaxSize ||
        s.TotalRows > kMaxSize || t.Width > kMaxSize || t.Height > kMaxSize || s.RowLength < s.Width ||
        s.RowCount == 0 || s.Rows == nullptr || s.FirstRow >= s.TotalRows) {
        return IMGPROC_BAD_SIZE;
    }
    const std::uint32_t span_x = t.SpanX & 0xFFFF;
    // The sum is taken in 64 bits so that a huge StartX cannot wrap around and pass.
    if (std::uint64_t{t.StartX} + span_x > t.Width || t.OutRowLength < span_x) return IMGPROC_BAD_SIZE;

    job.sw = s.Width;
    job.sh = s.TotalRows;
    job.tw = t.Width;
    job.th = t.Height;
    job.sx = step(job.sw, job.tw);
    job.sy = step(job.sh, job.th);
    job.method = choose_method(job.sw, job.sh, job.tw, job.th);
    job.first_row = s.FirstRow;
    job.end_row = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{s.FirstRow} + s.RowCount, s.TotalRows));
    // Work resumes after the finished rows. With StartY 10, SpanY 100, RowsDone 32, BlockRows 16
    // and Height 200, the block is rows 32 to 47.
    job.y0 = std::max(t.StartY, t.RowsDone);
    const std::uint64_t y1 = std::min({std::uint64_t{t.StartY} + t.SpanY, std::uint64_t{t.RowsDone} + t.BlockRows,
                                       std::uint64_t{t.Height}});
    // Raising y1 to y0 makes a block with nothing to do empty; otherwise y1 - y0 would wrap to a
    // huge row count.
    job.y1 = static_cast<std::uint32_t>(std::max<std::uint64_t>(y1, job.y0));
    job.start_x = t.StartX;
    job.span_x = span_x;
    job.backward_rows = job.sy < kOne;
    if (job.y1 > job.y0 && t.Output == nullptr) return IMGPROC_BAD_SIZE;  // rows to write, nowhere to put them
    return IMGPROC_OK;
}

}  // namespace m3::imageproc::resize_detail
