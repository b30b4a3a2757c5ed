#pragma once
// Pattern brushes laid at printer resolution: the brush's pattern magnified into a
// bitmap of the destination's format, and rectangles tiled with it in page phase.
#include <cstdint>
#include <optional>

#include "engine/engine_types.h"
#include "realized_brush.h"
#include "temp_bitmap.h"

namespace m3::gdrv {

struct MagnifiedPattern {
    TempBitmap pattern;  // (width x M) by (height x M), destination format
    TempBitmap mask;     // the brush's magnified mask, when asked for and present
};

// Empty when a bitmap cannot be made or the engine cannot draw the brush.
std::optional<MagnifiedPattern> magnify_pattern(BRUSHOBJ* brush, const RealizedBrush& realized,
                                                std::uint32_t format, std::int32_t magnification,
                                                bool with_mask);

// Where a tiling's mask lies: repeating with the tile, or placed once on the
// destination with its top left corner at `at`.
struct TileMask {
    SURFOBJ* mask = nullptr;
    bool periodic = false;
    EngPoint at{0, 0};
};

// Tiles `rect` of `target` with `tile` through `rop4`: the tile pixel under target
// pixel (x, y) is ((phase.x + x) mod width, (phase.y + y) mod height). The clip goes
// with a piece only when the piece is not wholly inside a rectangular clip.
bool tile_rect(SURFOBJ* target, SURFOBJ* tile, const TileMask& mask, CLIPOBJ* clip, const EngRect& rect,
               EngPoint phase, std::uint32_t rop4);

}  // namespace m3::gdrv
