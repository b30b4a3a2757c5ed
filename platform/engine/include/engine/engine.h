#pragma once
/* Services of the host graphics engine: the drawing a printer graphics driver asks
 * for on its band bitmap, the objects its drawing hooks receive, and the calls a
 * print runner uses to create those objects. The records and the boundary contract
 * are in engine/engine_types.h. */
#include "engine/engine_types.h"

#if defined(M3_ENGINE_BUILDING)
#define ENG_API __attribute__((visibility("default")))
#else
#define ENG_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- devices ------------------------------------------------------------------ */
ENG_API HDEV EngCreateDevice(void);
ENG_API void EngDeleteDevice(HDEV device);
/* Records the driver's device instance, which surfaces carry once associated with the
 * device: set it before the driver associates its surfaces. */
ENG_API void EngSetDriverDevice(HDEV device, void* driver_device);
ENG_API void EngSetDriverCallbacks(HDEV device, const EngDriverCallbacks* callbacks);
ENG_API void EngSetAbortQuery(HDEV device, EngAbortQueryFn query, void* context);
/* Nonzero when the job drawn on the surface's device has been cancelled. */
ENG_API int EngCheckAbort(SURFOBJ* surface);

/* ---- surfaces ----------------------------------------------------------------- */
/* A bitmap of `format`; with `bits` null the engine allocates the pixels, cleared to
 * zero unless ENG_BITMAP_NOZEROINIT. `stride` 0 takes the format's row length: 1 bit a pixel
 * rounded up to 4 bytes, 8 bits rounded up to 4 bytes, 24 bits (3 x width + 3)
 * rounded down to 4 bytes. Null when the size is not positive or memory runs out. */
ENG_API HSURF EngCreateBitmap(EngSize size, int32_t stride, uint32_t format, uint32_t flags, void* bits);
ENG_API int EngDeleteSurface(HSURF surface);
ENG_API SURFOBJ* EngLockSurface(HSURF surface);
ENG_API void EngUnlockSurface(SURFOBJ* surface);
ENG_API int EngAssociateSurface(HSURF surface, HDEV device, uint32_t hooks);
ENG_API int EngMarkBandingSurface(HSURF surface);
/* Fills the rectangle (clipped to the surface) with a colour in the surface's format. */
ENG_API int EngEraseSurface(SURFOBJ* surface, const EngRect* rect, uint32_t color);
/* Test hook: bitmaps whose pixel storage would exceed `max_bytes` are refused
 * (0 lifts the limit), the way a short-of-memory system refuses them. */
ENG_API void EngSetBitmapByteLimit(uint64_t max_bytes);

/* ---- clips -------------------------------------------------------------------- */
/* A clip of the union of `count` rectangles (0 rectangles: nothing is visible). */
ENG_API CLIPOBJ* EngCreateClip(const EngRect* rects, uint32_t count);
ENG_API void EngDeleteClip(CLIPOBJ* clip);
/* Copies up to `max` of the clip's disjoint rectangles; returns how many it has. */
ENG_API uint32_t CLIPOBJ_GetRects(const CLIPOBJ* clip, EngRect* rects, uint32_t max);

/* ---- colour translation ------------------------------------------------------- */
/* A translation from values of `source_format` (with its palette, or the engine's
 * default: black and white for 1 bit, a grey ramp for 8 bits) to `target_format`. */
ENG_API XLATEOBJ* EngCreateXlate(uint32_t source_format, const uint32_t* palette, uint32_t palette_size,
                                 uint32_t target_format);
ENG_API void EngDeleteXlate(XLATEOBJ* xlate);
ENG_API uint32_t XLATEOBJ_iXlate(XLATEOBJ* xlate, uint32_t value);

/* ---- brushes ------------------------------------------------------------------ */
ENG_API BRUSHOBJ* EngCreateSolidBrush(uint32_t color);
/* A pattern brush from a bitmap (any format; 1-bit patterns draw `fore_color` on
 * `back_color`), with an optional 1-bit mask laid over the pattern from its top left
 * corner (repeating with its own size): where the mask is 0 the brush leaves the
 * destination as it is, in every service that paints the brush. */
ENG_API BRUSHOBJ* EngCreatePatternBrush(HSURF pattern, HSURF mask, uint32_t fore_color, uint32_t back_color);
ENG_API BRUSHOBJ* EngCreateHatchBrush(uint32_t hatch, uint32_t fore_color, uint32_t back_color);
/* Gives the device whose driver realizes the brush (BRUSHOBJ_pvGetRbrush). */
ENG_API void EngSetBrushDevice(BRUSHOBJ* brush, HDEV device);
ENG_API void EngDeleteBrush(BRUSHOBJ* brush);
/* The driver's realized form: realizes it through the driver's callback the first time. */
ENG_API void* BRUSHOBJ_pvGetRbrush(BRUSHOBJ* brush);
/* Memory for the realized form, owned by the brush and released with it. */
ENG_API void* BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* brush, uint32_t size);

/* ---- transforms --------------------------------------------------------------- */
ENG_API XFORMOBJ* EngCreateXform(const EngXform* xform);
ENG_API void EngDeleteXform(XFORMOBJ* xform);
ENG_API int XFORMOBJ_bApplyXform(XFORMOBJ* xform, uint32_t mode, uint32_t count, const EngPoint* in,
                                 EngPoint* out);

/* ---- paths -------------------------------------------------------------------- */
ENG_API PATHOBJ* EngCreatePath(void);
ENG_API void EngDeletePath(PATHOBJ* path);
ENG_API int PATHOBJ_bMoveTo(PATHOBJ* path, EngPointFix point);
ENG_API int PATHOBJ_bPolyLineTo(PATHOBJ* path, const EngPointFix* points, uint32_t count);
/* Cubic curves: `count` is a multiple of 3 (two control points and an end point each). */
ENG_API int PATHOBJ_bPolyBezierTo(PATHOBJ* path, const EngPointFix* points, uint32_t count);
ENG_API int PATHOBJ_bCloseFigure(PATHOBJ* path);
/* Bounds of every point (control points included); all zero for an empty path. */
ENG_API void PATHOBJ_vGetBounds(PATHOBJ* path, EngRectFix* bounds);
/* Moves every point by whole pixels. */
ENG_API void PATHOBJ_vOffset(PATHOBJ* path, EngPoint offset);
/* The path flattened into polylines (figures separated by a point of x = INT32_MIN);
 * fills up to `max` points and returns the total. Curves keep within a quarter pixel. */
ENG_API uint32_t PATHOBJ_cFlatten(PATHOBJ* path, EngPointFix* points, uint32_t max);

/* ---- fonts and strings -------------------------------------------------------- */
/* A font from a file of the font directories ("DejaVuSans.ttf") or a face name
 * ("DejaVu Sans", "DejaVu Sans Mono Bold", "WenQuanYi Zen Hei"), `em_height` pixels
 * high, with FO_* flags and an optional transform applied to the glyphs (rotation,
 * shear, scale). The font directory is a colon-separated list. A face name ending in
 * " Bold" whose face has no bold file is the plain face with FO_SIM_BOLD; a face that
 * holds the unified ideographs gets FO_DBCS_FONT. */
ENG_API FONTOBJ* EngCreateFont(const char* face, int32_t em_height, uint32_t flags, const EngXform* transform);
ENG_API void EngDeleteFont(FONTOBJ* font);
ENG_API void EngSetFontDirectory(const char* directory);
/* The notional-to-device transform: notional units (units_per_em an em) to pixels. */
ENG_API XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* font);
ENG_API EngFontInfo* FONTOBJ_pifi(FONTOBJ* font);
/* A run of the glyphs of `text` (UTF-16) at `positions` (baseline origins, pixels). */
ENG_API STROBJ* EngCreateString(FONTOBJ* font, const uint16_t* text, uint32_t count, const EngPoint* positions);
/* The same from glyph indices of the font. */
ENG_API STROBJ* EngCreateGlyphString(FONTOBJ* font, const uint32_t* glyphs, uint32_t count,
                                     const EngPoint* positions);
ENG_API void EngDeleteString(STROBJ* string);
/* Positions for `text` set from `origin` with the font's advances (count entries). */
ENG_API int EngLayoutText(FONTOBJ* font, const uint16_t* text, uint32_t count, EngPoint origin,
                          EngPoint* positions);

/* ---- drawing ------------------------------------------------------------------ */
/* Anti-aliasing: none. Every service decides per pixel whether it is drawn: shapes
 * cover the pixels whose centres lie inside them, one-pixel lines are Bresenham lines
 * and glyphs are rendered one bit deep. A printer driver builds 1-bit masks from such
 * drawing and combines them with raster operations, which are defined on whole pixels
 * only; a grey edge pixel would come out of an exclusive-or or a masked copy as a
 * wrong colour, not as a softer edge. At 300 to 600 dots per inch hard edges do not
 * show. The one service that blends colours is stretching in the halftone mode
 * (area averaging when shrinking, linear interpolation when enlarging). */
/* Raster operations: the low byte of `rop4` is the three-operand operation where the
 * mask is 1 (or everywhere without a mask), the high byte where the mask is 0. */
ENG_API int EngBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      const EngRect* target_rect, const EngPoint* source_origin, const EngPoint* mask_origin,
                      BRUSHOBJ* brush, const EngPoint* brush_origin, uint32_t rop4);
ENG_API int EngCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate,
                        const EngRect* target_rect, const EngPoint* source_origin);
/* A target rectangle with right < left or bottom < top mirrors the image. */
ENG_API int EngStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                          const EngPoint* halftone_origin, const EngRect* target_rect,
                          const EngRect* source_rect, const EngPoint* mask_origin, uint32_t mode);
ENG_API int EngStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                             const EngPoint* halftone_origin, const EngRect* target_rect,
                             const EngRect* source_rect, const EngPoint* mask_origin, uint32_t mode,
                             BRUSHOBJ* brush, uint32_t rop4);
/* Mixes: low byte the two-operand operation (1 black .. 13 copy pen .. 16 white) of
 * the foreground, next byte that of the background. */
ENG_API int EngFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                        const EngPoint* brush_origin, uint32_t mix, uint32_t options);
ENG_API int EngStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                          const EngPoint* brush_origin, const LINEATTRS* line, uint32_t mix);
ENG_API int EngStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                                 BRUSHOBJ* stroke_brush, const LINEATTRS* line, BRUSHOBJ* fill_brush,
                                 const EngPoint* brush_origin, uint32_t fill_mix, uint32_t options);
/* A one-pixel line from (x1, y1) up to, not including, (x2, y2). */
ENG_API int EngLineTo(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, int32_t x1, int32_t y1, int32_t x2,
                      int32_t y2, const EngRect* bounds, uint32_t mix);
/* Glyphs in `fore` through the mix's foreground; `opaque` (when given) is first filled
 * with `opaque_brush`; `extra` is an array of rectangles ended by an empty one, filled
 * with `fore` (underlines, strike-outs). */
ENG_API int EngTextOut(SURFOBJ* target, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, const EngRect* extra,
                       const EngRect* opaque, BRUSHOBJ* fore, BRUSHOBJ* opaque_brush,
                       const EngPoint* brush_origin, uint32_t mix);
ENG_API int EngGradientFill(SURFOBJ* target, CLIPOBJ* clip, XLATEOBJ* xlate, const EngVertex* vertices,
                            uint32_t vertex_count, const void* mesh, uint32_t mesh_count,
                            const EngRect* bounds, const EngPoint* dither_origin, uint32_t mode);

/* The 32-by-32 monochrome pattern for a colour: asks the device's driver (mode
 * DM_MONOCHROME) and, when it declines or has no hook, returns 0 and leaves the
 * pattern untouched. The engine asks this itself for solid brushes on 1-bit targets. */
ENG_API int EngDitherColor(HDEV device, uint32_t color, uint32_t* pattern);

/* ---- palettes, semaphores, glyph sets ------------------------------------------ */
/* PAL_RGB ignores the colours; PAL_INDEXED copies `count` of them. */
ENG_API HPALETTE EngCreatePalette(uint32_t mode, uint32_t count, const uint32_t* colors);
ENG_API int EngDeletePalette(HPALETTE palette);
ENG_API uint32_t EngPaletteMode(HPALETTE palette); /* 0 for an unknown handle */
ENG_API HSEMAPHORE EngCreateSemaphore(void);
ENG_API void EngAcquireSemaphore(HSEMAPHORE semaphore);
ENG_API void EngReleaseSemaphore(HSEMAPHORE semaphore);
ENG_API void EngDeleteSemaphore(HSEMAPHORE semaphore);
/* Null for a code page the host does not have, or a count of 0. */
ENG_API EngGlyphSet* EngComputeGlyphSet(uint32_t code_page, uint32_t first_char, uint32_t count);
ENG_API void EngFreeGlyphSet(EngGlyphSet* glyph_set);

/* ---- routed drawing ------------------------------------------------------------- */
/* What an application's drawing calls: the driver's entry when the target surface
 * hooks the call (EngAssociateSurface) and its device has the entry, otherwise the
 * engine service of the same name. Arguments are those of the engine service. */
ENG_API int EngDrawBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                          const EngRect* target_rect, const EngPoint* source_origin, const EngPoint* mask_origin,
                          BRUSHOBJ* brush, const EngPoint* brush_origin, uint32_t rop4);
ENG_API int EngDrawCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate,
                            const EngRect* target_rect, const EngPoint* source_origin);
ENG_API int EngDrawStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                              const EngPoint* halftone_origin, const EngRect* target_rect,
                              const EngRect* source_rect, const EngPoint* mask_origin, uint32_t mode);
ENG_API int EngDrawStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                                 XLATEOBJ* xlate, const EngPoint* halftone_origin, const EngRect* target_rect,
                                 const EngRect* source_rect, const EngPoint* mask_origin, uint32_t mode,
                                 BRUSHOBJ* brush, uint32_t rop4);
ENG_API int EngDrawFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                            const EngPoint* brush_origin, uint32_t mix, uint32_t options);
ENG_API int EngDrawStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                              const EngPoint* brush_origin, const LINEATTRS* line, uint32_t mix);
ENG_API int EngDrawStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                                     BRUSHOBJ* stroke_brush, const LINEATTRS* line, BRUSHOBJ* fill_brush,
                                     const EngPoint* brush_origin, uint32_t fill_mix, uint32_t options);
ENG_API int EngDrawLineTo(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2, const EngRect* bounds, uint32_t mix);
ENG_API int EngDrawTextOut(SURFOBJ* target, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, const EngRect* extra,
                           const EngRect* opaque, BRUSHOBJ* fore, BRUSHOBJ* opaque_brush,
                           const EngPoint* brush_origin, uint32_t mix);
ENG_API int EngDrawGradientFill(SURFOBJ* target, CLIPOBJ* clip, XLATEOBJ* xlate, const EngVertex* vertices,
                                uint32_t vertex_count, const void* mesh, uint32_t mesh_count,
                                const EngRect* bounds, const EngPoint* dither_origin, uint32_t mode);

#ifdef __cplusplus
}
#endif
