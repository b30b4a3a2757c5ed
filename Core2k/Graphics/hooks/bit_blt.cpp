// DrvBitBlt: pattern brushes drawn magnified and in page phase through the plan of
// their raster operation.
#include <algorithm>
#include <optional>

#include "drawing_entries.h"
#include "engine/engine.h"
#include "hook_preamble.h"
#include "magnification.h"
#include "pattern_tiling.h"
#include "realized_brush.h"
#include "rop_plans.h"

namespace m3::gdrv {
namespace {

// Where a plan writes D: the band through the call's clip, or a scratch bitmap.
struct PlanDestination {
    SURFOBJ* surface;
    EngRect rect;
    // Null for a scratch bitmap, which is written without clipping.
    CLIPOBJ* clip;
    EngPoint phase;  // tile phase of the surface's (0, 0)
};

struct PlanSource {
    SURFOBJ* surface;
    EngPoint origin;  // source pixel under the destination rectangle's top left corner
    XLATEOBJ* xlate;
};

// Repeats the code in both bytes, 0xCC becoming 0xCCCC, so foreground and background get the same
// operation and no mask is needed.
std::uint32_t as_rop4(std::uint8_t op) { return static_cast<std::uint32_t>(op) * 0x0101u; }

// Runs the plan's steps in order until a step of 0 or the maximum count, and stops with false at
// the first call that fails. S is the source, P the tiled pattern, D the destination and T a
// temporary the size of the rectangle.
bool run_plan(const RopPlan& plan, const PlanDestination& d, const PlanSource& s, SURFOBJ* pattern) {
    const EngSize size = rect_size(d.rect);
    const EngRect local{0, 0, size.cx, size.cy};
    const EngPoint zero{0, 0};
    const EngPoint d_corner{d.rect.left, d.rect.top};
    TempBitmap t;
    if (plan_uses_temporary(plan)) {
        // T starts as a copy of D, so a step that combines with T finds the destination's pixels
        // there.
        t = TempBitmap(size, d.surface->format);
        if (!t || !EngBitBlt(t.get(), d.surface, nullptr, nullptr, nullptr, &local, &d_corner, nullptr, nullptr,
                             nullptr, kRopSourceCopy)) {
            return false;
        }
    }
    // T's first pixel lies under the rectangle's corner, so the phase moves by that corner: phase
    // 10 with left 5 gives 15. Without this the pattern in T would be shifted against the one in
    // D.
    const EngPoint t_phase{d.phase.x + d.rect.left, d.phase.y + d.rect.top};
    for (int i = 0; i < kMaxPlanSteps; ++i) {
        const int step = plan_step(plan, i);
        if (step == 0) break;
        const std::uint32_t rop4 = as_rop4(plan.ops[i]);
        bool ok = false;
        // Steps 1, 2 and 6 write D from P, S and T and go through the clip. Steps 3, 4 and 5 write
        // T from P, S and D unclipped, since T reaches D only through step 6.
        switch (step) {
            case 1: ok = tile_rect(d.surface, pattern, TileMask{}, d.clip, d.rect, d.phase, rop4); break;
            case 2:
                ok = EngBitBlt(d.surface, s.surface, nullptr, d.clip, s.xlate, &d.rect, &s.origin, nullptr, nullptr,
                               nullptr, rop4);
                break;
            case 3: ok = tile_rect(t.get(), pattern, TileMask{}, nullptr, local, t_phase, rop4); break;
            case 4:
                ok = EngBitBlt(t.get(), s.surface, nullptr, nullptr, s.xlate, &local, &s.origin, nullptr, nullptr,
                               nullptr, rop4);
                break;
            case 5:
                ok = EngBitBlt(t.get(), d.surface, nullptr, nullptr, nullptr, &local, &d_corner, nullptr, nullptr,
                               nullptr, rop4);
                break;
            case 6:
                ok = EngBitBlt(d.surface, t.get(), nullptr, d.clip, nullptr, &d.rect, &zero, nullptr, nullptr,
                               nullptr, rop4);
                break;
            default: return false;
        }
        if (!ok) return false;
    }
    return true;
}

// Puts swapped edges in order, so left 10 and right 4 become 4 and 10. The intersections and
// bitmap sizes worked out from the result need ordered edges.
EngRect normalised(const EngRect& r) {
    return EngRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                   std::max(r.top, r.bottom)};
}

// Kind 1: the plan run with the magnified pattern. A brush with a mask leaves the
// destination where its mask is 0 (as the engine draws such a brush): the plan runs
// on a scratch copy of the rectangle that is copied back where the mask is set, so
// that no step, pattern or not, touches a masked pixel.
bool draw_with_pattern(DeviceInstance& d, SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate,
                       const EngRect& target_rect, const EngPoint* source_origin, BRUSHOBJ* brush,
                       const RealizedBrush& realized, std::uint8_t rop3, bool use_brush_mask) {
    const RopPlan& plan = rop_plan(rop3);
    const EngRect whole = normalised(target_rect);
    // Cutting to the surface and the clip's bounds keeps the scratch bitmaps small. The clip is
    // still passed on, because its bounds alone don't describe a complex shape. An empty result
    // counts as drawn.
    EngRect rect = intersect_rects(whole, surface_rect(target));
    if (clip != nullptr && clip->complexity != DC_TRIVIAL) rect = intersect_rects(rect, clip->bounds);
    if (empty_rect(rect)) return true;

    auto pattern = magnify_pattern(brush, realized, target->format, magnification(d), use_brush_mask);
    if (!pattern) return false;
    const bool masked = use_brush_mask && pattern->mask;

    // A source sharing the destination's pixels is read before any step writes them.
    PlanSource s{source, EngPoint{0, 0}, xlate};
    if (source_origin != nullptr) {
        // The source moves by as much as was cut from the target: if left goes from -5 to 0, a
        // source x of 20 becomes 25.
        s.origin = EngPoint{source_origin->x + rect.left - whole.left, source_origin->y + rect.top - whole.top};
    }
    TempBitmap source_copy;
    if (source != nullptr && source_origin != nullptr && source->bits == target->bits) {
        const EngRect local{0, 0, rect.right - rect.left, rect.bottom - rect.top};
        source_copy = TempBitmap(rect_size(rect), source->format);
        // Copied without colour translation and in the source's own format, so the plan can apply
        // xlate later exactly as it would to the original source.
        if (!source_copy || !EngBitBlt(source_copy.get(), source, nullptr, nullptr, nullptr, &local, &s.origin,
                                       nullptr, nullptr, nullptr, kRopSourceCopy)) {
            return false;
        }
        s.surface = source_copy.get();
        // The copy begins at the cut rectangle's corner, so the offset worked out above no longer
        // applies.
        s.origin = EngPoint{0, 0};
    }

    // The band's place on the page serves as the tile phase of the target's first pixel, so the
    // pattern runs on unbroken from one band to the next.
    const EngPoint band = hook_band_origin(d);
    if (!masked) {
        return run_plan(plan, PlanDestination{target, rect, clip, band}, s, pattern->pattern.get());
    }
    const EngSize size = rect_size(rect);
    const EngRect local{0, 0, size.cx, size.cy};
    const EngPoint corner{rect.left, rect.top};
    const EngPoint zero{0, 0};
    const EngPoint phase{band.x + rect.left, band.y + rect.top};
    TempBitmap scratch(size, target->format);
    TempBitmap mask(size, ENG_FORMAT_1BPP);
    // The order matters: copy the target, run the plan on the copy, tile the mask in the same
    // phase as the pattern, then copy back through mask and clip. Only the last call writes the
    // target, so a failure before it leaves the target unchanged.
    return scratch && mask &&
           EngBitBlt(scratch.get(), target, nullptr, nullptr, nullptr, &local, &corner, nullptr, nullptr, nullptr,
                     kRopSourceCopy) &&
           run_plan(plan, PlanDestination{scratch.get(), local, nullptr, phase}, s, pattern->pattern.get()) &&
           tile_rect(mask.get(), pattern->mask.get(), TileMask{}, nullptr, local, phase, kRopSourceCopy) &&
           EngBitBlt(target, scratch.get(), mask.get(), clip, nullptr, &rect, &zero, &zero, nullptr, nullptr,
                     kMaskedKeep | 0xCC);
}

}  // namespace

// Sorts the call by brush and raster operation. Pattern brushes whose foreground operation has a
// plan are handled here according to their realized kind, and the rest goes to the engine with its
// arguments unchanged.
int bit_blt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, const EngRect* rect,
            const EngPoint* source_origin, const EngPoint* mask_origin, BRUSHOBJ* brush,
            const EngPoint* brush_origin, std::uint32_t rop4) {
    const Preamble pre = enter_hook(target, PreambleRules{.reports_invalid = true});
    // With no instance, the preamble must have supplied an answer, which is returned as it stands.
    if (pre.instance == nullptr) return *pre.answer;
    DeviceInstance& d = *pre.instance;

    const auto fore = static_cast<std::uint8_t>(rop4 & 0xFF);
    const auto back = static_cast<std::uint8_t>((rop4 >> 8) & 0xFF);
    const bool plain = fore == back;
    // 0xAA leaves the destination alone. So 0xAAF0 without a mask surface paints the pattern where
    // the brush's own mask is set and skips the rest, while 0xF0F0 is plain. Other unequal pairs
    // are left to the engine.
    const bool transparent = back == 0xAA && fore != 0xAA && mask == nullptr;
    const bool pattern_brush = brush != nullptr && brush->solid_color == ENG_NO_SOLID_COLOR;
    if (pattern_brush && rect != nullptr && rop_plan(fore).steps != 0 && (plain || transparent)) {
        // A brush with no realization falls through to the last call and keeps the caller's brush
        // origin.
        if (const RealizedBrush* realized = realized_brush(brush)) {
            const EngSize size{realized->pattern_width, realized->pattern_height};
            if (realized->kind == kBrushHatch) {
                // The engine draws hatches itself, but with an origin worked out from the band
                // position and pattern size in place of the caller's, to keep them in page phase.
                const EngPoint origin = page_aligned_origin(hook_band_origin(d), size);
                return EngBitBlt(target, source, mask, clip, xlate, rect, source_origin, mask_origin, brush, &origin,
                                 rop4);
            }
            if (realized->kind == kBrushOther) {
                return EngBitBlt(target, source, mask, clip, xlate, rect, source_origin, mask_origin, brush,
                                 brush_origin, rop4);
            }
            // Only the foreground code is passed on. In the transparent case the brush mask does
            // the work of the background's 0xAA.
            if (draw_with_pattern(d, target, source, clip, xlate, *rect, source_origin, brush, *realized, fore,
                                  realized->mask_bits != nullptr)) {
                return 1;
            }
            // No bitmaps for the measure: the engine draws the brush, still in page phase.
            const EngPoint origin = page_aligned_origin(hook_band_origin(d), size);
            return EngBitBlt(target, source, mask, clip, xlate, rect, source_origin, mask_origin, brush, &origin,
                             rop4);
        }
    }
    // Reached by solid brushes, calls without a brush or rectangle, and operations that have no
    // plan.
    return EngBitBlt(target, source, mask, clip, xlate, rect, source_origin, mask_origin, brush, brush_origin,
                     rop4);
}

}  // namespace m3::gdrv
