#pragma once
// A clip region: a set of disjoint rectangles in device pixels.
#include <span>
#include <vector>

#include "host/draw/types.h"

namespace host::draw {

class HOST_DRAW_API Region {
public:
    Region() = default;
    explicit Region(const Rect& rect);
    // The pixels whose centres lie inside the polygon (even-odd rule); it is closed
    // implicitly. Several polygons are combined with the same rule. Only the part inside
    // `limit` is built, which bounds the work for far-flung coordinates.
    static Region from_polygons(std::span<const std::vector<Point>> polygons,
                                const Rect& limit = {-(1 << 20), -(1 << 20), 1 << 20, 1 << 20});

    bool empty() const { return rects_.empty(); }
    bool contains(Point p) const;
    Rect bounds() const;
    const std::vector<Rect>& rects() const { return rects_; }

    Region intersect(const Rect& rect) const;
    Region intersect(const Region& other) const;
    Region offset(int dx, int dy) const;

    // The parts of `rect` inside the region, in order: the way every drawing call clips.
    std::vector<Rect> clip(const Rect& rect) const;

private:
    std::vector<Rect> rects_;
};

}  // namespace host::draw
