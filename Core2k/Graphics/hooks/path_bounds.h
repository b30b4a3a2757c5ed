#pragma once
// Pixel bounds of a path and moving it onto a bitmap of those bounds.
#include "engine/engine.h"

namespace m3::gdrv {

// Rows and columns a path's points fall on (rounded to the nearest pixel the way a
// one-pixel line is), exclusive at the right and bottom; empty for an empty path.
inline EngRect path_pixel_bounds(PATHOBJ* path) {
    EngRectFix b{};
    PATHOBJ_vGetBounds(path, &b);
    if (path->point_count == 0) return EngRect{0, 0, 0, 0};
    const auto lo = [](EngFix v) { return (v >= 0 ? v : v - (ENG_FIX_ONE - 1)) / ENG_FIX_ONE; };
    const auto hi = [](EngFix v) { return (v >= 0 ? v + ENG_FIX_ONE - 1 : v) / ENG_FIX_ONE; };
    return EngRect{lo(b.left), lo(b.top), hi(b.right) + 1, hi(b.bottom) + 1};
}

// Moves a path by whole pixels for the life of the object, and back.
class PathShift {
public:
    PathShift(PATHOBJ* path, EngPoint by) : path_(path), by_(by) { PATHOBJ_vOffset(path_, by_); }
    ~PathShift() { PATHOBJ_vOffset(path_, EngPoint{-by_.x, -by_.y}); }
    PathShift(const PathShift&) = delete;
    PathShift& operator=(const PathShift&) = delete;

private:
    PATHOBJ* path_;
    EngPoint by_;
};

}  // namespace m3::gdrv
