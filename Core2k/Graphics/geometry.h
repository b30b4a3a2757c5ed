#pragma once
// Page geometry: the paper record's dots turned into micrometres and device pixels, the
// engine's capability record, and the size pairs of the page record. All conversions
// truncate, as the engine and the command library expect them to.
#include <cstdint>
#include <climits>

#include "common/gdi_default32.h"
#include "common/job_page_info.h"
#include "common/page_sizes.h"
#include "common/paper_info.h"

namespace m3::gdrv {

inline constexpr std::int32_t kMicrometresPerInch = 25400;

// trunc(dots x 25400 / dpi + 0.05), then scaled by scale / 100.
std::int32_t dots_to_micrometres(std::int64_t dots, std::int32_t dpi, std::int32_t scale);
// trunc(micrometres x quality / 25400 + 0.05).
std::int32_t micrometres_to_pixels(std::int32_t micrometres, std::int32_t quality);
// The page record's sizes follow the rule the band harness shares (common/page_sizes.h).
using m3::fitted_size;
using m3::page_sizes;
using m3::PageSizes;
using m3::paper_group;
using m3::round_up_16;

struct PageGeometry {
    std::int32_t left, top, right, bottom;           // imageable rectangle, micrometres
    std::int32_t physical_width, physical_height;    // micrometres
};

PageGeometry page_geometry(const PaperInfo& paper, std::int16_t frame, std::int32_t dpi, std::int32_t scale);

// The engine's capability record for the geometry at a print quality and scale.
GDIDefault32 capability_record(const PageGeometry& g, std::int32_t quality, std::int32_t scale);

}  // namespace m3::gdrv
