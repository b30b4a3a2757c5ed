// DrvFillPath: a shape filled with a pattern brush gets the pattern magnified and in
// page phase, tiled through a 1-bit mask of the shape.
#include "drawing_entries.h"
#include "engine/engine.h"
#include "hook_preamble.h"
#include "magnification.h"
#include "mix_operations.h"
#include "path_bounds.h"
#include "pattern_tiling.h"
#include "realized_brush.h"

namespace m3::gdrv {
namespace {

// Division truncates toward zero, so a negative value is first moved down by m - 1. With m = 32,
// -5 becomes -36, then -1, then -32; without the shift it would give 0, which lies above -5.
std::int32_t round_down(std::int32_t v, std::int32_t m) { return (v >= 0 ? v : v - (m - 1)) / m * m; }
std::int32_t round_up(std::int32_t v, std::int32_t m) { return round_down(v + m - 1, m); }

// NotDrawn sends the caller on to the engine's own fill, while Failed ends the call with 0.
enum class Filled { Drawn, NotDrawn, Failed };

// Fills a 1-bit mask with the shape, then tiles the magnified pattern through it. NotDrawn is
// returned only before anything is painted, so the engine's fill that follows cannot paint the
// shape twice.
Filled fill_with_pattern(DeviceInstance& d, SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                         const RealizedBrush& realized, std::uint32_t mix, std::uint32_t options) {
    constexpr std::uint32_t kLastMix = 16;
    if ((mix & 0xFF) < 1 || (mix & 0xFF) > kLastMix) return Filled::NotDrawn;  // the engine refuses it
    const std::uint8_t fore = source_rop_of_mix(mix & 0xFF);
    // The background code matters only for the test below; the tiling uses fore alone. Code 11
    // gives 10 x 0x11 = 0xAA, which leaves the destination, and code 13 gives 0xCC, a plain copy.
    const std::uint8_t back = source_rop_of_mix((mix >> 8) & 0xFF);
    if (fore == kLeaveDestination || back == kLeaveDestination) return Filled::NotDrawn;

    // The shape's bounds in whole magnified tiles, cut to the surface.
    const std::int32_t m = magnification(d);
    const std::int32_t tw = realized.pattern_width * m, th = realized.pattern_height * m;
    EngRect bounds = path_pixel_bounds(path);
    if (empty_rect(bounds)) return Filled::Drawn;  // an empty path covers nothing
    bounds = EngRect{round_down(bounds.left, tw), round_down(bounds.top, th), round_up(bounds.right, tw),
                     round_up(bounds.bottom, th)};
    // Rounding out to whole tiles can pass the surface's edges, and the mask need not cover more
    // than can be drawn.
    bounds = intersect_rects(bounds, surface_rect(target));
    if (empty_rect(bounds)) return Filled::Drawn;

    TempBitmap mask(rect_size(bounds), ENG_FORMAT_1BPP);
    auto pattern = magnify_pattern(brush, realized, target->format, m, true);
    if (!mask || !pattern) return Filled::Failed;
    BRUSHOBJ white = solid_brush(1);
    {
        // The mask's pixel (0,0) stands for the corner of the bounds, so the path moves there for
        // the fill. The inner block ends the shift before the tiling, and the path moves back on
        // the failure return too.
        const PathShift onto_mask(path, EngPoint{-bounds.left, -bounds.top});
        if (!EngFillPath(mask.get(), path, nullptr, &white, nullptr, kMixCopyPen, options)) return Filled::Failed;
    }
    // A brush with a mask of its own paints only where both masks are set.
    const EngPoint band = hook_band_origin(d);
    if (pattern->mask) {
        constexpr std::uint32_t kSourceAnd = 0x8888;
        const EngSize size = rect_size(bounds);
        const EngRect local{0, 0, size.cx, size.cy};
        // The mask starts at the corner of the bounds, so its phase adds that corner to the band's
        // origin. Band row 1000 and top 32 give 1032, the page row the target has there.
        const EngPoint phase{band.x + bounds.left, band.y + bounds.top};
        if (!tile_rect(mask.get(), pattern->mask.get(), TileMask{}, nullptr, local, phase, kSourceAnd)) {
            return Filled::Failed;
        }
    }
    const TileMask through{mask.get(), false, EngPoint{bounds.left, bounds.top}};
    return tile_rect(target, pattern->pattern.get(), through, clip, bounds, band, kMaskedKeep | fore)
               ? Filled::Drawn
               : Filled::Failed;
}

}  // namespace

int fill_path(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, const EngPoint* brush_origin,
              std::uint32_t mix, std::uint32_t options) {
    const Preamble pre = enter_hook(target, PreambleRules{.needs_page = false});
    if (pre.instance == nullptr) return *pre.answer;
    DeviceInstance& d = *pre.instance;
    const RealizedBrush* realized = realized_brush(brush);
    if (realized == nullptr) return EngFillPath(target, path, clip, brush, brush_origin, mix, options);

    // Replaces the caller's brush origin in the engine fill at the end, so that the pattern keeps
    // its place on the page from band to band.
    const EngPoint origin =
        page_aligned_origin(hook_band_origin(d), EngSize{realized->pattern_width, realized->pattern_height});
    if (realized->kind == kBrushPattern && path != nullptr) {
        switch (fill_with_pattern(d, target, path, clip, brush, *realized, mix, options)) {
            case Filled::Drawn: return 1;
            case Filled::Failed: return 0;
            case Filled::NotDrawn: break;
        }
    }
    return EngFillPath(target, path, clip, brush, &origin, mix, options);
}

}  // namespace m3::gdrv
