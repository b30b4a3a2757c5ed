#pragma once
// What the page-metafile recording takes from the drawing entries while the driver
// records pages (the metafile modes). Gradients and stroked-and-filled paths are
// recorded once per page in page coordinates and still drawn on the band: the band's
// bitmap, recorded after them, carries the page as drawn, and would otherwise cover
// them with white.
#include <cstdint>

#include "Core2k/Graphics/device_instance.h"
#include "engine/engine_types.h"

namespace m3::gdrv {

bool record_gradient_fill(DeviceInstance& d, CLIPOBJ* clip, const EngVertex* vertices, std::uint32_t vertex_count,
                          const void* mesh, std::uint32_t mesh_count, std::uint32_t mode);

bool record_stroke_and_fill_path(DeviceInstance& d, PATHOBJ* path, BRUSHOBJ* stroke, const LINEATTRS* line,
                                 BRUSHOBJ* fill);

// A copy onto a surface that is not a plain bitmap (the metafile's device surface).
int copy_bits_to_metafile(DeviceInstance& d, SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate,
                          const EngRect* rect, const EngPoint* source_origin);

}  // namespace m3::gdrv
