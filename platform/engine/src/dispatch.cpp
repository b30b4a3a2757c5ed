// Routing of drawing calls: a surface's hook flags say which calls its driver wants
// to see; the others, and every call on a surface without a driver, the engine draws.
#include "internal.h"

namespace {

// The driver's entry for a hooked call, or null when the engine draws it.
template <typename Fn>
Fn hooked(const SURFOBJ* target, std::uint32_t hook, Fn EngDriverCallbacks::*entry) {
    // The tests run in this order because each one guards the next read: the hooks need a target,
    // and the callbacks below need a device. The flag is read from the target alone; a source
    // surface's driver is not asked.
    if (!target || !(target->hooks & hook) || !target->device) return nullptr;
    // The driver may set a hook flag and still leave the entry null; the null returned here then
    // sends the call to the engine.
    return target->device->callbacks.*entry;
}

}  // namespace

extern "C" {

// A driver's bit_blt that wants the engine to draw on the same surface must call EngBitBlt.
// Calling this function again would find the hook still set and route straight back to the driver.
ENG_API int EngDrawBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                          const EngRect* target_rect, const EngPoint* source_origin, const EngPoint* mask_origin,
                          BRUSHOBJ* brush, const EngPoint* brush_origin, uint32_t rop4) {
    // Fn is deduced from the member pointer, so the result has the exact type of the driver entry.
    const auto fn = hooked(target, HOOK_BITBLT, &EngDriverCallbacks::bit_blt);
    // Both arms of the choice need one function type, so a driver entry whose signature drifts
    // from the engine's function fails to compile here. The driver's or the engine's return value
    // goes back unchanged.
    return (fn ? fn : EngBitBlt)(target, source, mask, clip, xlate, target_rect, source_origin, mask_origin, brush,
                                 brush_origin, rop4);
}

ENG_API int EngDrawCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate,
                            const EngRect* target_rect, const EngPoint* source_origin) {
    const auto fn = hooked(target, HOOK_COPYBITS, &EngDriverCallbacks::copy_bits);
    // A null target is not refused here; hooked() returns null for it and the engine's function
    // receives it.
    return (fn ? fn : EngCopyBits)(target, source, clip, xlate, target_rect, source_origin);
}

ENG_API int EngDrawStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                              const EngPoint* halftone_origin, const EngRect* target_rect,
                              const EngRect* source_rect, const EngPoint* mask_origin, uint32_t mode) {
    // Plain stretching and stretching with a raster operation are chosen by separate flags, so a
    // driver can hook one and leave the other to the engine.
    const auto fn = hooked(target, HOOK_STRETCHBLT, &EngDriverCallbacks::stretch_blt);
    return (fn ? fn : EngStretchBlt)(target, source, mask, clip, xlate, halftone_origin, target_rect, source_rect,
                                     mask_origin, mode);
}

ENG_API int EngDrawStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                                 XLATEOBJ* xlate, const EngPoint* halftone_origin, const EngRect* target_rect,
                                 const EngRect* source_rect, const EngPoint* mask_origin, uint32_t mode,
                                 BRUSHOBJ* brush, uint32_t rop4) {
    const auto fn = hooked(target, HOOK_STRETCHBLTROP, &EngDriverCallbacks::stretch_blt_rop);
    return (fn ? fn : EngStretchBltROP)(target, source, mask, clip, xlate, halftone_origin, target_rect,
                                        source_rect, mask_origin, mode, brush, rop4);
}

ENG_API int EngDrawFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                            const EngPoint* brush_origin, uint32_t mix, uint32_t options) {
    const auto fn = hooked(target, HOOK_FILLPATH, &EngDriverCallbacks::fill_path);
    // The engine's fill takes just the alternate and winding options and returns 0 for others; a
    // hooked driver gets the options as the caller gave them.
    return (fn ? fn : EngFillPath)(target, path, clip, brush, brush_origin, mix, options);
}

ENG_API int EngDrawStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                              const EngPoint* brush_origin, const LINEATTRS* line, uint32_t mix) {
    const auto fn = hooked(target, HOOK_STROKEPATH, &EngDriverCallbacks::stroke_path);
    // In the engine's version xform scales the width of a geometric line; the path's points are
    // used as they are.
    return (fn ? fn : EngStrokePath)(target, path, clip, xform, brush, brush_origin, line, mix);
}

ENG_API int EngDrawStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                                     BRUSHOBJ* stroke_brush, const LINEATTRS* line, BRUSHOBJ* fill_brush,
                                     const EngPoint* brush_origin, uint32_t fill_mix, uint32_t options) {
    // This call has a flag of its own. The engine's version fills and strokes internally without
    // coming back through this routing, so the driver's fill_path and stroke_path are not called
    // for it.
    const auto fn = hooked(target, HOOK_STROKEANDFILLPATH, &EngDriverCallbacks::stroke_and_fill_path);
    return (fn ? fn : EngStrokeAndFillPath)(target, path, clip, xform, stroke_brush, line, fill_brush,
                                            brush_origin, fill_mix, options);
}

ENG_API int EngDrawLineTo(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2, const EngRect* bounds, uint32_t mix) {
    const auto fn = hooked(target, HOOK_LINETO, &EngDriverCallbacks::line_to);
    // The engine's line leaves out its end pixel (x2, y2), so a line whose two ends are equal
    // draws nothing.
    return (fn ? fn : EngLineTo)(target, clip, brush, x1, y1, x2, y2, bounds, mix);
}

ENG_API int EngDrawTextOut(SURFOBJ* target, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, const EngRect* extra,
                           const EngRect* opaque, BRUSHOBJ* fore, BRUSHOBJ* opaque_brush,
                           const EngPoint* brush_origin, uint32_t mix) {
    const auto fn = hooked(target, HOOK_TEXTOUT, &EngDriverCallbacks::text_out);
    return (fn ? fn : EngTextOut)(target, string, font, clip, extra, opaque, fore, opaque_brush, brush_origin, mix);
}

ENG_API int EngDrawGradientFill(SURFOBJ* target, CLIPOBJ* clip, XLATEOBJ* xlate, const EngVertex* vertices,
                                uint32_t vertex_count, const void* mesh, uint32_t mesh_count,
                                const EngRect* bounds, const EngPoint* dither_origin, uint32_t mode) {
    const auto fn = hooked(target, HOOK_GRADIENTFILL, &EngDriverCallbacks::gradient_fill);
    // Vertices, mesh indices and mode are checked inside EngGradientFill, so a hooked driver
    // receives them just as the caller passed them.
    return (fn ? fn : EngGradientFill)(target, clip, xlate, vertices, vertex_count, mesh, mesh_count, bounds,
                                       dither_origin, mode);
}

}  // extern "C"
