/*
 * Enlarges a brush's pattern and repeats a bitmap over a rectangle. magnify_pattern paints the
 * brush once at its own size, stretches that and, on request, loads the brush's own mask.
 * tile_rect then lays such a bitmap down in pieces cut at the tile edges. Its phase is added to
 * target coordinates, so passing the band's origin gives a page position the same tile pixel in
 * every band.
 */
#include "pattern_tiling.h"

#include <algorithm>

#include "engine/engine.h"

namespace m3::gdrv {
namespace {

// The remainder takes the sign of v, so a negative one is moved up: -5 with m = 32 gives 27.
std::int32_t positive_mod(std::int64_t v, std::int32_t m) {
    const auto r = static_cast<std::int32_t>(v % m);
    return r < 0 ? r + m : r;
}

std::int32_t round_up(std::int32_t v, std::int32_t m) { return (v + m - 1) / m * m; }

bool inside(const EngRect& piece, const EngRect& bounds) {
    return piece.left >= bounds.left && piece.top >= bounds.top && piece.right <= bounds.right &&
           piece.bottom <= bounds.bottom;
}

}  // namespace

std::optional<MagnifiedPattern> magnify_pattern(BRUSHOBJ* brush, const RealizedBrush& realized,
                                                std::uint32_t format, std::int32_t magnification,
                                                bool with_mask) {
    const std::int32_t m = std::max(1, magnification);
    const EngSize small{realized.pattern_width, realized.pattern_height};
    const EngSize big{round_up(small.cx * m, m), round_up(small.cy * m, m)};
    TempBitmap plain(small, format);
    MagnifiedPattern out{TempBitmap(big, format), TempBitmap()};
    if (!plain || !out.pattern) return std::nullopt;
    const EngRect small_rect{0, 0, small.cx, small.cy};
    const EngRect big_rect{0, 0, big.cx, big.cy};
    const EngPoint origin{0, 0};
    // Painted with origin (0,0), so that the pattern's first pixel lands in the bitmap's corner
    // and the tiling phase alone decides its place.
    if (!EngBitBlt(plain.get(), nullptr, nullptr, nullptr, nullptr, &small_rect, nullptr, nullptr, brush, &origin,
                   kRopPatternCopy)) {
        return std::nullopt;
    }
    // Whole multiples: nearest-pixel stretching repeats each pixel M times exactly.
    if (!EngStretchBlt(out.pattern.get(), plain.get(), nullptr, nullptr, nullptr, nullptr, &big_rect, &small_rect,
                       nullptr, COLORONCOLOR)) {
        return std::nullopt;
    }
    if (with_mask && realized.mask_bits != nullptr && realized.mask_stride > 0) {
        // The mask bits are taken as already enlarged, so they are copied and not stretched. The
        // height follows from the data: 128 bytes at a stride of 4 make 32 rows.
        const EngSize mask_size{realized.pattern_width * m, realized.mask_size / realized.mask_stride};
        TempBitmap kept(mask_size, realized.mask_stride, ENG_FORMAT_1BPP, realized.mask_bits);
        out.mask = TempBitmap(big, ENG_FORMAT_1BPP);
        if (!kept || !out.mask) return std::nullopt;
        // The smaller of both sizes keeps the copy inside the mask's rows and the output bitmap.
        const EngRect mask_rect{0, 0, std::min(big.cx, mask_size.cx), std::min(big.cy, mask_size.cy)};
        if (!EngCopyBits(out.mask.get(), kept.get(), nullptr, nullptr, &mask_rect, &origin)) return std::nullopt;
    }
    return out;
}

bool tile_rect(SURFOBJ* target, SURFOBJ* tile, const TileMask& mask, CLIPOBJ* clip, const EngRect& rect,
               EngPoint phase, std::uint32_t rop4) {
    const std::int32_t tw = tile->size.cx, th = tile->size.cy;
    if (tw <= 0 || th <= 0) return false;
    const bool clipped = clip != nullptr && clip->complexity != DC_TRIVIAL;
    const EngRect area = clipped ? intersect_rects(rect, clip->bounds) : rect;
    // Nothing left inside the clip counts as success, since there is nothing to draw.
    if (empty_rect(area)) return true;
    for (std::int32_t y = area.top; y < area.bottom;) {
        const std::int32_t py = positive_mod(std::int64_t{phase.y} + y, th);
        // The first piece may start in the middle of a tile. With phase 1000, y = 0 and 32 rows,
        // py is 8 and the piece ends at row 24; the following ones start at tile row 0. As py
        // stays below th, each step moves on by at least one row.
        const std::int32_t bottom = std::min(area.bottom, y + (th - py));
        for (std::int32_t x = area.left; x < area.right;) {
            const std::int32_t px = positive_mod(std::int64_t{phase.x} + x, tw);
            const std::int32_t right = std::min(area.right, x + (tw - px));
            const EngRect piece{x, y, right, bottom};
            const EngPoint source{px, py};
            // A periodic mask repeats along with the tile; any other is read relative to the
            // target point where its corner lies.
            const EngPoint mask_origin = mask.periodic ? source : EngPoint{x - mask.at.x, y - mask.at.y};
            // A piece wholly inside a rectangular clip needs no clipping, so the engine is spared
            // the clip object.
            CLIPOBJ* piece_clip = clipped && !(clip->complexity == DC_RECT && inside(piece, clip->bounds)) ? clip
                                                                                                          : nullptr;
            if (!EngBitBlt(target, tile, mask.mask, piece_clip, nullptr, &piece, &source,
                           mask.mask ? &mask_origin : nullptr, nullptr, nullptr, rop4)) {
                return false;
            }
            x = right;
        }
        y = bottom;
    }
    return true;
}

}  // namespace m3::gdrv
