#pragma once
// The page record's sizes, the one rule the graphics driver and the band harness share:
// the rendered page is the printable image of the paper the application printed for, the
// printer image that of the paper in the printer, both in the job's orientation and border
// mode, each also rounded up to a multiple of 16, and the rendered page fitted onto the
// printer image.
#include <climits>
#include <cstdint>

#include "common/job_page_info.h"
#include "common/paper_info.h"

namespace m3 {

constexpr std::int32_t round_up_16(std::int32_t v) {
    const std::int64_t rounded = (std::int64_t{v} + 15) / 16 * 16;
    return static_cast<std::int32_t>(rounded > INT32_MAX ? INT32_MAX / 16 * 16 : rounded);
}

// The bordered group when frame is 1, the borderless group otherwise.
const PaperPoint* paper_group(const PaperInfo& paper, std::int16_t frame);

// The paper table holds portrait values; a landscape job swaps x and y of every pair.
PaperInfo oriented_paper(const PaperInfo& paper, bool landscape);

// The source area scaled onto the image size keeping its aspect ratio: inside it with a
// frame, covering it without one. (0, 0) for an empty source.
SizePair fitted_size(SizePair source, SizePair image, std::int16_t frame);

struct PageSizes {
    SizePair source_area;
    SizePair source_area16;
    SizePair image_size;
    SizePair image_size16;
    SizePair fitted;
};

// From the two papers already oriented for the job.
PageSizes page_sizes(const PaperInfo& paper, const PaperInfo& output_paper, std::int16_t frame);

}  // namespace m3
