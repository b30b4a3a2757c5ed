#pragma once
// The band surface: a 24-bit bitmap of at most half the page that the engine draws each
// band of a page into, its band entries, and the monochrome dither answer.
#include <cstdint>

#include "device_instance.h"

namespace m3::gdrv {

// Drawing routed through the driver for each PriorMode.
std::uint32_t hook_set(std::uint32_t prior_mode);

HSURF enable_surface(void* instance);
void disable_surface(void* instance);
// DrvStartBanding: the first band's origin. DrvNextBand (finish_band): the band just
// drawn goes on, the band steps on, and the page ends after its last band.
int start_banding(SURFOBJ* surface, EngPoint* origin);
int finish_band(SURFOBJ* surface, EngPoint* origin);
std::uint32_t dither_color(void* instance, std::uint32_t mode, std::uint32_t color, std::uint32_t* pattern);

}  // namespace m3::gdrv
