/*
 * Handles a stretch that turns out to be a plain copy with one memcpy per visible row. Every
 * condition is tested before the first byte is written, so a false return leaves the target as it
 * was and the caller can still draw by another way. The overlap test compares the memory both
 * surfaces span, not the rectangles.
 */
#include "stretch_copy.h"

#include <algorithm>
#include <cstring>

namespace eng {
namespace {

// The bytes a surface's rows span, whichever way its stride runs.
struct Span {
    const std::uint8_t* first;
    const std::uint8_t* end;
};

// With a negative stride scan0 is the highest row: stride -8 and 3 rows give last = -16, so the
// span runs from scan0 - 16 to scan0 + 8.
Span bits_of(const SURFOBJ& s) {
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(s.size.cy - 1) * s.stride;
    const std::uint8_t* a = s.scan0;
    const std::uint8_t* b = s.scan0 + last;
    const std::ptrdiff_t row = std::abs(static_cast<std::ptrdiff_t>(s.stride));
    return {std::min(a, b), std::max(a, b) + row};
}

bool overlap(const SURFOBJ& a, const SURFOBJ& b) {
    const Span x = bits_of(a), y = bits_of(b);
    return x.first < y.end && y.first < x.end;
}

}  // namespace

bool stretch_copy(const SURFOBJ& target, const SURFOBJ& source, const SURFOBJ* mask, const CLIPOBJ* clip,
                  const XLATEOBJ* xlate, const EngRect& t, const EngRect& s) {
    if (mask != nullptr || (xlate != nullptr && !(xlate->flags & XO_TRIVIAL))) return false;
    if (source.format != target.format || (source.format != ENG_FORMAT_24BPP && source.format != ENG_FORMAT_8BPP)) {
        return false;
    }
    if (t.left >= t.right || t.top >= t.bottom || s.right - s.left != t.right - t.left ||
        s.bottom - s.top != t.bottom - t.top) {
        return false;
    }
    if (s.left < 0 || s.top < 0 || s.right > source.size.cx || s.bottom > source.size.cy) return false;
    // memcpy needs separate memory, so two surfaces sharing bits are refused even when the
    // rectangles are apart.
    if (overlap(source, target)) return false;
    const int bytes = source.format == ENG_FORMAT_24BPP ? 3 : 1;
    for (const EngRect& r : visible_rects(target, clip, t)) {
        // Clipping may cut the left edge, and the source column moves by the same amount.
        const int sx = s.left + (r.left - t.left);
        const std::size_t n = static_cast<std::size_t>(r.right - r.left) * static_cast<std::size_t>(bytes);
        for (int y = r.top; y < r.bottom; ++y) {
            const std::uint8_t* from = row_of(source, s.top + (y - t.top)) + static_cast<std::ptrdiff_t>(sx) * bytes;
            std::memcpy(row_of(target, y) + static_cast<std::ptrdiff_t>(r.left) * bytes, from, n);
        }
    }
    return true;
}

}  // namespace eng
