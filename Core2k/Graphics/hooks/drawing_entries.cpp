/*
 * Forwards drawing calls to the engine service of the same kind, after making the target the
 * surface its device instance is serving. The drawing entries run the same two steps in a fixed
 * order: serve() looks up the instance and stores the surface, then the engine call takes the
 * arguments unchanged and its result goes back as it is. The brush and font entries at the end
 * touch no surface and give constant answers.
 */
#include "drawing_entries.h"

#include "Core2k/Graphics/abort_check.h"
#include "Core2k/Graphics/device_instance.h"
#include "engine/engine.h"

namespace m3::gdrv {
namespace {

constexpr std::uint32_t kGlyphsByHandle = 1;

// Must run before the engine call, so that the instance already points at this surface while the
// engine draws. A surface without an instance only skips the store; the entry still goes on to
// draw.
void serve(SURFOBJ* surface) {
    if (DeviceInstance* d = instance_of(surface)) {
        set_current_surface(*d, surface);
    }
}

}  // namespace

int bit_blt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, const EngRect* rect,
            const EngPoint* source_origin, const EngPoint* mask_origin, BRUSHOBJ* brush,
            const EngPoint* brush_origin, std::uint32_t rop4) {
    serve(target);
    return EngBitBlt(target, source, mask, clip, xlate, rect, source_origin, mask_origin, brush, brush_origin, rop4);
}

// Only the target is served. The source's instance is not looked up, so a copy from a device
// surface onto a bitmap without an instance leaves the current surface as it was.
int copy_bits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, const EngRect* rect,
              const EngPoint* source_origin) {
    serve(target);
    return EngCopyBits(target, source, clip, xlate, rect, source_origin);
}

int stretch_blt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                const EngPoint* halftone_origin, const EngRect* target_rect, const EngRect* source_rect,
                const EngPoint* mask_origin, std::uint32_t mode) {
    serve(target);
    return EngStretchBlt(target, source, mask, clip, xlate, halftone_origin, target_rect, source_rect, mask_origin,
                         mode);
}

// Takes the same route as stretch_blt, with the brush and the rop4 handed on so that the engine
// can combine pattern, source and destination.
int stretch_blt_rop(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                    const EngPoint* halftone_origin, const EngRect* target_rect, const EngRect* source_rect,
                    const EngPoint* mask_origin, std::uint32_t mode, BRUSHOBJ* brush, std::uint32_t rop4) {
    serve(target);
    return EngStretchBltROP(target, source, mask, clip, xlate, halftone_origin, target_rect, source_rect,
                            mask_origin, mode, brush, rop4);
}

int text_out(SURFOBJ* target, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, const EngRect* extra,
             const EngRect* opaque, BRUSHOBJ* fore, BRUSHOBJ* opaque_brush, const EngPoint* brush_origin,
             std::uint32_t mix) {
    serve(target);
    return EngTextOut(target, string, font, clip, extra, opaque, fore, opaque_brush, brush_origin, mix);
}

int stroke_path(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                const EngPoint* brush_origin, const LINEATTRS* line, std::uint32_t mix) {
    serve(target);
    return EngStrokePath(target, path, clip, xform, brush, brush_origin, line, mix);
}

int fill_path(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, const EngPoint* brush_origin,
              std::uint32_t mix, std::uint32_t options) {
    serve(target);
    return EngFillPath(target, path, clip, brush, brush_origin, mix, options);
}

int stroke_and_fill_path(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                         const LINEATTRS* line, BRUSHOBJ* fill, const EngPoint* brush_origin, std::uint32_t mix,
                         std::uint32_t options) {
    serve(target);
    return EngStrokeAndFillPath(target, path, clip, xform, stroke, line, fill, brush_origin, mix, options);
}

int line_to(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, std::int32_t x1, std::int32_t y1, std::int32_t x2,
            std::int32_t y2, const EngRect* bounds, std::uint32_t mix) {
    serve(target);
    return EngLineTo(target, clip, brush, x1, y1, x2, y2, bounds, mix);
}

int gradient_fill(SURFOBJ* target, CLIPOBJ* clip, XLATEOBJ* xlate, const EngVertex* vertices,
                  std::uint32_t vertex_count, const void* mesh, std::uint32_t mesh_count, const EngRect* bounds,
                  const EngPoint* dither_origin, std::uint32_t mode) {
    serve(target);
    return EngGradientFill(target, clip, xlate, vertices, vertex_count, mesh, mesh_count, bounds, dither_origin,
                           mode);
}

// Answers 0 without reading any argument, so this entry leaves no realized data on the brush.
int realize_brush(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, std::uint32_t) { return 0; }

// Neither argument is read: the mode is the same for every font and instance.
std::uint32_t get_glyph_mode(void*, FONTOBJ*) { return kGlyphsByHandle; }

// Nothing in these entries attaches data to a font, so there is nothing to release.
void destroy_font(FONTOBJ*) {}

}  // namespace m3::gdrv
