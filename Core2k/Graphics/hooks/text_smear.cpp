// DrvTextOut: simulated bold of double-byte fonts is too thin at printer resolution;
// the glyphs are smeared by a few pixels along the text's direction.
#include <cstdlib>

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

// The glyphs' ink, smeared, as a 1-bit mask of `rect`; empty when a bitmap cannot be made.
TempBitmap smeared_mask(STROBJ* string, FONTOBJ* font, const EngRect& rect, Smear smear) {
    // The glyphs are placed in surface coordinates: the bitmap starts at the surface origin.
    TempBitmap glyphs(EngSize{rect.right, rect.bottom}, ENG_FORMAT_1BPP);
    TempBitmap mask(rect_size(rect), ENG_FORMAT_1BPP);
    if (!glyphs || !mask) return TempBitmap();
    BRUSHOBJ white = solid_brush(1);
    if (!EngTextOut(glyphs.get(), string, font, nullptr, nullptr, nullptr, &white, nullptr, nullptr, kMixCopyPen)) {
        return TempBitmap();
    }
    const EngRect local{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    const EngPoint corner{rect.left, rect.top};
    if (!EngBitBlt(mask.get(), glyphs.get(), nullptr, nullptr, nullptr, &local, &corner, nullptr, nullptr, nullptr,
                   kRopSourceCopy)) {
        return TempBitmap();
    }
    // Mask pixel p takes the ink of p - k along each offset's direction.
    for (std::int32_t k = 1; k <= std::abs(smear.dx); ++k) {
        const EngPoint from{rect.left - sign(smear.dx) * k, rect.top};
        if (!EngBitBlt(mask.get(), glyphs.get(), nullptr, nullptr, nullptr, &local, &from, nullptr, nullptr, nullptr,
                       kRopSourceOr)) {
            return TempBitmap();
        }
    }
    for (std::int32_t k = 1; k <= std::abs(smear.dy); ++k) {
        const EngPoint from{rect.left, rect.top - sign(smear.dy) * k};
        if (!EngBitBlt(mask.get(), glyphs.get(), nullptr, nullptr, nullptr, &local, &from, nullptr, nullptr, nullptr,
                       kRopSourceOr)) {
            return TempBitmap();
        }
    }
    return mask;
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
    TempBitmap mask = empty_rect(rect) ? TempBitmap() : smeared_mask(string, font, rect, smear);
    if (!EngTextOut(target, string, font, clip, extra, opaque, fore, opaque_brush, brush_origin, mix)) return 0;
    if (!mask) return 1;
    const EngPoint zero{0, 0};
    return EngBitBlt(target, nullptr, mask.get(), clip, nullptr, &rect, nullptr, &zero, fore, brush_origin,
                     kForeThroughMask);
}

}  // namespace m3::gdrv
