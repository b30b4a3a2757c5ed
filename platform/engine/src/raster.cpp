// Area drawing: shapes become pixel coverage (polygon fill at pixel centres, one-pixel
// lines, wide strokes), and a coverage is painted with a brush and an operation.
#include <algorithm>
#include <cmath>

#include "path_impl.h"

namespace eng {

// Turns paths and lines into a map of covered pixels and paints that map with a brush. Fills and
// strokes check their arguments, resolve the brush, flatten the path to pixel units, reset a
// Coverage to the shape's bounds cut to the surface, mark its cells and pass it to paint_coverage.
// The reset must come before the marking, since marks outside the bounds are dropped. A cell is
// just 0 or 1, so a pixel covered by several pieces of a stroke meets the destination once, which
// matters for operations such as exclusive or.
void Coverage::reset(const EngRect& r) {
    bounds = is_empty(r) ? EngRect{0, 0, 0, 0} : r;
    cells.assign(static_cast<std::size_t>(bounds.right - bounds.left) * (bounds.bottom - bounds.top), 0);
}

// Marks columns x0 up to, not including, x1; whatever lies outside the bounds is cut off, and a
// span left empty does nothing.
void Coverage::mark_span(int y, int x0, int x1) {
    if (y < bounds.top || y >= bounds.bottom) return;
    x0 = std::max(x0, bounds.left);
    x1 = std::min(x1, bounds.right);
    if (x0 >= x1) return;
    std::uint8_t* row = cells.data() + static_cast<std::size_t>(y - bounds.top) * (bounds.right - bounds.left);
    std::fill(row + (x0 - bounds.left), row + (x1 - bounds.left), std::uint8_t{1});
}

void paint_coverage(const SURFOBJ& target, const CLIPOBJ* clip, const Coverage& coverage,
                    const ResolvedBrush& brush, std::uint8_t rop) {
    // The raster operation works on all 32 bits, so inverting a 1-bit pixel of 0 gives 0xFFFFFFFF;
    // the mask cuts it back to 1.
    const std::uint32_t value_mask = format_value_mask(target.format);
    for (const EngRect& r : visible_rects(target, clip, coverage.bounds)) {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (!coverage.covered(x, y) || !brush.drawn(x, y)) continue;
                const std::uint32_t d = get_pixel(target, x, y);
                // The source operand is 0 because a mix code combines just the brush and the
                // destination.
                put_pixel(target, x, y, apply_rop3(rop, brush.at(x, y), 0, d) & value_mask);
            }
        }
    }
}

// Handles one pixel row at a time: collects where the outlines cross the row's centre line, sorts
// the crossings by x and marks the stretches between neighbours that the chosen rule calls inside.
void fill_polygons(const std::vector<std::vector<PointF>>& polygons, bool winding, Coverage& coverage) {
    struct Crossing {
        double x;
        int direction;
    };
    std::vector<Crossing> crossings;
    for (int y = coverage.bounds.top; y < coverage.bounds.bottom; ++y) {
        const double yc = y + 0.5;
        crossings.clear();
        for (const auto& poly : polygons) {
            const std::size_t n = poly.size();
            // The index wraps from the last point to the first, so an open figure is filled as if
            // closed. A single point has no edges and is skipped.
            for (std::size_t i = 0; i < n && n >= 2; ++i) {
                const PointF& a = poly[i];
                const PointF& b = poly[(i + 1) % n];
                // A level edge cannot cross the centre line, and its zero height would be a
                // divisor below.
                if (a.y == b.y) continue;
                const bool down = b.y > a.y;
                const double y0 = down ? a.y : b.y, y1 = down ? b.y : a.y;
                // The upper end counts and the lower does not, so where an outline passes down
                // through a vertex exactly on the centre line, one of the two edges gives a
                // crossing, not both.
                if (yc < y0 || yc >= y1) continue;
                const double x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
                crossings.push_back(Crossing{x, down ? 1 : -1});
            }
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        int count = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            // Winding adds edge directions, while the alternate rule counts crossings. For two
            // nested squares drawn the same way, the count between the inner crossings is 2 under
            // both rules: nonzero, so winding fills it, but even, so the alternate rule leaves a
            // hole.
            count += winding ? crossings[i].direction : 1;
            const bool inside = winding ? count != 0 : (count & 1) != 0;
            if (!inside) continue;
            // Pixels whose centres x + 0.5 lie in [xa, xb).
            const int x0 = static_cast<int>(std::ceil(crossings[i].x - 0.5));
            // Crossings at 2.5 and 5.5 give 2 and 5, so pixels 2, 3 and 4 are marked; a
            // neighbouring shape that begins at 5.5 starts with pixel 5, without gap or overlap.
            const int x1 = static_cast<int>(std::ceil(crossings[i + 1].x - 0.5));
            coverage.mark_span(y, x0, x1);
        }
    }
}

namespace {

EngRect surface_rect(const SURFOBJ& s) { return EngRect{0, 0, s.size.cx, s.size.cy}; }

// Rows and columns of a set of points, grown by `margin` pixels and cut to the surface.
EngRect bounds_of(const std::vector<FlatFigure>& figures, double margin, const SURFOBJ& target) {
    // Start values beyond real coordinates: if no point is seen, l stays above r and the test
    // below returns an empty rectangle.
    double l = 1e18, t = 1e18, r = -1e18, b = -1e18;
    for (const auto& f : figures) {
        for (const PointF& p : f.points) {
            l = std::min(l, p.x);
            t = std::min(t, p.y);
            r = std::max(r, p.x);
            b = std::max(b, p.y);
        }
    }
    if (l > r) return EngRect{0, 0, 0, 0};
    // Limits the value before the cast, so it fits an int and adding 1 to it cannot overflow.
    auto clampi = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    const EngRect raw{clampi(std::floor(l - margin)), clampi(std::floor(t - margin)),
                      clampi(std::ceil(r + margin)) + 1, clampi(std::ceil(b + margin)) + 1};
    return intersect(raw, surface_rect(target));
}

// Rounds to the nearest integer with halves going up: 2.5 becomes 3 and -0.5 becomes 0.
int to_pixel(double v) { return static_cast<int>(std::clamp(std::floor(v + 0.5), -1e9, 1e9)); }

// A line much longer than the coverage: step only along the part of the major axis
// that can reach it, placing each pixel on the nearest minor-axis position.
void mark_long_line(Coverage& c, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    // The axis with the larger distance is stepped, so each step moves the other coordinate by at
    // most one pixel and the line has no gaps.
    const bool x_major = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
    const std::int64_t a0 = x_major ? x0 : y0, a1 = x_major ? x1 : y1;
    const std::int64_t b0 = x_major ? y0 : x0, b1 = x_major ? y1 : x1;
    const std::int64_t lo = x_major ? c.bounds.left : c.bounds.top, hi = x_major ? c.bounds.right : c.bounds.bottom;
    const std::int64_t step = a1 > a0 ? 1 : -1;
    // Starts where the line enters the coverage: going from -1000000 to 1000000 over columns 0 to
    // 99, the loop runs from 0 up to 100 and not two million times.
    const std::int64_t from = step > 0 ? std::max(a0, lo) : std::min(a0, hi - 1);
    const std::int64_t to = step > 0 ? std::min(a1, hi) : std::max(a1, lo - 1);  // exclusive
    for (std::int64_t a = from; a != to && (step > 0 ? a < to : a > to); a += step) {
        // Measured from the line's real start and not from the cut one, so cutting does not change
        // the slope. The loop does not run when a0 equals a1, so the divisor is not zero.
        const double t = double(a - a0) / double(a1 - a0);
        const auto b = static_cast<std::int64_t>(std::floor(b0 + t * double(b1 - b0) + 0.5));
        if (b < -(std::int64_t{1} << 31) || b > (std::int64_t{1} << 31)) continue;
        if (x_major) c.mark(static_cast<int>(a), static_cast<int>(b)); else c.mark(static_cast<int>(b), static_cast<int>(a));
    }
}

// One-pixel line from (x0, y0) up to, not including, (x1, y1).
void mark_line(Coverage& c, int x0, int y0, int x1, int y1) {
    const std::int64_t span = std::int64_t{c.bounds.right - c.bounds.left} + (c.bounds.bottom - c.bounds.top);
    // Keeps the work in proportion to the coverage: for 100 by 50 pixels the limit is 4 * 150 + 64
    // = 664. The distances are taken in 64 bits because the ends may lie anywhere in the int
    // range.
    if (std::llabs(std::int64_t{x1} - x0) + std::llabs(std::int64_t{y1} - y0) > 4 * span + 64) {
        mark_long_line(c, x0, y0, x1, y1);
        return;
    }
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // The error term decides which axis moves next. From (0,0) to (3,1) it starts at 3 - 1 = 2,
    // and the loop marks (0,0), (1,0) and (2,1).
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        c.mark(x0, y0);
        // Taken before either step, so both tests judge the same error and a diagonal move can
        // happen in one round.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Reverses the polygon if its signed area is negative. With one common direction, overlapping
// pieces add to the winding count; with opposite ones they could cancel to 0 and leave a hole.
std::vector<PointF> oriented(std::vector<PointF> poly) {
    double area = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const PointF& a = poly[i];
        const PointF& b = poly[(i + 1) % poly.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (area < 0) std::reverse(poly.begin(), poly.end());
    return poly;
}

// Approximates the circle with 32 corners. The angle grows from corner to corner, which gives a
// positive area, the direction oriented() also produces, so discs need no reordering.
std::vector<PointF> disc(PointF centre, double radius) {
    constexpr int kSides = 32;
    std::vector<PointF> poly;
    for (int i = 0; i < kSides; ++i) {
        const double a = 2 * M_PI * i / kSides;
        poly.push_back(PointF{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return poly;
}

// A wide line as the union of one rectangle per segment and a disc at every vertex
// (round joins and caps), all oriented alike so the winding rule fills the union.
void mark_wide(Coverage& c, const std::vector<FlatFigure>& figures, double width) {
    std::vector<std::vector<PointF>> polys;
    const double h = width / 2;
    for (const auto& f : figures) {
        std::vector<PointF> pts = f.points;
        // Repeats the first point so that the side closing the figure gets its rectangle too.
        if (f.closed && pts.size() > 1) pts.push_back(pts.front());
        for (const PointF& p : pts) polys.push_back(disc(p, h));
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const PointF a = pts[i], b = pts[i + 1];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            // Repeated points have no direction to offset along, and their discs already cover the
            // spot.
            if (len == 0) continue;
            // A vector of half the width, at right angles to the segment. From (0,0) to (10,0)
            // with width 4 it is (0, 2), so the rectangle spans y from -2 to 2.
            const double nx = -(b.y - a.y) / len * h, ny = (b.x - a.x) / len * h;
            polys.push_back(oriented({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}));
        }
    }
    fill_polygons(polys, true, c);
}

// Each segment leaves out its end pixel, which the next segment marks as its start. The last pixel
// of an open figure stays unmarked, and a figure of one point draws nothing.
void mark_thin(Coverage& c, const std::vector<FlatFigure>& figures) {
    for (const auto& f : figures) {
        std::vector<PointF> pts = f.points;
        if (f.closed && pts.size() > 1) pts.push_back(pts.front());
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            mark_line(c, to_pixel(pts[i].x), to_pixel(pts[i].y), to_pixel(pts[i + 1].x), to_pixel(pts[i + 1].y));
        }
    }
}

// Looks at the low byte alone, the same part that callers pass to rop3_of_mix.
bool valid_mix(std::uint32_t mix) {
    const std::uint32_t fore = mix & 0xFF;
    return fore >= 1 && fore <= 16;
}

// Gives the width in pixels: 1 without attributes, at least 1 for a cosmetic line, and the
// transformed width for a geometric one.
double line_width(const LINEATTRS* line, const XFORMOBJ* xform) {
    if (!line) return 1;
    if (!(line->flags & LA_GEOMETRIC)) return line->cosmetic_width > 1 ? line->cosmetic_width : 1;
    double w = line->geometric_width;
    // The length of the horizontal vector (w, 0) after the transform: doubling turns 3 into 6, and
    // a pure rotation leaves 3.
    if (xform) w = std::hypot(xform->xform.m11 * w, xform->xform.m12 * w);
    // A width that is not a finite positive number draws the thinnest line.
    return std::isfinite(w) && w > 0 ? w : 1;
}

int fill(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, const EngPoint* brush_origin,
         std::uint32_t mix, std::uint32_t options) {
    // All checks and the brush come before any painting, so a 0 from here leaves the target
    // untouched.
    if (!is_drawable(target) || !path || !valid_mix(mix)) return 0;
    if (options != FP_ALTERNATEMODE && options != FP_WINDINGMODE) return 0;
    ResolvedBrush b;
    if (!resolve_brush(brush, *target, brush_origin, b)) return 0;
    const auto figures = flatten(*static_cast<PathImpl*>(path));
    std::vector<std::vector<PointF>> polys;
    // The closed flag is not passed on, since polygon filling joins the last point to the first
    // anyway.
    for (const auto& f : figures) polys.push_back(f.points);
    Coverage c;
    c.reset(bounds_of(figures, 0, *target));
    fill_polygons(polys, options == FP_WINDINGMODE, c);
    paint_coverage(*target, clip, c, b, rop3_of_mix(mix & 0xFF));
    return 1;
}

int stroke(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
           const EngPoint* brush_origin, const LINEATTRS* line, std::uint32_t mix) {
    if (!is_drawable(target) || !path || !valid_mix(mix)) return 0;
    ResolvedBrush b;
    if (!resolve_brush(brush, *target, brush_origin, b)) return 0;
    const auto figures = flatten(*static_cast<PathImpl*>(path));
    const double width = line_width(line, xform);
    Coverage c;
    // Half the width reaches the outer edge of the stroke and one more pixel leaves room for
    // rounding: a width of 6 gives a margin of 4.
    c.reset(bounds_of(figures, width / 2 + 1, *target));
    // Widths below 1.5 are drawn as one-pixel lines, so a thin stroke does not break up where its
    // outline misses pixel centres.
    if (width < 1.5) {
        mark_thin(c, figures);
    } else {
        mark_wide(c, figures, width);
    }
    paint_coverage(*target, clip, c, b, rop3_of_mix(mix & 0xFF));
    return 1;
}

}  // namespace

}  // namespace eng

extern "C" {

ENG_API int EngFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                        const EngPoint* brush_origin, uint32_t mix, uint32_t options) {
    return eng::guarded(0, [&] { return eng::fill(target, path, clip, brush, brush_origin, mix, options); });
}

ENG_API int EngStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                          const EngPoint* brush_origin, const LINEATTRS* line, uint32_t mix) {
    return eng::guarded(0, [&] { return eng::stroke(target, path, clip, xform, brush, brush_origin, line, mix); });
}

ENG_API int EngStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                                 BRUSHOBJ* stroke_brush, const LINEATTRS* line, BRUSHOBJ* fill_brush,
                                 const EngPoint* brush_origin, uint32_t fill_mix, uint32_t options) {
    return eng::guarded(0, [&] {
        // The fill goes first so the stroke lies on top of it. If the fill fails, the stroke is
        // not tried and the result is 0; both use the same mix.
        return eng::fill(target, path, clip, fill_brush, brush_origin, fill_mix, options) &&
               eng::stroke(target, path, clip, xform, stroke_brush, brush_origin, line, fill_mix);
    });
}

ENG_API int EngLineTo(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, int32_t x1, int32_t y1, int32_t x2,
                      int32_t y2, const EngRect* bounds, uint32_t mix) {
    return eng::guarded(0, [&]() -> int {
        if (!eng::is_drawable(target) || !eng::valid_mix(mix)) return 0;
        eng::ResolvedBrush b;
        if (!eng::resolve_brush(brush, *target, nullptr, b)) return 0;
        eng::Coverage c;
        const EngRect box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
        // A line wholly off the surface leaves an empty rectangle here; nothing is then marked or
        // painted, and the call still returns 1.
        c.reset(eng::intersect(box, eng::surface_rect(*target)));
        // Given the original ends and not cut ones, so the visible part keeps the slope of the
        // whole line; marks outside the box are dropped.
        eng::mark_line(c, x1, y1, x2, y2);
        eng::paint_coverage(*target, clip, c, b, eng::rop3_of_mix(mix & 0xFF));
        return 1;
    });
}

}  // extern "C"
