// DrvStrokePath: a one-pixel line drawn for the screen is a hairline at printer
// resolution; it is drawn two pixels wide, as a 2 x 2 pen moved along the line.
#include <cmath>

#include "drawing_entries.h"
#include "engine/engine.h"
#include "hook_preamble.h"
#include "magnification.h"
#include "mix_operations.h"
#include "path_bounds.h"
#include "realized_brush.h"
#include "temp_bitmap.h"

namespace m3::gdrv {
namespace {

// Device pixels of the line, the way the engine strokes it.
bool one_pixel_line(const LINEATTRS* line, XFORMOBJ* xform) {
    if (line == nullptr) return true;
    if ((line->flags & LA_GEOMETRIC) == 0) return line->cosmetic_width <= 1;
    double w = line->geometric_width;
    if (xform != nullptr) w = std::hypot(xform->xform.m11 * w, xform->xform.m12 * w);
    return !(std::isfinite(w) && w >= 1.5);
}

}  // namespace

int stroke_path(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                const EngPoint* brush_origin, const LINEATTRS* line, std::uint32_t mix) {
    const Preamble pre = enter_hook(target, PreambleRules{.needs_page = false});
    if (pre.instance == nullptr) return *pre.answer;
    DeviceInstance& d = *pre.instance;

    EngPoint aligned{0, 0};
    const EngPoint* origin = brush_origin;
    if (const RealizedBrush* realized = realized_brush(brush)) {
        aligned = page_aligned_origin(hook_band_origin(d),
                                      EngSize{realized->pattern_width, realized->pattern_height});
        origin = &aligned;
    }
    if (path == nullptr || !one_pixel_line(line, xform)) {
        return EngStrokePath(target, path, clip, xform, brush, origin, line, mix);
    }

    // The line's pixels, grown by one right and down for the 2 x 2 pen.
    EngRect bounds = path_pixel_bounds(path);
    bounds.right += 1;
    bounds.bottom += 1;
    bounds = intersect_rects(bounds, surface_rect(target));
    if (empty_rect(bounds)) return 1;
    const EngSize size = rect_size(bounds);
    TempBitmap line_bits(size, ENG_FORMAT_1BPP);
    TempBitmap mask(size, ENG_FORMAT_1BPP);
    if (!line_bits || !mask) return 0;
    BRUSHOBJ white = solid_brush(1);
    {
        const PathShift onto_bitmap(path, EngPoint{-bounds.left, -bounds.top});
        if (!EngStrokePath(line_bits.get(), path, nullptr, xform, &white, nullptr, line, kMixCopyPen)) return 0;
    }
    const EngPoint zero{0, 0};
    for (const EngPoint offset : {EngPoint{0, 0}, EngPoint{1, 0}, EngPoint{1, 1}, EngPoint{0, 1}}) {
        const EngRect to{offset.x, offset.y, size.cx, size.cy};
        if (!EngBitBlt(mask.get(), line_bits.get(), nullptr, nullptr, nullptr, &to, &zero, nullptr, nullptr, nullptr,
                       kRopSourceOr)) {
            return 0;
        }
    }
    const std::uint32_t rop4 = kMaskedKeep | pattern_rop_of_mix(mix & 0xFF);
    return EngBitBlt(target, nullptr, mask.get(), clip, nullptr, &bounds, nullptr, &zero, brush, origin, rop4);
}

}  // namespace m3::gdrv
