#pragma once
// The engine's own side of the objects it hands out, and the pixel helpers every
// drawing service shares. The public records are the first part of each object, so
// a pointer a driver passes back converts to the engine's object directly.
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "engine/engine.h"

struct EngDeviceRec {
    void* driver_device = nullptr;
    EngDriverCallbacks callbacks{};
    EngAbortQueryFn abort_query = nullptr;
    void* abort_context = nullptr;
};

struct EngSurfaceRec {
    SURFOBJ obj{};
    std::unique_ptr<std::uint8_t[]> storage;  // engine-allocated bits
    int locks = 0;
};

namespace eng {

// Runs a service body, turning any escaping exception into the failure value.
template <typename R, typename Fn>
R guarded(R failure, Fn&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

bool is_live_surface(const EngSurfaceRec* surface);
bool is_drawable(const SURFOBJ* surface);  // a plain bitmap with storage

inline std::uint32_t format_value_mask(std::uint32_t format) {
    switch (format) {
        case ENG_FORMAT_1BPP: return 0x1;
        case ENG_FORMAT_8BPP: return 0xFF;
        default: return 0xFFFFFF;
    }
}

inline std::uint8_t* row_of(const SURFOBJ& s, int y) { return s.scan0 + static_cast<std::ptrdiff_t>(y) * s.stride; }

inline std::uint32_t get_pixel(const SURFOBJ& s, int x, int y) {
    const std::uint8_t* row = row_of(s, y);
    switch (s.format) {
        case ENG_FORMAT_1BPP: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
        case ENG_FORMAT_8BPP: return row[x];
        default: {
            const std::uint8_t* p = row + 3 * x;
            return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
        }
    }
}

inline void put_pixel(const SURFOBJ& s, int x, int y, std::uint32_t v) {
    std::uint8_t* row = row_of(s, y);
    switch (s.format) {
        case ENG_FORMAT_1BPP: {
            const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
            if (v & 1u) row[x >> 3] |= bit; else row[x >> 3] &= static_cast<std::uint8_t>(~bit);
            break;
        }
        case ENG_FORMAT_8BPP: row[x] = static_cast<std::uint8_t>(v); break;
        default: {
            std::uint8_t* p = row + 3 * x;
            p[0] = static_cast<std::uint8_t>(v);
            p[1] = static_cast<std::uint8_t>(v >> 8);
            p[2] = static_cast<std::uint8_t>(v >> 16);
        }
    }
}

inline int red_of(std::uint32_t c) { return c & 0xFF; }
inline int green_of(std::uint32_t c) { return (c >> 8) & 0xFF; }
inline int blue_of(std::uint32_t c) { return (c >> 16) & 0xFF; }
inline std::uint32_t make_rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(b) << 16);
}
// Luminance in 0..255 with the usual video weights (sum 256).
inline int luminance(std::uint32_t c) { return (red_of(c) * 77 + green_of(c) * 150 + blue_of(c) * 29) >> 8; }

// A colour of a format's default palette (black and white, grey ramp, RGB).
std::uint32_t default_to_rgb(std::uint32_t format, std::uint32_t value);
// The nearest value of a format's default palette for a colour.
std::uint32_t rgb_to_format(std::uint32_t format, std::uint32_t rgb);
// The colour a source value stands for, through a translation's palette when it has one.
std::uint32_t source_to_rgb(const XLATEOBJ* xlate, std::uint32_t source_format, std::uint32_t value);
// A source value in the target's format: through the translation, or by default palettes.
std::uint32_t translate(const XLATEOBJ* xlate, std::uint32_t source_format, std::uint32_t target_format,
                        std::uint32_t value);

// Three-operand raster operation applied bitwise to pattern, source and destination.
inline std::uint32_t apply_rop3(std::uint8_t rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::uint32_t r = 0;
    for (int term = 0; term < 8; ++term) {
        if (rop & (1u << term)) {
            r |= ((term & 4) ? p : ~p) & ((term & 2) ? s : ~s) & ((term & 1) ? d : ~d);
        }
    }
    return r;
}
inline bool rop_uses_source(std::uint8_t rop) { return (((rop >> 2) ^ rop) & 0x33) != 0; }
inline bool rop_uses_pattern(std::uint8_t rop) { return (((rop >> 4) ^ rop) & 0x0F) != 0; }
// The three-operand operation of a two-operand mix code (1 black .. 16 white) on pattern and destination.
std::uint8_t rop3_of_mix(std::uint32_t rop2);

// A brush prepared for one target format: a solid value or a tile aligned to an origin.
struct ResolvedBrush {
    bool solid = true;
    std::uint32_t color = 0;
    int width = 0, height = 0;
    std::vector<std::uint32_t> tile;  // target-format values, row by row
    std::vector<std::uint8_t> mask;   // the brush's mask over the tile (1 = drawn), empty when it has none
    EngPoint origin{0, 0};

    // Tile cell of a target pixel.
    std::size_t cell(int x, int y) const {
        int tx = (x - origin.x) % width;
        int ty = (y - origin.y) % height;
        if (tx < 0) tx += width;
        if (ty < 0) ty += height;
        return static_cast<std::size_t>(ty) * width + tx;
    }

    std::uint32_t at(int x, int y) const {
        if (solid) return color;
        return tile[cell(x, y)];
    }
    // False where the brush's mask leaves the destination as it is.
    bool drawn(int x, int y) const { return mask.empty() || mask[cell(x, y)] != 0; }
};
// False when a pattern brush cannot be read.
bool resolve_brush(const BRUSHOBJ* brush, const SURFOBJ& target, const EngPoint* origin, ResolvedBrush& out);

// Disjoint rectangles of the target that a drawing inside `area` may touch.
std::vector<EngRect> visible_rects(const SURFOBJ& target, const CLIPOBJ* clip, const EngRect& area);
EngRect intersect(const EngRect& a, const EngRect& b);
inline bool is_empty(const EngRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Pixels a shape covers, over a bounding rectangle; painted with one brush and operation.
struct Coverage {
    EngRect bounds{0, 0, 0, 0};
    std::vector<std::uint8_t> cells;  // 1 per covered pixel

    void reset(const EngRect& r);
    bool covered(int x, int y) const {
        if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom) return false;
        return cells[static_cast<std::size_t>(y - bounds.top) * (bounds.right - bounds.left) + (x - bounds.left)] != 0;
    }
    void mark(int x, int y) {
        if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom) return;
        cells[static_cast<std::size_t>(y - bounds.top) * (bounds.right - bounds.left) + (x - bounds.left)] = 1;
    }
    void mark_span(int y, int x0, int x1);
};
// Paints every covered, visible pixel with the brush through the operation.
void paint_coverage(const SURFOBJ& target, const CLIPOBJ* clip, const Coverage& coverage,
                    const ResolvedBrush& brush, std::uint8_t rop);

// Polygon rasterisation: pixels whose centres lie inside the outlines (pixel units).
struct PointF { double x, y; };
void fill_polygons(const std::vector<std::vector<PointF>>& polygons, bool winding, Coverage& coverage);

}  // namespace eng
