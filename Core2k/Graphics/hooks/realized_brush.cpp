/*
 * Turns a brush into the record the engine keeps with it, and reads that record back.
 * realized_brush asks the engine for the record of a brush that has no solid colour; realize_brush
 * sorts the brush into a kind, magnifies a mask where the kind calls for one, and copies the
 * finished record into storage allocated through the engine. A failure on the way returns 0 before
 * any record is written.
 */
#include "realized_brush.h"

#include <cstring>

#include "engine/engine.h"
#include "hook_preamble.h"
#include "magnification.h"
#include "temp_bitmap.h"

namespace m3::gdrv {
namespace {

constexpr std::uint32_t kLastHatchStyle = ENG_HATCH_DIAGCROSS;
constexpr std::int32_t kOtherBrushSize = 32;

bool negative_hatch(std::uint32_t hatch) { return static_cast<std::int32_t>(hatch) < 0; }

}  // namespace

const RealizedBrush* realized_brush(BRUSHOBJ* brush) {
    if (brush == nullptr || brush->solid_color != ENG_NO_SOLID_COLOR) return nullptr;
    return static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
}

int realize_brush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ*,
                  std::uint32_t hatch) {
    const Preamble pre = enter_hook(target, PreambleRules{.reports_invalid = true});
    if (pre.instance == nullptr) return *pre.answer;
    if (brush == nullptr) return 0;

    RealizedBrush record{};
    // Tested first because the later comparison is unsigned: 0xFFFFFFFF would land above the last
    // hatch style and be classed as a pattern. This path needs no pattern surface.
    if (negative_hatch(hatch)) {
        record.kind = kBrushOther;
        record.pattern_width = record.pattern_height = kOtherBrushSize;
    } else {
        if (pattern == nullptr || pattern->size.cx <= 0 || pattern->size.cy <= 0) return 0;
        record.kind = hatch <= kLastHatchStyle ? kBrushHatch : kBrushPattern;
        record.pattern_width = pattern->size.cx;
        record.pattern_height = pattern->size.cy;
    }

    // Kind 1 with a mask: the mask stretched by the magnification into a 1-bit bitmap.
    TempBitmap magnified_mask;
    if (record.kind == kBrushPattern && mask != nullptr) {
        const std::int32_t m = magnification(*pre.instance);
        const EngSize size{record.pattern_width * m, record.pattern_height * m};
        magnified_mask = TempBitmap(size, ENG_FORMAT_1BPP);
        if (!magnified_mask) return 0;
        const EngRect to{0, 0, size.cx, size.cy};
        const EngRect from{0, 0, mask->size.cx, mask->size.cy};
        if (!EngStretchBlt(magnified_mask.get(), mask, nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr,
                           COLORONCOLOR)) {
            return 0;
        }
        // The record keeps a positive stride. An 8 x 8 pattern at magnification 2 gives a 16 x 16
        // mask: 4 bytes a row after rounding up to 32 bits, 64 bytes in all.
        record.mask_stride = magnified_mask->stride < 0 ? -magnified_mask->stride : magnified_mask->stride;
        record.mask_size = record.mask_stride * size.cy;
    }

    auto* storage = static_cast<std::uint8_t*>(
        BRUSHOBJ_pvAllocRbrush(brush, static_cast<std::uint32_t>(sizeof(RealizedBrush) + record.mask_size)));
    if (storage == nullptr) return 0;
    if (record.mask_size > 0) {
        record.mask_bits = storage + sizeof(RealizedBrush);
        // Rows are copied one at a time from scan0 along the signed source stride, so the top row
        // is stored first whichever way the bitmap lies in memory.
        for (std::int32_t y = 0; y < magnified_mask->size.cy; ++y) {
            std::memcpy(record.mask_bits + static_cast<std::ptrdiff_t>(y) * record.mask_stride,
                        magnified_mask->scan0 + static_cast<std::ptrdiff_t>(y) * magnified_mask->stride,
                        static_cast<std::size_t>(record.mask_stride));
        }
    }
    // Copied last, once mask_bits points into this same allocation, so the mask lives as long as
    // the record.
    std::memcpy(storage, &record, sizeof record);
    return 1;
}

}  // namespace m3::gdrv
