#pragma once
// How much a brush pattern made for the screen is enlarged at the printer's
// resolution, and where a pattern starts in a band so that it is laid in page
// coordinates.
#include <cstdint>

#include "Core2k/Graphics/device_instance.h"
#include "engine/engine_types.h"

namespace m3::gdrv {

// quality x 4 / 600, at least 1 (so low resolutions still draw the pattern), 4 when
// the quality is not positive: 4 at 600 dpi, 2 at 300 dpi.
std::int32_t magnification(std::int32_t print_quality);
std::int32_t magnification(const DeviceInstance& d);

// The brush origin that lays a w x h pattern at the page's top left corner for a band
// at (bx, by): (w - bx mod w, h - by mod h), the remainder truncating.
EngPoint page_aligned_origin(EngPoint band_origin, EngSize pattern);

// The band's origin on the page.
EngPoint hook_band_origin(const DeviceInstance& d);

}  // namespace m3::gdrv
