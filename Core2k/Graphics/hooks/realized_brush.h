#pragma once
// The driver's realized form of a brush, kept by the engine with the brush, and the
// entry that makes it.
#include <cstdint>

#include "engine/engine_types.h"

namespace m3::gdrv {

enum : std::int32_t {
    kBrushPattern = 1,  // a pattern bitmap: magnified and tiled by the driver
    kBrushHatch = 2,    // a hatch style: drawn by the engine at a page-aligned origin
    kBrushOther = 3,    // anything else: drawn by the engine as it is
};

// Followed in the same allocation by the magnified mask's rows (kind 1 with a mask).
struct RealizedBrush {
    std::int32_t pattern_width;
    std::int32_t pattern_height;
    std::int32_t mask_stride;  // bytes a row of the magnified mask
    std::int32_t mask_size;    // bytes of the magnified mask
    std::uint8_t* mask_bits;   // the magnified 1-bit mask, or null
    std::int32_t kind;
};

// The realized form of a pattern brush, realizing it on first use; null for a solid
// brush or when it cannot be realized.
const RealizedBrush* realized_brush(BRUSHOBJ* brush);

// DrvRealizeBrush: the brush's kind, pattern size and (kind 1) its mask magnified.
int realize_brush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                  std::uint32_t hatch);

}  // namespace m3::gdrv
