// Planning a block of the size conversion: how many output rows the source rows received
// so far allow, and the bytes they take.
#include <algorithm>

#include "imageproc/operations.h"
#include "imageproc/resize_geometry.h"

namespace m3::imageproc {

ResultCode plan_resize(const ResizeSource& s, ResizeTarget& t) {
    using namespace resize_detail;
    if (s.Width == 0 || s.TotalRows == 0 || t.Width == 0 || t.Height == 0) return IMGPROC_BAD_SIZE;
    const std::uint32_t bpp = planned_bytes_per_pixel(s.Format);
    if (bpp == 0) return IMGPROC_BAD_FORMAT;
    if (s.Width > kMaxSize || s.TotalRows > kMaxSize || t.Width > kMaxSize || t.Height > kMaxSize) {
        return IMGPROC_BAD_SIZE;
    }
    if (s.Flags & kFirstBlock) {
        t.StartX = 0;
        t.StartY = 0;
        t.SpanX = t.Width;
        t.SpanY = t.Height;
        t.RowsDone = 0;
    } else {
        t.RowsDone += t.BlockRows;
    }
    const std::uint32_t done = std::min(t.RowsDone, t.Height);
    const std::uint64_t end = std::uint64_t{s.FirstRow} + s.RowCount;
    std::uint32_t reachable;  // output rows whose source rows have all arrived
    if (end >= s.TotalRows) {
        reachable = t.Height;
    } else if (end == 0) {
        reachable = 0;
    } else {
        // The rows y with y x step < (end - 1) x 65536: the ceiling of the quotient.
        const std::uint32_t row_step = step(s.TotalRows, t.Height);
        const std::uint32_t limit = static_cast<std::uint32_t>(end - 1) << kFractionBits;
        reachable = std::min((limit + row_step - 1) / row_step, t.Height);
    }
    t.BlockRows = reachable > done ? reachable - done : 0;
    const std::uint64_t bytes = std::uint64_t{(t.Width + 1) / 2} * 2 * t.BlockRows * bpp;
    if (bytes > 0xFFFFFFFFu) return IMGPROC_BAD_SIZE;
    t.OutputBytes = static_cast<std::uint32_t>(bytes);
    return IMGPROC_OK;
}

}  // namespace m3::imageproc
