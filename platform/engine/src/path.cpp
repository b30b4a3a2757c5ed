// Path objects: figures of lines and cubic curves in 28.4 fixed point, and their
// flattening into polylines.
#include <algorithm>
#include <cmath>
#include <limits>

#include "path_impl.h"

namespace eng {

namespace {

// A curve is split until its control points lie within a quarter pixel of the chord.
constexpr double kFlatness = ENG_FIX_ONE / 4.0;
// Ends the recursion even where the flatness test is not met; one curve yields at most 2^16
// points.
constexpr int kMaxDepth = 16;

double distance_to_chord(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len = std::hypot(dx, dy);
    // A curve that ends where it starts has no chord direction, so the distance to that point is
    // used. This avoids a division by zero and still lets a loop be split.
    if (len == 0) return std::hypot(px - ax, py - ay);
    // The cross product is the chord's length times the perpendicular distance, so dividing by the
    // length leaves the distance.
    return std::fabs((px - ax) * dy - (py - ay) * dx) / len;
}

// Appends the end point of each flat piece but not the start, which the caller must have put in
// out already.
void flatten_cubic(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
                   int depth, std::vector<PointF>& out) {
    if (depth >= kMaxDepth || (distance_to_chord(x1, y1, x0, y0, x3, y3) <= kFlatness &&
                               distance_to_chord(x2, y2, x0, y0, x3, y3) <= kFlatness)) {
        out.push_back(PointF{x3, y3});
        return;
    }
    // De Casteljau split at the middle.
    const double x01 = (x0 + x1) / 2, y01 = (y0 + y1) / 2;
    const double x12 = (x1 + x2) / 2, y12 = (y1 + y2) / 2;
    const double x23 = (x2 + x3) / 2, y23 = (y2 + y3) / 2;
    const double xa = (x01 + x12) / 2, ya = (y01 + y12) / 2;
    const double xb = (x12 + x23) / 2, yb = (y12 + y23) / 2;
    // This point lies on the curve and is shared by both halves. With y values 0, 16, 16, 0 the
    // halves' inner points are at 12 and so is the middle.
    const double xm = (xa + xb) / 2, ym = (ya + yb) / 2;
    // The first half goes first, so points are appended in order along the curve.
    flatten_cubic(x0, y0, x01, y01, xa, ya, xm, ym, depth + 1, out);
    flatten_cubic(xm, ym, xb, yb, x23, y23, x3, y3, depth + 1, out);
}

}  // namespace

// Works in 28.4 units until the end, because kFlatness is in those units, and then divides the
// points down to pixels.
std::vector<FlatFigure> flatten(const PathImpl& path) {
    std::vector<FlatFigure> out;
    for (const Figure& f : path.figures) {
        FlatFigure flat;
        // A closed figure gets no repeated start point; code that draws the outline adds the
        // closing side itself.
        flat.closed = f.closed;
        flat.points.push_back(PointF{double(f.start.x), double(f.start.y)});
        EngPointFix at = f.start;
        for (const Segment& s : f.segments) {
            if (s.curve) {
                flatten_cubic(at.x, at.y, s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.end.x, s.end.y, 0, flat.points);
            } else {
                flat.points.push_back(PointF{double(s.end.x), double(s.end.y)});
            }
            // A segment stores no start of its own; it begins where the previous one ended.
            at = s.end;
        }
        for (PointF& p : flat.points) {
            p.x /= ENG_FIX_ONE;
            p.y /= ENG_FIX_ONE;
        }
        out.push_back(std::move(flat));
    }
    return out;
}

}  // namespace eng

using eng::PathImpl;

extern "C" {

ENG_API PATHOBJ* EngCreatePath(void) {
    auto* p = new (std::nothrow) PathImpl();
    if (p) {
        p->flags = 0;
        p->point_count = 0;
    }
    return p;
}

// The cast back to PathImpl makes the delete run its destructor, which frees the figures. The
// pointer must come from EngCreatePath or be null.
ENG_API void EngDeletePath(PATHOBJ* path) { delete static_cast<PathImpl*>(path); }

ENG_API int PATHOBJ_bMoveTo(PATHOBJ* path, EngPointFix point) {
    if (!path) return 0;
    return eng::guarded(0, [&] {
        auto* p = static_cast<PathImpl*>(path);
        // Starts a new figure even if the last one has no segments; such a figure flattens to a
        // single point and still counts in the bounds.
        p->figures.push_back(eng::Figure{point, {}, false});
        ++p->point_count;
        return 1;
    });
}

ENG_API int PATHOBJ_bPolyLineTo(PATHOBJ* path, const EngPointFix* points, uint32_t count) {
    // A null array is accepted when count is 0.
    if (!path || (!points && count)) return 0;
    return eng::guarded(0, [&] {
        auto* p = static_cast<PathImpl*>(path);
        if (p->figures.empty() || p->figures.back().closed) {
            // A line without a current figure starts one where the last figure started.
            const EngPointFix start = p->figures.empty() ? EngPointFix{0, 0} : p->figures.back().start;
            p->figures.push_back(eng::Figure{start, {}, false});
        }
        for (uint32_t i = 0; i < count; ++i) p->figures.back().segments.push_back(eng::Segment{false, {}, {}, points[i]});
        p->point_count += count;
        return 1;
    });
}

ENG_API int PATHOBJ_bPolyBezierTo(PATHOBJ* path, const EngPointFix* points, uint32_t count) {
    // A curve takes two control points and an end, so 6 points make two curves and 7 are refused.
    if (!path || (!points && count) || count % 3 != 0) return 0;
    return eng::guarded(0, [&] {
        auto* p = static_cast<PathImpl*>(path);
        if (p->figures.empty() || p->figures.back().closed) {
            const EngPointFix start = p->figures.empty() ? EngPointFix{0, 0} : p->figures.back().start;
            p->figures.push_back(eng::Figure{start, {}, false});
        }
        for (uint32_t i = 0; i < count; i += 3) {
            p->figures.back().segments.push_back(eng::Segment{true, points[i], points[i + 1], points[i + 2]});
        }
        // An empty call does not mark the path as having curves.
        if (count) p->flags |= PO_BEZIERS;
        p->point_count += count;
        return 1;
    });
}

ENG_API int PATHOBJ_bCloseFigure(PATHOBJ* path) {
    if (!path) return 0;
    auto* p = static_cast<PathImpl*>(path);
    // Closing needs a figure; closing one again changes nothing.
    if (p->figures.empty()) return 0;
    p->figures.back().closed = true;
    return 1;
}

// Control points are included, so the box holds the whole curve but may be larger than it. A path
// without figures gives a zero rectangle.
ENG_API void PATHOBJ_vGetBounds(PATHOBJ* path, EngRectFix* bounds) {
    if (!bounds) return;
    *bounds = EngRectFix{0, 0, 0, 0};
    if (!path) return;
    // The first point replaces the zero rectangle; merging with it would pull the origin into the
    // box of a path lying wholly away from it.
    bool first = true;
    auto add = [&](EngPointFix q) {
        if (first) {
            *bounds = EngRectFix{q.x, q.y, q.x, q.y};
            first = false;
            return;
        }
        bounds->left = std::min(bounds->left, q.x);
        bounds->top = std::min(bounds->top, q.y);
        bounds->right = std::max(bounds->right, q.x);
        bounds->bottom = std::max(bounds->bottom, q.y);
    };
    for (const eng::Figure& f : static_cast<PathImpl*>(path)->figures) {
        add(f.start);
        for (const eng::Segment& s : f.segments) {
            if (s.curve) {
                add(s.c1);
                add(s.c2);
            }
            add(s.end);
        }
    }
}

ENG_API void PATHOBJ_vOffset(PATHOBJ* path, EngPoint offset) {
    if (!path) return;
    // Pixels become 28.4 units: an offset of 3 adds 48.
    const EngFix dx = offset.x * ENG_FIX_ONE, dy = offset.y * ENG_FIX_ONE;
    auto move = [&](EngPointFix& q) {
        q.x += dx;
        q.y += dy;
    };
    for (eng::Figure& f : static_cast<PathImpl*>(path)->figures) {
        move(f.start);
        for (eng::Segment& s : f.segments) {
            // Moved for lines too, whose control points are skipped by flattening and bounds, so
            // no test for a curve is needed.
            move(s.c1);
            move(s.c2);
            move(s.end);
        }
    }
}

// Returns the full number of entries whatever max is, so a caller can ask with null points first,
// then pass a buffer of that size.
ENG_API uint32_t PATHOBJ_cFlatten(PATHOBJ* path, EngPointFix* points, uint32_t max) {
    if (!path) return 0;
    return eng::guarded<uint32_t>(0, [&]() -> uint32_t {
        std::vector<EngPointFix> all;
        for (const eng::FlatFigure& f : eng::flatten(*static_cast<PathImpl*>(path))) {
            // An entry with the lowest 32-bit x separates figures and counts in the result:
            // figures of 3 and 2 points give 6 entries.
            if (!all.empty()) all.push_back(EngPointFix{std::numeric_limits<int32_t>::min(), 0});
            for (const eng::PointF& q : f.points) {
                // flatten() gives pixels, so the points are scaled back and rounded to the nearest
                // 28.4 value.
                all.push_back(EngPointFix{static_cast<EngFix>(std::lround(q.x * ENG_FIX_ONE)),
                                          static_cast<EngFix>(std::lround(q.y * ENG_FIX_ONE))});
            }
        }
        // Copies at most max entries; the rest is dropped, but the returned size still includes
        // it.
        for (uint32_t i = 0; points && i < max && i < all.size(); ++i) points[i] = all[i];
        return static_cast<uint32_t>(all.size());
    });
}

}  // extern "C"
