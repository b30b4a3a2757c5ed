/*
 * Holds an area as a list of rectangles and combines such lists. from_polygons() turns outlines
 * into rectangles row by row, while the intersections and clip() cut each rectangle in turn and
 * drop empty results. Cutting or shifting rectangles that do not overlap cannot make them overlap,
 * which matters to callers that blend pixels rectangle by rectangle. An empty list is the empty
 * region.
 */
#include "host/draw/region.h"

#include <algorithm>
#include <cmath>

namespace host::draw {

Region::Region(const Rect& rect) {
    if (!rect.empty()) rects_.push_back(rect);
}

Region Region::from_polygons(std::span<const std::vector<Point>> polygons, const Rect& limit) {
    Region out;
    int top = 0, bottom = 0;
    bool any = false;
    for (const auto& poly : polygons) {
        for (Point p : poly) {
            if (!any) {
                top = p.y;
                bottom = p.y;
                any = true;
            }
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    }
    if (!any) return out;
    // Rows outside the limit are not scanned, so far-off points do not lengthen the loop.
    top = std::max(top, limit.top);
    bottom = std::min(bottom, limit.bottom);
    std::vector<double> xs;
    std::vector<Rect> row_spans;
    for (int y = top; y < bottom; ++y) {
        const double cy = y + 0.5;
        xs.clear();
        for (const auto& poly : polygons) {
            const std::size_t n = poly.size();
            if (n < 3) continue;
            for (std::size_t i = 0; i < n; ++i) {
                Point a = poly[i], b = poly[(i + 1) % n];
                if (a.y == b.y) continue;
                // An edge counts for the rows whose centre lies between its ends, so a closed
                // outline crosses a row an even number of times and the crossings pair up. The
                // edge (0,0)-(10,10) meets row 3 at x = 3.5.
                if ((cy < std::min(a.y, b.y)) || (cy >= std::max(a.y, b.y))) continue;
                xs.push_back(a.x + (cy - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y));
            }
        }
        // Crossings of all polygons are sorted together and every second gap is filled, so an
        // outline inside another cuts a hole.
        std::sort(xs.begin(), xs.end());
        row_spans.clear();
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Pixels whose centre x + 0.5 lies in [xs[i], xs[i+1]).
            const double lo = std::clamp(xs[i], double(limit.left), double(limit.right));
            const double hi = std::clamp(xs[i + 1], double(limit.left), double(limit.right));
            // With lo = 2.5 and hi = 6.5 this gives l = 2 and r = 6: centre 2.5 is in, 6.5 is not.
            // Neighbouring spans therefore never share a pixel.
            const int l = static_cast<int>(std::ceil(lo - 0.5));
            const int r = static_cast<int>(std::ceil(hi - 0.5));
            if (r > l) row_spans.push_back({l, y, r, y + 1});
        }
        // Grow a rectangle of the previous row when the same span continues.
        for (const Rect& s : row_spans) {
            bool merged = false;
            // Stops at the first rectangle that ends above this row. A span not matched by then
            // starts a new rectangle, which covers the same pixels.
            for (auto it = out.rects_.rbegin(); it != out.rects_.rend() && it->bottom >= y; ++it) {
                if (it->bottom == y && it->left == s.left && it->right == s.right) {
                    it->bottom = y + 1;
                    merged = true;
                    break;
                }
            }
            if (!merged) out.rects_.push_back(s);
        }
    }
    return out;
}

bool Region::contains(Point p) const {
    return std::any_of(rects_.begin(), rects_.end(), [p](const Rect& r) { return r.contains(p); });
}

Rect Region::bounds() const {
    if (rects_.empty()) return {};
    Rect b = rects_.front();
    for (const Rect& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

Region Region::intersect(const Rect& rect) const {
    Region out;
    for (const Rect& r : rects_) {
        Rect i = r.intersect(rect);
        if (!i.empty()) out.rects_.push_back(i);
    }
    return out;
}

Region Region::intersect(const Region& other) const {
    Region out;
    for (const Rect& r : rects_)
        for (const Rect& o : other.rects_) {
            Rect i = r.intersect(o);
            if (!i.empty()) out.rects_.push_back(i);
        }
    return out;
}

Region Region::offset(int dx, int dy) const {
    Region out;
    out.rects_.reserve(rects_.size());
    for (const Rect& r : rects_) out.rects_.push_back(r.offset(dx, dy));
    return out;
}

std::vector<Rect> Region::clip(const Rect& rect) const {
    return intersect(rect).rects_;
}

}  // namespace host::draw
