#include "metafile_seams.h"

#include "engine/engine.h"

namespace m3::gdrv {

int record_gradient_fill(DeviceInstance&, SURFOBJ* target, CLIPOBJ* clip, XLATEOBJ* xlate,
                         const EngVertex* vertices, std::uint32_t vertex_count, const void* mesh,
                         std::uint32_t mesh_count, const EngRect* bounds, const EngPoint* dither_origin,
                         std::uint32_t mode) {
    return EngGradientFill(target, clip, xlate, vertices, vertex_count, mesh, mesh_count, bounds, dither_origin,
                           mode);
}

int record_stroke_and_fill_path(DeviceInstance&, SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip,
                                XFORMOBJ* xform, BRUSHOBJ* stroke, const LINEATTRS* line, BRUSHOBJ* fill,
                                const EngPoint* brush_origin, std::uint32_t mix, std::uint32_t options) {
    return EngStrokeAndFillPath(target, path, clip, xform, stroke, line, fill, brush_origin, mix, options);
}

int copy_bits_to_metafile(DeviceInstance&, SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate,
                          const EngRect* rect, const EngPoint* source_origin) {
    return EngCopyBits(target, source, clip, xlate, rect, source_origin);
}

}  // namespace m3::gdrv
