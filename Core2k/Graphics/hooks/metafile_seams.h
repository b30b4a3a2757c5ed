#pragma once
// The calls that the page-metafile recording takes over in the metafile record mode.
// Until that recording exists each hands its call to the engine's own service, so
// such a page is drawn on the band like any other.
#include <cstdint>

#include "Core2k/Graphics/device_instance.h"
#include "engine/engine_types.h"

namespace m3::gdrv {

int record_gradient_fill(DeviceInstance& d, SURFOBJ* target, CLIPOBJ* clip, XLATEOBJ* xlate,
                         const EngVertex* vertices, std::uint32_t vertex_count, const void* mesh,
                         std::uint32_t mesh_count, const EngRect* bounds, const EngPoint* dither_origin,
                         std::uint32_t mode);

int record_stroke_and_fill_path(DeviceInstance& d, SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip,
                                XFORMOBJ* xform, BRUSHOBJ* stroke, const LINEATTRS* line, BRUSHOBJ* fill,
                                const EngPoint* brush_origin, std::uint32_t mix, std::uint32_t options);

// A copy onto a surface that is not a plain bitmap (the metafile's device surface).
int copy_bits_to_metafile(DeviceInstance& d, SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate,
                          const EngRect* rect, const EngPoint* source_origin);

}  // namespace m3::gdrv
