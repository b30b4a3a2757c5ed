/*
 * Wraps engine objects for tests so that they are released when they go out of scope, and reads
 * and writes pixels straight in a locked surface's memory. A bitmap creates its surface, keeps it
 * locked for its whole lifetime, and unlocks it before deleting it. Brushes, clips and paths are
 * unique_ptr aliases whose deleters call the matching engine function. Colours are 24-bit values
 * with red in the lowest byte, which is also the first byte of a 24-bit pixel.
 */
#pragma once
// Small helpers for engine tests: owned bitmaps, brushes and clips, and pixel access
// written against the public surface record (not the engine's own helpers).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine.h"

namespace engtest {

// If creation fails, so() returns null, but the size and pixel methods use the surface without
// checking it. Coordinates are not checked against the size either.
class Bitmap {
public:
    Bitmap(int w, int h, uint32_t format, uint32_t flags = ENG_BITMAP_TOPDOWN)
        : handle_(EngCreateBitmap(EngSize{w, h}, 0, format, flags, nullptr)) {
        if (handle_) obj_ = EngLockSurface(handle_);
    }
    ~Bitmap() {
        if (obj_) EngUnlockSurface(obj_);
        if (handle_) EngDeleteSurface(handle_);
    }
    // A copy would unlock and delete the same surface a second time.
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    SURFOBJ* so() const { return obj_; }
    HSURF handle() const { return handle_; }
    int width() const { return obj_->size.cx; }
    int height() const { return obj_->size.cy; }

    uint32_t get(int x, int y) const {
        const uint8_t* row = obj_->scan0 + static_cast<std::ptrdiff_t>(y) * obj_->stride;
        switch (obj_->format) {
            // The leftmost pixel is the high bit of its byte: x = 10 reads byte 1, shifted right
            // by 7 - 2 = 5.
            case ENG_FORMAT_1BPP: return (row[x / 8] >> (7 - x % 8)) & 1u;
            case ENG_FORMAT_8BPP: return row[x];
            default: return row[3 * x] | (row[3 * x + 1] << 8) | (uint32_t(row[3 * x + 2]) << 16);
        }
    }
    void set(int x, int y, uint32_t v) {
        uint8_t* row = obj_->scan0 + static_cast<std::ptrdiff_t>(y) * obj_->stride;
        switch (obj_->format) {
            case ENG_FORMAT_1BPP:
                if (v & 1) row[x / 8] |= uint8_t(0x80 >> (x % 8)); else row[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
                break;
            case ENG_FORMAT_8BPP: row[x] = uint8_t(v); break;
            default:
                row[3 * x] = uint8_t(v);
                row[3 * x + 1] = uint8_t(v >> 8);
                row[3 * x + 2] = uint8_t(v >> 16);
        }
    }
    void fill(uint32_t v) {
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) set(x, y, v);
    }
    // Number of pixels with value v inside [x0, x1) x [y0, y1).
    int count(uint32_t v, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += get(x, y) == v;
        return n;
    }
    int count(uint32_t v) const { return count(v, 0, 0, width(), height()); }

private:
    HSURF handle_;
    SURFOBJ* obj_ = nullptr;
};

struct BrushDeleter {
    void operator()(BRUSHOBJ* b) const { EngDeleteBrush(b); }
};
using Brush = std::unique_ptr<BRUSHOBJ, BrushDeleter>;

// A unique_ptr that holds null does not run its deleter, so a Clip may be null, as in the tests
// that draw without clipping.
struct ClipDeleter {
    void operator()(CLIPOBJ* c) const { EngDeleteClip(c); }
};
using Clip = std::unique_ptr<CLIPOBJ, ClipDeleter>;

struct PathDeleter {
    void operator()(PATHOBJ* p) const { EngDeletePath(p); }
};
using Path = std::unique_ptr<PATHOBJ, PathDeleter>;

inline EngPointFix fix(double x, double y) {
    // The cast rounds toward zero, dropping whatever is smaller than one fixed-point step.
    return EngPointFix{static_cast<EngFix>(x * ENG_FIX_ONE), static_cast<EngFix>(y * ENG_FIX_ONE)};
}

// A closed polygon path through pixel coordinates.
inline Path polygon(const std::vector<std::pair<double, double>>& pts) {
    // pts must hold at least one point: the first begins the figure, the rest become line ends,
    // and closing adds the last edge.
    Path p(EngCreatePath());
    PATHOBJ_bMoveTo(p.get(), fix(pts[0].first, pts[0].second));
    std::vector<EngPointFix> rest;
    for (std::size_t i = 1; i < pts.size(); ++i) rest.push_back(fix(pts[i].first, pts[i].second));
    PATHOBJ_bPolyLineTo(p.get(), rest.data(), static_cast<uint32_t>(rest.size()));
    PATHOBJ_bCloseFigure(p.get());
    return p;
}

constexpr uint32_t kCopyPen = 0x0D0D;  // mix: copy the brush, foreground and background
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;

}  // namespace engtest
