// Size conversion of the RGB family (one or three 8-bit samples a pixel, interleaved or
// as line planes); every sample is scaled on its own at the same positions.
#include <cstring>

#include "imageproc/resample.h"
#include "imageproc/resize_source.h"

namespace m3::imageproc::resize_detail {

// Turns source rows into output rows one plane at a time: interleaved pixels go through a single
// kernel with several channels, line planes through one single-channel kernel each. The job
// supplies the positions and the range of rows, SourceRows supplies the samples, and the kernels
// do the scaling. OutputBytes counts the bytes stored, and the result tells the caller whether
// more source rows are due.
ResultCode resize_rgb_family(ResizeSource& s, ResizeTarget& t, const Job& job) {
    const std::uint32_t bpp = planned_bytes_per_pixel(s.Format);
    const bool planar = (s.Format & 1u) == 0;
    const std::uint32_t planes = planar ? bpp : 1;
    const std::uint32_t channels = planar ? 1 : bpp;
    // For line planes this stride spans all planes of a row: with RowLength 640 and bpp 3 it is
    // 1920, the planes starting at 0, 640 and 1280.
    const std::size_t in_stride = std::size_t{s.RowLength} * bpp;
    const std::size_t out_stride = std::size_t{t.OutRowLength} * bpp;
    // A carried row of line planes keeps each plane Width samples long.
    const std::size_t in_plane_step = planar ? s.RowLength : 0;
    const std::size_t carry_plane_step = planar ? s.Width : 0;
    const std::size_t out_plane_step = planar ? t.OutRowLength : 0;

    const SourceRows rows(s, job, in_stride, std::size_t{s.Width} * bpp);
    // Must follow the construction of rows, which copies the old carry before this call overwrites
    // CarryLine.
    carry_last_row(s, rows, std::size_t{s.Width} * bpp, in_plane_step, planes, s.Width);

    std::vector<PlaneKernel> kernels;
    for (std::uint32_t k = 0; k < planes; ++k) {
        kernels.emplace_back(job, taps(job.method, job.sx, job.start_x, job.span_x, job.sw), channels, job.sw);
    }
    t.OutputBytes = 0;
    const std::uint32_t n = job.y1 - job.y0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t y = job.backward_rows ? job.y1 - 1 - i : job.y0 + i;
        // The address follows y, not i, so the backward order changes when a row is written but
        // not where.
        std::uint8_t* out_row = t.Output + std::size_t{y - job.y0} * out_stride;
        for (std::uint32_t k = 0; k < planes; ++k) {
            PlaneKernel& kernel = kernels[k];
            // The plane offset is chosen for each row fetched, because the carried row and the
            // block's rows can space their planes differently.
            auto line = [&](std::uint32_t r) {
                bool carried = false;
                const std::uint8_t* base = rows.row(r, &carried);
                return base + k * (carried ? carry_plane_step : in_plane_step);
            };
            std::uint8_t* out = out_row + k * out_plane_step;
            if (kernel.all_columns_written()) {
                if (kernel.build_row(y, line, out)) t.OutputBytes += job.span_x * channels;
                continue;
            }
            // Here the row is built in the kernel's own buffer, and columns it did not write keep
            // their previous bytes in the output.
            if (!kernel.build_row(y, line)) continue;
            for (std::uint32_t x = 0; x < job.span_x; ++x) {
                if (!kernel.column_written(x)) continue;
                std::memcpy(out + x * channels, kernel.values() + x * channels, channels);
                t.OutputBytes += channels;
            }
        }
    }
    return block_result(s);
}

}  // namespace m3::imageproc::resize_detail
