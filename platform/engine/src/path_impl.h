#pragma once
// The engine's side of a path: figures of line and cubic-curve segments.
#include <vector>

#include "internal.h"

namespace eng {

struct Segment {
    bool curve;
    EngPointFix c1, c2;  // control points of a curve
    EngPointFix end;
};

struct Figure {
    EngPointFix start;
    std::vector<Segment> segments;
    bool closed;
};

struct PathImpl : PATHOBJ {
    std::vector<Figure> figures;
};

// A figure flattened into a polyline, in pixel units.
struct FlatFigure {
    std::vector<PointF> points;
    bool closed;
};

std::vector<FlatFigure> flatten(const PathImpl& path);

}  // namespace eng
