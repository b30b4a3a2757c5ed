// Gradient fills: rectangles shaded from one vertex colour to the other along x or
// y, and triangles shaded by barycentric weights. Vertex channels are 16-bit; the
// pixel gets the high byte of the interpolated value, so the first and last pixel of
// a rectangle and every vertex pixel of a triangle carry their vertex colour exactly.
#include <algorithm>

#include "internal.h"

namespace {

// Shades rectangles and triangles pixel by pixel. EngGradientFill checks the vertices and the
// whole mesh before passing each shape to fill_rect or fill_triangle. Those work out an area and a
// colour function and give both to paint, which visits the visible pixels and stores each colour
// in the target's format. Channels are held signed, so a ramp that falls from one vertex to the
// next has a negative difference.
struct Channels {
    std::int64_t r, g, b;
};

Channels channels_of(const EngVertex& v) { return Channels{v.red, v.green, v.blue}; }

std::uint32_t rgb_of(std::int64_t r, std::int64_t g, std::int64_t b) {
    // Clamps before shifting, so the result fits a byte: 0x80FF becomes 0x80 and 0xFFFF becomes
    // 0xFF.
    auto byte = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, 0xFFFF) >> 8); };
    return eng::make_rgb(byte(r), byte(g), byte(b));
}

// The colour function returns false to leave a pixel as it is; rgb is read just when it returns
// true.
void paint(const SURFOBJ& target, const CLIPOBJ* clip, const EngRect& area, const EngRect& bounds,
           auto&& colour_at) {
    // Bounds and clip choose which pixels are painted, while the colour still follows from the
    // full shape, so cutting a gradient does not shift it.
    const EngRect limited = eng::intersect(area, bounds);
    for (const EngRect& r : eng::visible_rects(target, clip, limited)) {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                std::uint32_t rgb;
                if (colour_at(x, y, rgb)) eng::put_pixel(target, x, y, eng::rgb_to_format(target.format, rgb));
            }
        }
    }
}

void fill_rect(const SURFOBJ& target, const CLIPOBJ* clip, const EngRect& bounds, const EngVertex& a,
               const EngVertex& b, bool vertical) {
    // The vertex nearer the origin along the gradient's axis gives the start colour.
    const bool a_first = vertical ? a.y <= b.y : a.x <= b.x;
    const EngVertex& v0 = a_first ? a : b;
    const EngVertex& v1 = a_first ? b : a;
    // Right and bottom are exclusive: corners at x 10 and 20 paint columns 10 to 19. Taking the
    // minimum and maximum lets the two corners come in either order.
    const EngRect area{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    const int start = vertical ? area.top : area.left;
    // One less than the length, because the last pixel must reach the end colour: 10 columns give
    // 9 steps. The floor of 1 avoids dividing by zero when the shape is one pixel long, which then
    // gets the start colour.
    const std::int64_t steps = std::max(1, (vertical ? area.bottom - area.top : area.right - area.left) - 1);
    const Channels c0 = channels_of(v0), c1 = channels_of(v1);
    paint(target, clip, area, bounds, [&](int x, int y, std::uint32_t& rgb) {
        const std::int64_t t = (vertical ? y : x) - start;
        // Multiplies before dividing to keep the fraction: from 0 to 0xFF00 at t = 3 of 9 steps
        // gives 0x5500, so the pixel byte is 0x55.
        auto mix = [&](std::int64_t p, std::int64_t q) { return p + (q - p) * t / steps; };
        rgb = rgb_of(mix(c0.r, c1.r), mix(c0.g, c1.g), mix(c0.b, c1.b));
        return true;
    });
}

// Twice the signed area of the triangle a, b, (x, y): zero on the line through a and b, with
// opposite signs on its two sides.
std::int64_t edge(const EngVertex& a, const EngVertex& b, std::int64_t x, std::int64_t y) {
    return (std::int64_t{b.x} - a.x) * (y - a.y) - (std::int64_t{b.y} - a.y) * (x - a.x);
}

void fill_triangle(const SURFOBJ& target, const CLIPOBJ* clip, const EngRect& bounds, const EngVertex& v0,
                   const EngVertex& v1, const EngVertex& v2) {
    const std::int64_t area = edge(v0, v1, v2.x, v2.y);
    // Vertices on one line enclose nothing, and a zero total could not be divided by below.
    if (area == 0) return;
    // Multiplying by the sign makes the weights positive inside for either vertex order.
    const int sign = area > 0 ? 1 : -1;
    const EngRect box{std::min({v0.x, v1.x, v2.x}), std::min({v0.y, v1.y, v2.y}), std::max({v0.x, v1.x, v2.x}) + 1,
                      std::max({v0.y, v1.y, v2.y}) + 1};
    const Channels c0 = channels_of(v0), c1 = channels_of(v1), c2 = channels_of(v2);
    const std::int64_t total = area * sign;
    // Pixels are sampled at their integer positions, so a vertex's own pixel has weight 1.
    paint(target, clip, box, bounds, [&](int x, int y, std::uint32_t& rgb) {
        // Each weight comes from the edge opposite its vertex, and the three add up to total. For
        // (0,0), (4,0), (0,4) total is 16, and pixel (1,1) gets 8, 4 and 4.
        const std::int64_t w0 = edge(v1, v2, x, y) * sign;
        const std::int64_t w1 = edge(v2, v0, x, y) * sign;
        const std::int64_t w2 = edge(v0, v1, x, y) * sign;
        // A zero weight counts as inside, so edge pixels are painted; where two triangles share an
        // edge, the later one in the mesh sets its pixels.
        if (w0 < 0 || w1 < 0 || w2 < 0) return false;
        auto mix = [&](std::int64_t k0, std::int64_t k1, std::int64_t k2) { return (k0 * w0 + k1 * w1 + k2 * w2) / total; };
        rgb = rgb_of(mix(c0.r, c1.r, c2.r), mix(c0.g, c1.g, c2.g), mix(c0.b, c1.b, c2.b));
        return true;
    });
}

}  // namespace

extern "C" {

ENG_API int EngGradientFill(SURFOBJ* target, CLIPOBJ* clip, XLATEOBJ* xlate, const EngVertex* vertices,
                            uint32_t vertex_count, const void* mesh, uint32_t mesh_count,
                            const EngRect* bounds, const EngPoint* dither_origin, uint32_t mode) {
    return eng::guarded(0, [&]() -> int {
        // Vertices and mesh must be non-null even when their counts are 0.
        if (!eng::is_drawable(target) || !vertices || !mesh || mode > GRADIENT_FILL_TRIANGLE) return 0;
        // Coordinates are kept within 2^28 so the edge products fit 64 bits.
        constexpr int32_t kMaxCoordinate = 1 << 28;
        for (uint32_t i = 0; i < vertex_count; ++i) {
            const EngVertex& v = vertices[i];
            if (v.x > kMaxCoordinate || v.x < -kMaxCoordinate || v.y > kMaxCoordinate || v.y < -kMaxCoordinate) return 0;
        }
        const EngRect limit = bounds ? *bounds : EngRect{0, 0, target->size.cx, target->size.cy};
        if (mode == GRADIENT_FILL_TRIANGLE) {
            const auto* tris = static_cast<const EngGradientTriangle*>(mesh);
            // Checks the indices of the whole mesh first, so a bad one returns 0 before anything
            // is painted.
            for (uint32_t i = 0; i < mesh_count; ++i) {
                const EngGradientTriangle& t = tris[i];
                if (t.vertex1 >= vertex_count || t.vertex2 >= vertex_count || t.vertex3 >= vertex_count) return 0;
            }
            for (uint32_t i = 0; i < mesh_count; ++i) {
                fill_triangle(*target, clip, limit, vertices[tris[i].vertex1], vertices[tris[i].vertex2],
                              vertices[tris[i].vertex3]);
            }
            return 1;
        }
        const auto* rects = static_cast<const EngGradientRect*>(mesh);
        for (uint32_t i = 0; i < mesh_count; ++i) {
            // The same check up front for rectangles, with two indices each.
            if (rects[i].upper_left >= vertex_count || rects[i].lower_right >= vertex_count) return 0;
        }
        for (uint32_t i = 0; i < mesh_count; ++i) {
            fill_rect(*target, clip, limit, vertices[rects[i].upper_left], vertices[rects[i].lower_right],
                      mode == GRADIENT_FILL_RECT_V);
        }
        return 1;
    });
}

}  // extern "C"
