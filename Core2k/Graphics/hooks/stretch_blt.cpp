// DrvStretchBlt and DrvStretchBltROP: stretched pictures are stretched with halftoning.
#include "drawing_entries.h"
#include "engine/engine.h"
#include "hook_preamble.h"

namespace m3::gdrv {
namespace {

bool plain_bitmap_with_pixels(const SURFOBJ* s) {
    return s != nullptr && s->type == ENG_SURFACE_BITMAP && s->size.cx > 0 && s->size.cy > 0;
}

}  // namespace

int stretch_blt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                const EngPoint* halftone_origin, const EngRect* target_rect, const EngRect* source_rect,
                const EngPoint* mask_origin, std::uint32_t mode) {
    const Preamble pre = enter_hook(target, PreambleRules{.reports_invalid = true});
    if (pre.instance == nullptr) return *pre.answer;
    // A mirrored picture goes to the engine as it came.
    if (target_rect != nullptr && (target_rect->right < target_rect->left || target_rect->bottom < target_rect->top)) {
        // Mirrored means right < left or bottom < top, such as left 200 and right 50. The caller's
        // mode is kept here, and the source is not tested first.
        return EngStretchBlt(target, source, mask, clip, xlate, halftone_origin, target_rect, source_rect,
                             mask_origin, mode);
    }
    // A null, empty or non-bitmap source ends the call with 0 before the engine is asked.
    if (!plain_bitmap_with_pixels(source)) return 0;
    // The caller's mode gives way to HALFTONE; the other arguments pass through unchanged.
    return EngStretchBlt(target, source, mask, clip, xlate, halftone_origin, target_rect, source_rect, mask_origin,
                         HALFTONE);
}

// The mode parameter is unnamed because HALFTONE replaces it. Unlike stretch_blt, this does not
// test the source, since a raster operation can do without one, and mirrored rectangles take the
// same path as others.
int stretch_blt_rop(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                    const EngPoint* halftone_origin, const EngRect* target_rect, const EngRect* source_rect,
                    const EngPoint* mask_origin, std::uint32_t, BRUSHOBJ* brush, std::uint32_t rop4) {
    const Preamble pre = enter_hook(target, PreambleRules{});
    if (pre.instance == nullptr) return *pre.answer;
    return EngStretchBltROP(target, source, mask, clip, xlate, halftone_origin, target_rect, source_rect,
                            mask_origin, HALFTONE, brush, rop4);
}

}  // namespace m3::gdrv
