#pragma once
// Page geometry: the paper record's dots turned into micrometres and device pixels, the
// engine's capability record, and the size pairs of the page record. All conversions
// truncate, as the engine and the command library expect them to.
#include <cstdint>
#include <climits>

#include "common/gdi_default32.h"
#include "common/job_page_info.h"
#include "common/paper_info.h"

namespace m3::gdrv {

inline constexpr std::int32_t kMicrometresPerInch = 25400;

// trunc(dots x 25400 / dpi + 0.05), then scaled by scale / 100.
std::int32_t dots_to_micrometres(std::int64_t dots, std::int32_t dpi, std::int32_t scale);
// trunc(micrometres x quality / 25400 + 0.05).
std::int32_t micrometres_to_pixels(std::int32_t micrometres, std::int32_t quality);
constexpr std::int32_t round_up_16(std::int32_t v) {
    const std::int64_t rounded = (std::int64_t{v} + 15) / 16 * 16;
    return static_cast<std::int32_t>(rounded > INT32_MAX ? INT32_MAX / 16 * 16 : rounded);
}

struct PageGeometry {
    std::int32_t left, top, right, bottom;           // imageable rectangle, micrometres
    std::int32_t physical_width, physical_height;    // micrometres
};

// The bordered group when frame is 1, the borderless group otherwise.
const PaperPoint* paper_group(const PaperInfo& paper, std::int16_t frame);
PageGeometry page_geometry(const PaperInfo& paper, std::int16_t frame, std::int32_t dpi, std::int32_t scale);

// The engine's capability record for the geometry at a print quality and scale.
GDIDefault32 capability_record(const PageGeometry& g, std::int32_t quality, std::int32_t scale);

// The source area scaled onto the image size keeping its aspect ratio: inside it with a
// frame, covering it without one. (0, 0) for an empty source.
SizePair fitted_size(SizePair source, SizePair image, std::int16_t frame);

}  // namespace m3::gdrv
