#pragma once
// The band surface: a 24-bit bitmap of at most half the page that the engine draws each
// band of a page into, the band walk over the page, and the monochrome dither answer.
#include <cstdint>

#include "device_instance.h"

namespace m3::gdrv {

// Drawing routed through the driver for each PriorMode.
std::uint32_t hook_set(std::uint32_t prior_mode);

HSURF enable_surface(void* instance);
void disable_surface(void* instance);
int start_banding(SURFOBJ* surface, EngPoint* origin);
int next_band(SURFOBJ* surface, EngPoint* origin);
std::uint32_t dither_color(void* instance, std::uint32_t mode, std::uint32_t color, std::uint32_t* pattern);

}  // namespace m3::gdrv
