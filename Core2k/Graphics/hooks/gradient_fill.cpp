// DrvGradientFill: the driver computes gradient rectangles and triangles itself, at
// full precision and the same in every band, and copies them onto the band.
#include <algorithm>
#include <cstdlib>

#include "Core2k/Graphics/metafile/output_mode.h"
#include "drawing_entries.h"
#include "engine/engine.h"
#include "hook_preamble.h"
#include "metafile_seams.h"
#include "temp_bitmap.h"

namespace m3::gdrv {
namespace {

struct Channels {
    std::int64_t c[3];
};
// Keeps the high byte of each 16-bit colour, so 0xFF00 becomes 255. The 64-bit type gives the
// products of the interpolation room.
Channels channels_of(const EngVertex& v) { return Channels{{v.red >> 8, v.green >> 8, v.blue >> 8}}; }

// Writes red, green and blue at rising addresses. The offsets are widened before multiplying,
// which also keeps a negative stride correct. The caller must keep x and y inside the bitmap.
void put_rgb(SURFOBJ* s, std::int32_t x, std::int32_t y, const std::int64_t (&rgb)[3]) {
    std::uint8_t* p = s->scan0 + static_cast<std::ptrdiff_t>(y) * s->stride + 3 * static_cast<std::ptrdiff_t>(x);
    p[0] = static_cast<std::uint8_t>(rgb[0]);
    p[1] = static_cast<std::uint8_t>(rgb[1]);
    p[2] = static_cast<std::uint8_t>(rgb[2]);
}

// The leftmost pixel of a byte is its highest bit: x = 10 sets 0x20 in byte 1.
void set_mask_bit(SURFOBJ* s, std::int32_t x, std::int32_t y) {
    s->scan0[static_cast<std::ptrdiff_t>(y) * s->stride + (x >> 3)] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
}

// Twice the signed area of the triangle a, b, p: zero when p lies on the line through a and b,
// with the sign telling the side. The coordinates are widened before subtracting, so the
// differences cannot overflow 32 bits.
std::int64_t cross(const EngVertex& a, const EngVertex& b, std::int64_t px, std::int64_t py) {
    return (std::int64_t{b.x} - a.x) * (py - a.y) - (std::int64_t{b.y} - a.y) * (px - a.x);
}

struct Job {
    SURFOBJ* target;
    CLIPOBJ* clip;
    const EngVertex* vertices;
    std::uint32_t vertex_count;
    const void* mesh;
    std::uint32_t mesh_count;
    std::uint32_t mode;
};

// The render functions index the vertices without a check, so every index is tested here first. A
// single bad index rejects the whole mesh, and the call then goes to the engine. The mode must
// already be known to be valid, since anything but a triangle is read as rectangles.
bool valid_mesh(const Job& j) {
    if (j.mode == GRADIENT_FILL_TRIANGLE) {
        const auto* t = static_cast<const EngGradientTriangle*>(j.mesh);
        for (std::uint32_t i = 0; i < j.mesh_count; ++i) {
            if (t[i].vertex1 >= j.vertex_count || t[i].vertex2 >= j.vertex_count || t[i].vertex3 >= j.vertex_count) {
                return false;
            }
        }
        return true;
    }
    const auto* r = static_cast<const EngGradientRect*>(j.mesh);
    for (std::uint32_t i = 0; i < j.mesh_count; ++i) {
        if (r[i].upper_left >= j.vertex_count || r[i].lower_right >= j.vertex_count) return false;
    }
    return true;
}

// Rectangles of rows [strip.top, strip.bottom) into `pixels` (its row 0 is strip.top).
bool render_rects(const Job& j, const EngRect& strip, SURFOBJ* pixels) {
    const bool horizontal = j.mode == GRADIENT_FILL_RECT_H;
    const auto* rects = static_cast<const EngGradientRect*>(j.mesh);
    for (std::uint32_t i = 0; i < j.mesh_count; ++i) {
        const EngVertex& a = j.vertices[rects[i].upper_left];
        const EngVertex& b = j.vertices[rects[i].lower_right];
        // The two vertices may be any opposite corners, so the edges are sorted here.
        const EngRect shape{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        const EngRect region = intersect_rects(shape, strip);
        if (empty_rect(region)) continue;  // also a rectangle of no width or height
        // Colours run from the vertex at the low end of the gradient's axis.
        const bool a_first = horizontal ? a.x <= b.x : a.y <= b.y;
        const Channels c0 = channels_of(a_first ? a : b), c1 = channels_of(a_first ? b : a);
        // The ends come from the full shape, not from the part inside the strip, so a pixel gets
        // the same colour however the area is cut. A region that is not empty also guarantees a
        // span above zero for the division.
        const std::int64_t lo = horizontal ? shape.left : shape.top, hi = horizontal ? shape.right : shape.bottom;
        const std::int64_t span = hi - lo;
        for (std::int32_t y = region.top; y < region.bottom; ++y) {
            for (std::int32_t x = region.left; x < region.right; ++x) {
                const std::int64_t t = horizontal ? x : y;
                std::int64_t rgb[3];
                // From 0 to 200 over a span of 4, the steps are 0, 50, 100 and 150. The far colour
                // itself is not reached, because the right and bottom edges are exclusive.
                for (int k = 0; k < 3; ++k) rgb[k] = ((t - lo) * c1.c[k] + c0.c[k] * (hi - t)) / span;
                put_rgb(pixels, x - strip.left, y - strip.top, rgb);
            }
        }
        const EngPoint from{region.left - strip.left, region.top - strip.top};
        // Each rectangle is copied before the next one is computed, so where rectangles overlap
        // the later one wins.
        if (!EngCopyBits(j.target, pixels, j.clip, nullptr, &region, &from)) return false;
    }
    return true;
}

// Triangles of the strip into `pixels` and their insides into `mask`.
void render_triangles(const Job& j, const EngRect& strip, SURFOBJ* pixels, SURFOBJ* mask) {
    const auto* tris = static_cast<const EngGradientTriangle*>(j.mesh);
    for (std::uint32_t i = 0; i < j.mesh_count; ++i) {
        const EngVertex& v0 = j.vertices[tris[i].vertex1];
        const EngVertex& v1 = j.vertices[tris[i].vertex2];
        const EngVertex& v2 = j.vertices[tris[i].vertex3];
        const std::int64_t area = std::llabs(cross(v0, v1, v2.x, v2.y));
        if (area == 0) continue;  // a degenerate triangle covers nothing
        // The extra 1 makes the exclusive right and bottom edges take in the outermost vertices.
        const EngRect box{std::min({v0.x, v1.x, v2.x}), std::min({v0.y, v1.y, v2.y}), std::max({v0.x, v1.x, v2.x}) + 1,
                          std::max({v0.y, v1.y, v2.y}) + 1};
        const EngRect region = intersect_rects(box, strip);
        if (empty_rect(region)) continue;
        const Channels k0 = channels_of(v0), k1 = channels_of(v1), k2 = channels_of(v2);
        for (std::int32_t y = region.top; y < region.bottom; ++y) {
            bool was_inside = false;
            for (std::int32_t x = region.left; x < region.right; ++x) {
                const std::int64_t w0 = std::llabs(cross(v1, v2, x, y));
                const std::int64_t w1 = std::llabs(cross(v2, v0, x, y));
                const std::int64_t w2 = std::llabs(cross(v0, v1, x, y));
                // The three partial areas add up to the whole only for a point inside or on an
                // edge. For (0,0), (4,0), (0,4) the doubled area is 16: point (1,1) gives 8 + 4 +
                // 4 = 16 and is inside, while (4,4) gives 48 and is not.
                if (w0 + w1 + w2 != area) {
                    // A triangle crosses a row in one unbroken run, so the rest of the row is
                    // outside too.
                    if (was_inside) break;
                    continue;
                }
                was_inside = true;
                std::int64_t rgb[3];
                // Each vertex weighs as much as the partial area opposite it. The weights 8, 4 and
                // 4 of 16 give half of the first colour and a quarter of each other one; at a
                // vertex its own colour comes out unmixed.
                for (int k = 0; k < 3; ++k) rgb[k] = (k0.c[k] * w0 + k1.c[k] * w1 + k2.c[k] * w2) / area;
                put_rgb(pixels, x - strip.left, y - strip.top, rgb);
                set_mask_bit(mask, x - strip.left, y - strip.top);
            }
        }
    }
}

enum class Rendered { Yes, NoMemory, Failed };

// Draws the area in strips through temporary bitmaps. NoMemory comes back before anything is
// drawn, while Failed may leave earlier strips or rectangles on the target.
Rendered render(const Job& j, const EngRect& area) {
    // The whole area at once, or as many rows as the engine can give, down to one.
    std::int32_t rows = area.bottom - area.top;
    const std::int32_t width = area.right - area.left;
    TempBitmap pixels, mask;
    const bool triangles = j.mode == GRADIENT_FILL_TRIANGLE;
    for (;;) {
        pixels = TempBitmap(EngSize{width, rows}, ENG_FORMAT_24BPP);
        if (triangles && pixels) mask = TempBitmap(EngSize{width, rows}, ENG_FORMAT_1BPP);
        if (pixels && (!triangles || mask)) break;
        if (rows == 1) return Rendered::NoMemory;
        // Halves rounding up, so 25 rows become 13, 7, 4, 2 and then 1. It never reaches 0, which
        // would keep the strip loop from advancing.
        rows = (rows + 1) / 2;
    }
    const EngPoint zero{0, 0};
    for (std::int32_t top = area.top; top < area.bottom; top += rows) {
        const EngRect strip{area.left, top, area.right, std::min(area.bottom, top + rows)};
        if (!triangles) {
            if (!render_rects(j, strip, pixels.get())) return Rendered::Failed;
            continue;
        }
        const EngRect whole{0, 0, width, rows};
        // The bitmaps are reused for each strip, so the mask bits of the last one must go. The
        // pixels may stay, because only those under a set mask bit are copied.
        EngEraseSurface(mask.get(), &whole, 0);
        render_triangles(j, strip, pixels.get(), mask.get());
        if (!EngBitBlt(j.target, pixels.get(), mask.get(), j.clip, nullptr, &strip, &zero, &zero, nullptr, nullptr,
                       kMaskedKeep | 0xCC)) {
            return Rendered::Failed;
        }
    }
    return Rendered::Yes;
}

// The pixels every shape of the mesh may touch.
EngRect mesh_bounds(const Job& j) {
    EngRect r{0, 0, 0, 0};
    bool any = false;
    for (std::uint32_t i = 0; i < j.vertex_count; ++i) {
        const EngVertex& v = j.vertices[i];
        const EngRect p{v.x, v.y, v.x + 1, v.y + 1};
        // The first vertex replaces the starting rectangle; otherwise the point (0,0) would always
        // be part of the bounds.
        r = any ? EngRect{std::min(r.left, p.left), std::min(r.top, p.top), std::max(r.right, p.right),
                          std::max(r.bottom, p.bottom)}
                : p;
        any = true;
    }
    return r;
}

}  // namespace

int gradient_fill(SURFOBJ* target, CLIPOBJ* clip, XLATEOBJ* xlate, const EngVertex* vertices,
                  std::uint32_t vertex_count, const void* mesh, std::uint32_t mesh_count, const EngRect* bounds,
                  const EngPoint* dither_origin, std::uint32_t mode) {
    const Preamble pre = enter_hook(target, PreambleRules{.reports_invalid = true});
    if (pre.instance == nullptr) return *pre.answer;
    DeviceInstance& d = *pre.instance;
    if (records_pages(d)) {
        // Recording does not end the call: the gradient is still drawn below, whatever the
        // recording returned.
        record_gradient_fill(d, clip, vertices, vertex_count, mesh, mesh_count, mode);
    } else if (emf_passthrough_mode(d)) {
        return 1;
    }

    const Job job{target, clip, vertices, vertex_count, mesh, mesh_count, mode};
    const bool drawable = target->type == ENG_SURFACE_BITMAP && target->format == ENG_FORMAT_24BPP;
    // The order matters: valid_mesh reads the mesh according to the mode, so the mode, pointers
    // and counts are tested before it runs.
    if (drawable && mode <= GRADIENT_FILL_TRIANGLE && vertices != nullptr && vertex_count > 0 && mesh != nullptr &&
        mesh_count > 0 && valid_mesh(job)) {
        EngRect area = intersect_rects(bounds != nullptr ? *bounds : mesh_bounds(job), surface_rect(target));
        if (clip != nullptr && clip->complexity != DC_TRIVIAL) area = intersect_rects(area, clip->bounds);
        if (empty_rect(area)) return 1;
        if (render(job, area) == Rendered::Yes) return 1;
    }
    // Reached when the surface or mesh does not suit the code above, or when rendering gave up.
    // The engine then draws the whole gradient, over any strips already copied.
    return EngGradientFill(target, clip, xlate, vertices, vertex_count, mesh, mesh_count, bounds, dither_origin,
                           mode);
}

}  // namespace m3::gdrv
