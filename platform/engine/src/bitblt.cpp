// Bit-block transfer: every three-operand raster operation over a source, a brush
// and the destination, with an optional mask choosing between two operations.
#include <algorithm>
#include <cstring>

#include "internal.h"

namespace {

// Orders the corners so that left <= right and top <= bottom: (10,2)-(4,8) becomes (4,2)-(10,8). A
// rectangle given backwards therefore covers the same pixels and is not mirrored, and the source
// and mask origins belong to its smaller corner.
EngRect normalised(const EngRect& r) {
    return EngRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                   std::max(r.top, r.bottom)};
}

// Two surface objects over one pixel buffer must count as the same, so the buffers are compared
// and not the objects.
bool same_storage(const SURFOBJ& a, const SURFOBJ& b) { return a.bits == b.bits; }

// Eight source bits from bit `x` on, first bit highest.
std::uint8_t bits_at(const SURFOBJ& s, const std::uint8_t* row, int x) {
    const int byte = x >> 3;
    // Past the last used byte of the row a zero stands in, so the window never reads beyond the
    // bitmap's width.
    const int next = byte + 1 < (s.size.cx + 7) / 8 ? row[byte + 1] : 0;
    const unsigned window = (static_cast<unsigned>(row[byte]) << 8) | static_cast<unsigned>(next);
    // For x = 11 the window holds bytes 1 and 2; shifting by 3 leaves the low five bits of byte 1
    // followed by the top three of byte 2. The cast drops the bits pushed out above.
    return static_cast<std::uint8_t>((window << (x & 7)) >> 8);
}

// A 1-bit source combined into a 1-bit target a byte at a time (no pattern, no mask).
void one_bit_rows(const SURFOBJ& target, const SURFOBJ& source, const EngRect& r, EngPoint source_at,
                  std::uint8_t rop) {
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* drow = eng::row_of(target, y);
        const std::uint8_t* srow = eng::row_of(source, y - r.top + source_at.y);
        for (int x = r.left; x < r.right;) {
            // Each step handles the part of one target byte that lies in the rectangle, so after a
            // partial first byte x stays on byte boundaries.
            const int first = x & 7;
            const int count = std::min(8 - first, r.right - x);
            // The shift lines the source bits up with the target's bit positions. Bits beyond
            // `count` may not belong to the rectangle; `keep` discards them below.
            const std::uint8_t s = static_cast<std::uint8_t>(bits_at(source, srow, source_at.x + (x - r.left)) >> first);
            // With first = 3 and count = 3 this is 0x1F & 0x3FC = 0x1C, the fourth to sixth pixel
            // of the byte.
            const auto keep = static_cast<std::uint8_t>((0xFFu >> first) & (0xFFu << (8 - first - count)));
            std::uint8_t& d = drow[x >> 3];
            // The pattern operand can be 0 because the caller sends no operation here that reads a
            // pattern.
            const auto result = static_cast<std::uint8_t>(eng::apply_rop3(rop, 0, s, d));
            d = static_cast<std::uint8_t>((d & ~keep) | (result & keep));
            x += count;
        }
    }
}

// A colour painted, or a same-format 24-bit source copied, where a 1-bit mask is set.
void transparent_rows(const SURFOBJ& target, const SURFOBJ* source, const SURFOBJ& mask, const EngRect& r,
                      EngPoint source_at, EngPoint mask_at, std::uint32_t colour) {
    // A 24-bit pixel is stored lowest byte first, so the colour is split once here and then copied
    // like a source pixel.
    const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
                                 static_cast<std::uint8_t>(colour >> 16)};
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* drow = eng::row_of(target, y);
        const std::uint8_t* mrow = eng::row_of(mask, y - r.top + mask_at.y);
        // Without a source every set mask pixel gets the colour instead.
        const std::uint8_t* srow = source ? eng::row_of(*source, y - r.top + source_at.y) : nullptr;
        for (int x = r.left; x < r.right; ++x) {
            const int mx = mask_at.x + (x - r.left);
            // The highest bit is the leftmost pixel: mx = 10 tests byte 1 after a shift by 5.
            if (((mrow[mx >> 3] >> (7 - (mx & 7))) & 1) == 0) continue;
            const std::uint8_t* from = srow ? srow + 3 * (source_at.x + (x - r.left)) : rgb;
            std::memcpy(drow + 3 * x, from, 3);
        }
    }
}

}  // namespace

extern "C" {

// Checks the operands, clips the rectangle to what exists and is visible, then takes the first
// fast path that fits or else the pixel loop at the end. Returns 0 when an operand is missing or
// unusable, and 1 when drawing is done or nothing was visible.
ENG_API int EngBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      const EngRect* target_rect, const EngPoint* source_origin, const EngPoint* mask_origin,
                      BRUSHOBJ* brush, const EngPoint* brush_origin, uint32_t rop4) {
    return eng::guarded(0, [&]() -> int {
        if (!eng::is_drawable(target) || !target_rect) return 0;
        // The low byte applies where the mask is 1, the next byte where it is 0: 0xAACC copies the
        // source through the mask and leaves the rest alone. Equal bytes make the mask irrelevant,
        // so none is then required.
        const auto fore = static_cast<std::uint8_t>(rop4 & 0xFF);
        const auto back = static_cast<std::uint8_t>((rop4 >> 8) & 0xFF);
        const bool masked = fore != back;
        const bool needs_source = eng::rop_uses_source(fore) || eng::rop_uses_source(back);
        const bool needs_pattern = eng::rop_uses_pattern(fore) || eng::rop_uses_pattern(back);
        // Operands are checked only when one of the two operations reads them, so a plain pattern
        // fill may pass a null source. Later code dereferences `source` and `mask` on the strength
        // of these tests.
        if (needs_source && (!eng::is_drawable(source) || !source_origin)) return 0;
        if (masked && (!eng::is_drawable(mask) || mask->format != ENG_FORMAT_1BPP)) return 0;

        eng::ResolvedBrush pattern;
        if (needs_pattern && !eng::resolve_brush(brush, *target, brush_origin, pattern)) return 0;

        const EngRect rect = normalised(*target_rect);
        const EngPoint src0 = source_origin ? *source_origin : EngPoint{0, 0};
        const EngPoint mask0 = mask_origin ? *mask_origin : EngPoint{0, 0};
        // Only the part of the rectangle whose source (and mask) pixels exist is drawn.
        EngRect area = rect;
        if (needs_source) {
            // Target column x shows source column x - rect.left + src0.x. With rect.left = 10,
            // src0.x = 4 and a source 20 wide, columns 6 to 25 have a source pixel, and the
            // intersection then drops 6 to 9.
            const EngRect src_area{rect.left - src0.x, rect.top - src0.y,
                                   rect.left - src0.x + source->size.cx, rect.top - src0.y + source->size.cy};
            area = eng::intersect(area, src_area);
        }
        if (masked) {
            const EngRect mask_area{rect.left - mask0.x, rect.top - mask0.y,
                                    rect.left - mask0.x + mask->size.cx, rect.top - mask0.y + mask->size.cy};
            area = eng::intersect(area, mask_area);
        }
        const auto rects = eng::visible_rects(*target, clip, area);
        if (rects.empty()) return 1;

        // Whole-byte formats copied unchanged move row by row (memmove keeps overlaps right).
        constexpr std::uint8_t kSourceCopy = 0xCC;
        const bool untranslated = !xlate || (xlate->flags & XO_TRIVIAL);
        // Several rectangles within one bitmap are refused here, because copying the first could
        // overwrite pixels a later one still has to read; they go through the saved copy below.
        // The test of `fore` comes first, as a source copy guarantees a checked source.
        if (!masked && fore == kSourceCopy && untranslated && source->format == target->format &&
            target->format != ENG_FORMAT_1BPP && (rects.size() == 1 || !same_storage(*source, *target))) {
            const int bytes_per_pixel = target->format == ENG_FORMAT_24BPP ? 3 : 1;
            for (const EngRect& r : rects) {
                // Offsets count from the full rectangle and not from the clipped piece, so
                // clipping does not shift the picture.
                const int sx = r.left - rect.left + src0.x;
                const std::size_t n = static_cast<std::size_t>(r.right - r.left) * bytes_per_pixel;
                // Copying down within one bitmap goes from the bottom row, so rows are read before they are overwritten.
                const bool bottom_first = same_storage(*source, *target) && src0.y < rect.top;
                for (int i = 0; i < r.bottom - r.top; ++i) {
                    const int y = bottom_first ? r.bottom - 1 - i : r.top + i;
                    const int sy = y - rect.top + src0.y;
                    std::memmove(eng::row_of(*target, y) + r.left * bytes_per_pixel,
                                 eng::row_of(*source, sy) + sx * bytes_per_pixel, n);
                }
            }
            return 1;
        }

        // 1-bit masks combined with each other, and a colour or a picture put through a
        // mask (the transparent operations a driver's measures use), go whole bytes at a time.
        constexpr std::uint8_t kPatternCopy = 0xF0;
        // 0xAA yields the destination itself, so pixels under it need no write.
        constexpr std::uint8_t kLeave = 0xAA;
        // Shared storage is excluded because the rows are combined in place, with no saved copy of
        // the source.
        if (!masked && !needs_pattern && needs_source && untranslated && source->format == ENG_FORMAT_1BPP &&
            target->format == ENG_FORMAT_1BPP && !same_storage(*source, *target)) {
            for (const EngRect& r : rects) {
                one_bit_rows(*target, *source, r, EngPoint{r.left - rect.left + src0.x, r.top - rect.top + src0.y}, fore);
            }
            return 1;
        }
        const bool paints_colour = fore == kPatternCopy && pattern.solid && !needs_source;
        const bool copies_picture = fore == kSourceCopy && needs_source && untranslated &&
                                    source->format == ENG_FORMAT_24BPP && !same_storage(*source, *target);
        // Where the mask is 0 the pixel must stay as it is, which lets transparent_rows skip it
        // without reading the target. It writes three bytes per pixel, hence the 24-bit target.
        if (masked && back == kLeave && target->format == ENG_FORMAT_24BPP && (paints_colour || copies_picture)) {
            for (const EngRect& r : rects) {
                const EngPoint at_source{r.left - rect.left + src0.x, r.top - rect.top + src0.y};
                const EngPoint at_mask{r.left - rect.left + mask0.x, r.top - rect.top + mask0.y};
                transparent_rows(*target, copies_picture ? source : nullptr, *mask, r, at_source, at_mask,
                                 pattern.color);
            }
            return 1;
        }

        // A source that shares the target's pixels is read before anything is written.
        std::vector<std::uint32_t> saved;
        EngRect saved_area{0, 0, 0, 0};
        const bool overlap = needs_source && same_storage(*source, *target);
        if (overlap) {
            // The copy covers the whole area rather than the visible pieces, so one index formula
            // serves every rectangle. It holds raw source values; translation happens later.
            saved_area = area;
            const int w = area.right - area.left;
            saved.resize(static_cast<std::size_t>(w) * (area.bottom - area.top));
            for (int y = area.top; y < area.bottom; ++y) {
                for (int x = area.left; x < area.right; ++x) {
                    saved[static_cast<std::size_t>(y - area.top) * w + (x - area.left)] =
                        eng::get_pixel(*source, x - rect.left + src0.x, y - rect.top + src0.y);
                }
            }
        }
        // An inverting operation can set bits above those a target pixel holds, so results are cut
        // to the format's width.
        const std::uint32_t value_mask = eng::format_value_mask(target->format);
        const std::uint32_t source_format = needs_source ? source->format : target->format;
        for (const EngRect& r : rects) {
            for (int y = r.top; y < r.bottom; ++y) {
                for (int x = r.left; x < r.right; ++x) {
                    std::uint32_t s = 0;
                    if (needs_source) {
                        const std::uint32_t raw =
                            overlap ? saved[static_cast<std::size_t>(y - saved_area.top) * (saved_area.right - saved_area.left) +
                                            (x - saved_area.left)]
                                    : eng::get_pixel(*source, x - rect.left + src0.x, y - rect.top + src0.y);
                        // The operation combines values in the target's format, so the source is
                        // translated before it and not after.
                        s = eng::translate(xlate, source_format, target->format, raw);
                    }
                    // A masked brush leaves the destination where its mask is 0.
                    if (needs_pattern && !pattern.drawn(x, y)) continue;
                    const std::uint32_t p = needs_pattern ? pattern.at(x, y) : 0;
                    const std::uint32_t d = eng::get_pixel(*target, x, y);
                    std::uint8_t rop = fore;
                    // The mask chooses the operation per pixel and does not skip the pixel, since
                    // the second operation may draw too.
                    if (masked && !eng::get_pixel(*mask, x - rect.left + mask0.x, y - rect.top + mask0.y)) rop = back;
                    eng::put_pixel(*target, x, y, eng::apply_rop3(rop, p, s, d) & value_mask);
                }
            }
        }
        return 1;
    });
}

// A plain copy expressed through EngBitBlt. Both operation bytes are equal and use neither mask
// nor pattern, which is why those arguments can be null.
ENG_API int EngCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate,
                        const EngRect* target_rect, const EngPoint* source_origin) {
    constexpr uint32_t kSourceCopy = 0xCCCC;
    return EngBitBlt(target, source, nullptr, clip, xlate, target_rect, source_origin, nullptr, nullptr, nullptr,
                     kSourceCopy);
}

}  // extern "C"
