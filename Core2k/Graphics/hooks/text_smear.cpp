// DrvTextOut: simulated bold of double-byte fonts is too thin at printer resolution;
// the glyphs are smeared by a few pixels along the text's direction.
#include <cstdlib>
#include <utility>

#include "drawing_entries.h"
#include "engine/engine.h"
#include "hook_preamble.h"
#include "temp_bitmap.h"

namespace m3::gdrv {
namespace {

constexpr std::int32_t kNotionalLength = 10000;
constexpr std::int64_t kSmearNumerator = 270;
constexpr std::int64_t kSmearDenominator = 1'000'000;
constexpr std::uint32_t kForeThroughMask = 0xAAF0;

struct Smear {
    std::int32_t dx = 0, dy = 0;
};

// The smear along the font's baseline: 270 / 1,000,000 of a notional 10000 mapped to
// the device; exchanged for vertical faces, whose lines run down the page.
Smear smear_of(FONTOBJ* font) {
    Smear smear;
    XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
    const EngPoint in{kNotionalLength, 0};
    EngPoint out{0, 0};
    if (xform == nullptr || !XFORMOBJ_bApplyXform(xform, XF_LTOL, 1, &in, &out)) return smear;
    smear.dx = static_cast<std::int32_t>(std::int64_t{out.x} * kSmearNumerator / kSmearDenominator);
    smear.dy = static_cast<std::int32_t>(std::int64_t{out.y} * kSmearNumerator / kSmearDenominator);
    const EngFontInfo* info = FONTOBJ_pifi(font);
    if (info != nullptr && info->face_name[0] == u'@') std::swap(smear.dx, smear.dy);
    return smear;
}

bool double_byte_simulated_bold(const FONTOBJ* font) {
    constexpr std::uint32_t kBoth = FO_SIM_BOLD | FO_DBCS_FONT;
    return font != nullptr && (font->flags & kBoth) == kBoth;
}

int sign(std::int32_t v) { return v < 0 ? -1 : 1; }

// Copies the ink of `glyphs` (surface coordinates; white or 1 is ink) over `rect` into
// the mask, then ORs in the same ink shifted by 1 up to |dx| and |dy| pixels: mask
// pixel p takes the ink of p - k along each offset's direction.
bool smear_into(SURFOBJ* mask, SURFOBJ* glyphs, const EngRect& rect, Smear smear) {
    const EngRect local{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    const EngPoint corner{rect.left, rect.top};
    if (!EngBitBlt(mask, glyphs, nullptr, nullptr, nullptr, &local, &corner, nullptr, nullptr, nullptr,
                   kRopSourceCopy)) {
        return false;
    }
    for (std::int32_t k = 1; k <= std::abs(smear.dx); ++k) {
        const EngPoint from{rect.left - sign(smear.dx) * k, rect.top};
        if (!EngBitBlt(mask, glyphs, nullptr, nullptr, nullptr, &local, &from, nullptr, nullptr, nullptr, kRopSourceOr)) {
            return false;
        }
    }
    for (std::int32_t k = 1; k <= std::abs(smear.dy); ++k) {
        const EngPoint from{rect.left, rect.top - sign(smear.dy) * k};
        if (!EngBitBlt(mask, glyphs, nullptr, nullptr, nullptr, &local, &from, nullptr, nullptr, nullptr, kRopSourceOr)) {
            return false;
        }
    }
    return true;
}

// The glyphs' ink, smeared, as a 1-bit mask of `rect`; empty when no bitmap can be made.
// The glyphs are drawn alone into a 1-bit bitmap from the surface origin (their
// positions are the surface's) or, when that cannot be made, on the band itself: its
// area, with the pixels the smear reads before the rectangle, is saved, cleared to
// black and restored afterwards.
TempBitmap smeared_mask(SURFOBJ* band, STROBJ* string, FONTOBJ* font, const EngRect& rect, Smear smear) {
    TempBitmap mask(rect_size(rect), ENG_FORMAT_1BPP);
    if (!mask) return TempBitmap();
    if (TempBitmap glyphs(EngSize{rect.right, rect.bottom}, ENG_FORMAT_1BPP); glyphs) {
        BRUSHOBJ white = solid_brush(1);
        if (!EngTextOut(glyphs.get(), string, font, nullptr, nullptr, nullptr, &white, nullptr, nullptr, kMixCopyPen) ||
            !smear_into(mask.get(), glyphs.get(), rect, smear)) {
            return TempBitmap();
        }
        return mask;
    }
    EngRect area = rect;
    (smear.dx < 0 ? area.right : area.left) -= smear.dx;
    (smear.dy < 0 ? area.bottom : area.top) -= smear.dy;
    area = intersect_rects(area, surface_rect(band));
    const EngSize size = rect_size(area);
    TempBitmap saved(size, band->format);
    CLIPOBJ* clip = saved ? EngCreateClip(&area, 1) : nullptr;
    if (clip == nullptr) return TempBitmap();
    const EngRect local{0, 0, size.cx, size.cy};
    const EngPoint corner{area.left, area.top};
    const EngPoint zero{0, 0};
    BRUSHOBJ white = solid_brush(band->format == ENG_FORMAT_24BPP ? 0xFFFFFFu : 0xFFu);
    bool ok = EngBitBlt(saved.get(), band, nullptr, nullptr, nullptr, &local, &corner, nullptr, nullptr, nullptr,
                        kRopSourceCopy) != 0;
    if (ok) {
        ok = EngEraseSurface(band, &area, 0) &&
             EngTextOut(band, string, font, clip, nullptr, nullptr, &white, nullptr, nullptr, kMixCopyPen) &&
             smear_into(mask.get(), band, rect, smear);
        EngBitBlt(band, saved.get(), nullptr, nullptr, nullptr, &area, &zero, nullptr, nullptr, nullptr,
                  kRopSourceCopy);
    }
    EngDeleteClip(clip);
    return ok ? std::move(mask) : TempBitmap();
}

}  // namespace

int text_out(SURFOBJ* target, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, const EngRect* extra,
             const EngRect* opaque, BRUSHOBJ* fore, BRUSHOBJ* opaque_brush, const EngPoint* brush_origin,
             std::uint32_t mix) {
    const Preamble pre =
        enter_hook(target, PreambleRules{.reports_invalid = true, .checks_abort = false, .needs_page = false});
    if (pre.instance == nullptr) return *pre.answer;
    if (string == nullptr || !double_byte_simulated_bold(font)) {
        return EngTextOut(target, string, font, clip, extra, opaque, fore, opaque_brush, brush_origin, mix);
    }
    const Smear smear = smear_of(font);
    if (smear.dx == 0 && smear.dy == 0) {
        return EngTextOut(target, string, font, clip, extra, opaque, fore, opaque_brush, brush_origin, mix);
    }
    // The ink box grown by the smear, in the smear's direction, and cut to the surface.
    EngRect box = string->background;
    (smear.dx < 0 ? box.left : box.right) += smear.dx;
    (smear.dy < 0 ? box.top : box.bottom) += smear.dy;
    const EngRect rect = intersect_rects(box, surface_rect(target));
    TempBitmap mask = empty_rect(rect) ? TempBitmap() : smeared_mask(target, string, font, rect, smear);
    if (!EngTextOut(target, string, font, clip, extra, opaque, fore, opaque_brush, brush_origin, mix)) return 0;
    if (!mask) return 1;
    const EngPoint zero{0, 0};
    return EngBitBlt(target, nullptr, mask.get(), clip, nullptr, &rect, nullptr, &zero, fore, brush_origin,
                     kForeThroughMask);
}

}  // namespace m3::gdrv
