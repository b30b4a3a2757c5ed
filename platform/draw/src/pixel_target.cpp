/*
 * Draws lines, polygons, text, images, icons and gradients straight into a bitmap. Shapes made of
 * rectangles go through visible(), which cuts them to the bitmap and the clip up front; lines,
 * glyphs and gradient triangles ask a PixelClip about each pixel instead. Either way the clipping
 * comes before the write. Colours pass through bitmap_.stored() on their way in, and polygon() and
 * text() build on fill_rect() and line(). Pen, brush, font and clip arrive with the DcState at
 * each call.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "font_engine.h"
#include "host/draw/target.h"
#include "host/draw/text.h"

namespace host::draw {
namespace {

// Weighs the two channels by alpha out of 255, adding 127 so the division rounds to nearest. Over
// 200, under 100 and alpha 128 give (25600 + 12700 + 127) / 255 = 150. Alpha must stay within 0 to
// 255, since 255 - alpha is unsigned and would wrap.
std::uint8_t mix(std::uint8_t over, std::uint8_t under, unsigned alpha) {
    return static_cast<std::uint8_t>((over * alpha + under * (255 - alpha) + 127) / 255);
}

std::uint32_t blend(std::uint32_t under, Rgb over, unsigned alpha) {
    const Rgb u = unpack(under);
    return pack({mix(over.r, u.r, alpha), mix(over.g, u.g, alpha), mix(over.b, u.b, alpha)});
}

// The parts of `rect` that may be drawn: inside the bitmap and the clip.
std::vector<Rect> visible(const PixelView& bitmap, const DcState& state, const Rect& rect) {
    // Cutting to the bitmap first is what lets callers index rows directly with the results. An
    // empty cut gives no rectangles, so the callers' loops do not run.
    const Rect r = rect.intersect(bitmap.bounds());
    if (r.empty()) return {};
    if (!state.clip) return {r};
    return state.clip->clip(r);
}

// A per-pixel test for drawing that is not made of rectangles.
class PixelClip {
public:
    // Keeps a pointer into the state's clip rather than a copy, so the DcState must outlive this
    // object.
    PixelClip(const PixelView& bitmap, const DcState& state) : clip_(state.clip ? &*state.clip : nullptr) {
        if (clip_) bounds_ = clip_->bounds().intersect(bitmap.bounds());
        else bounds_ = bitmap.bounds();
    }
    bool operator()(int x, int y) const {
        const Point p{x, y};
        // The bounds lie inside the bitmap, so a true result also means the coordinates are valid
        // for set_pixel. Failing here also spares the walk over the region's rectangles.
        if (!bounds_.contains(p)) return false;
        return !clip_ || clip_->contains(p);
    }
    const Rect& bounds() const { return bounds_; }

private:
    const Region* clip_;
    Rect bounds_;
};


}  // namespace

Target::~Target() = default;
void Target::clip_changed(const DcState&, const ClipChange&) {}

void PixelTarget::fill_rect(const DcState& state, const Rect& rect, Rgb color) {
    const std::uint32_t c = bitmap_.stored(pack(color));
    for (const Rect& r : visible(bitmap_, state, rect))
        for (int y = r.top; y < r.bottom; ++y) std::fill(bitmap_.row(y) + r.left, bitmap_.row(y) + r.right, c);
}

void PixelTarget::line(const DcState& state, Point from, Point to) {
    const Pen& pen = state.pen;
    if (pen.style == PenStyle::Null) return;
    const PixelClip inside(bitmap_, state);
    const std::uint32_t c = bitmap_.stored(pack(pen.color));
    const int width = std::max(pen.width, 1);
    // The square brush covers width pixels each way, with the odd one out going right and down:
    // width 3 gives -1..1, width 4 gives -1..2.
    const int lo = -(width - 1) / 2, hi = width / 2;
    auto plot = [&](int x, int y) {
        for (int oy = lo; oy <= hi; ++oy)
            for (int ox = lo; ox <= hi; ++ox)
                if (inside(x + ox, y + oy)) bitmap_.set_pixel(x + ox, y + oy, c);
    };
    // Steps along the major axis, the end point left out so that joined lines do not
    // overlap; only the steps that can reach the visible area are walked.
    const std::int64_t dx = std::int64_t{to.x} - from.x, dy = std::int64_t{to.y} - from.y;
    const std::int64_t n = std::max(std::abs(dx), std::abs(dy));
    if (n == 0) return;
    // Widened by the pen so that a line running just outside the visible area still shows its
    // thick edge.
    const Rect area = inside.bounds().inflate(width, width);
    if (area.empty()) return;
    double t0 = 0, t1 = 1;
    auto cut = [&](double p, double q) {  // Liang-Barsky: keep p * t <= q
        if (p == 0) return q >= 0;
        const double t = q / p;
        if (p < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        return t0 <= t1;
    };
    if (!cut(-double(dx), double(from.x) - area.left) || !cut(double(dx), double(area.right) - from.x) ||
        !cut(-double(dy), double(from.y) - area.top) || !cut(double(dy), double(area.bottom) - from.y))
        return;
    // One spare step on each side allows for the rounding in along(); the range is still held to
    // 0..n, and plot() rejects what falls outside.
    const std::int64_t first = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(t0 * n)) - 1);
    const std::int64_t last = std::min<std::int64_t>(n, static_cast<std::int64_t>(std::ceil(t1 * n)) + 1);
    auto along = [n](std::int64_t start, std::int64_t d, std::int64_t i) {
        // Rounds d * i / n to nearest with halves away from zero, so opposite slopes step alike:
        // with n = 4 and i = 2, d = 3 gives 2 and d = -3 gives -2.
        const std::int64_t num = d * i;
        return start + (num >= 0 ? (num + n / 2) / n : -((-num + n / 2) / n));
    };
    for (std::int64_t i = first; i < last; ++i) {
        // The parity counts from the line's own start, not from first, so clipping does not shift
        // the dots.
        if (pen.style == PenStyle::Dot && i % 2) continue;
        plot(static_cast<int>(along(from.x, dx, i)), static_cast<int>(along(from.y, dy, i)));
    }
}

void PixelTarget::polygon(const DcState& state, std::span<const Point> points) {
    if (points.size() < 2) return;
    if (state.brush && points.size() >= 3) {
        const std::vector<std::vector<Point>> polys{std::vector<Point>(points.begin(), points.end())};
        const Region area = Region::from_polygons(polys, bitmap_.bounds());
        for (const Rect& r : area.rects()) fill_rect(state, r, *state.brush);
    }
    // The modulo joins the last point back to the first. As line() leaves out its end point, each
    // corner is left to the edge that starts there.
    for (std::size_t i = 0; i < points.size(); ++i) line(state, points[i], points[(i + 1) % points.size()]);
}

void PixelTarget::text(const DcState& state, Point origin, std::u32string_view text) {
    // The background must go down before the glyphs, whose partly covered pixels are blended with
    // what the bitmap already holds.
    if (state.background_mode == Background::Opaque) {
        const FontMetrics m = font_metrics(state.font);
        fill_rect(state, {origin.x, origin.y, origin.x + text_width(state.font, text), origin.y + m.height},
                  state.background);
    }
    const PixelClip inside(bitmap_, state);
    const Rgb color = state.text_color;
    // render_text() calls back while holding the font engine's lock, which is not recursive, so
    // the callback must not measure or draw text. It may also pass pixels outside the bounds,
    // hence the test.
    detail::render_text(state.font, text, origin, inside.bounds(), [&](int x, int y, std::uint8_t coverage) {
        if (inside(x, y)) bitmap_.set_pixel(x, y, bitmap_.stored(blend(bitmap_.pixel(x, y), color, coverage)));
    });
}

// Maps destination pixel `d` of a run starting at `dest_start` with signed extent `dw`
// to a source pixel of the run at `src_start` with signed extent `sw`: the pixel whose
// span holds the destination pixel's centre. Negative extents run backwards (mirror).
static std::int64_t source_of(std::int64_t d, std::int64_t dest_start, std::int64_t dw, std::int64_t src_start,
                              std::int64_t sw) {
    // Works in doubled units to reach pixel centres without fractions. Stretching 2 source pixels
    // over 4 from 0, d = 1 gives 3 * 2 / 8 = 0 and d = 2 gives 5 * 2 / 8 = 1. dw must not be zero.
    const std::int64_t u = dw > 0 ? d - dest_start : dest_start - 1 - d;
    const std::int64_t off = ((2 * u + 1) * std::abs(sw)) / (2 * std::abs(dw));
    return sw > 0 ? src_start + off : src_start - 1 - off;
}

void PixelTarget::stretch_dib(const DcState& state, const Rect& dest, const Rect& src, const DibView& dib) {
    const std::int64_t dw = dest.width(), dh = dest.height();
    const std::int64_t sw = src.width(), sh = src.height();
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0 || dib.bits.empty()) return;
    // Mirrored extents are put in order for clipping only; source_of() still gets the signed ones
    // and does the flip.
    const Rect box{std::min(dest.left, dest.right), std::min(dest.top, dest.bottom), std::max(dest.left, dest.right),
                   std::max(dest.top, dest.bottom)};
    for (const Rect& r : visible(bitmap_, state, box)) {
        for (int y = r.top; y < r.bottom; ++y) {
            const std::int64_t sy = source_of(y, dest.top, dh, src.top, sh);
            if (sy < 0 || sy >= dib.height) continue;
            std::uint32_t* row = bitmap_.row(y);
            for (int x = r.left; x < r.right; ++x) {
                const std::int64_t sx = source_of(x, dest.left, dw, src.left, sw);
                if (sx < 0 || sx >= dib.width) continue;
                row[x] = bitmap_.stored(dib.pixel(static_cast<int>(sx), static_cast<int>(sy)));
            }
        }
    }
}

void PixelTarget::icon(const DcState& state, Point at, const Icon& icon) {
    const Bitmap& px = icon.pixels();
    for (const Rect& r : visible(bitmap_, state, {at.x, at.y, at.x + px.width(), at.y + px.height()}))
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const std::uint32_t p = px.pixel(x - at.x, y - at.y);
                const unsigned a = p >> 24;
                // Opaque pixels skip the blend and fully transparent ones leave the bitmap alone.
                // The blend itself scales the colour by alpha, so it expects colours that are not
                // premultiplied.
                if (a == 255) bitmap_.set_pixel(x, y, bitmap_.stored(p));
                else if (a) bitmap_.set_pixel(x, y, bitmap_.stored(blend(bitmap_.pixel(x, y), unpack(p), a)));
            }
}

void PixelTarget::gradient(const DcState& state, std::span<const GradientVertex> v,
                           std::span<const std::uint32_t> mesh, GradientMode mode) {
    if (mode == GradientMode::Triangle) {
        const PixelClip inside(bitmap_, state);
        for (std::size_t i = 0; i + 2 < mesh.size(); i += 3) {
            if (mesh[i] >= v.size() || mesh[i + 1] >= v.size() || mesh[i + 2] >= v.size()) continue;
            const GradientVertex &a = v[mesh[i]], &b = v[mesh[i + 1]], &c = v[mesh[i + 2]];
            // Twice the signed area. Dividing by it makes the weights positive inside for either
            // winding, and zero marks a triangle with no inside.
            const double area = double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y);
            if (area == 0) continue;
            const Rect box = Rect{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                                  std::max({a.y, b.y, c.y})}
                                 .intersect(inside.bounds());
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left; x < box.right; ++x) {
                    const double px = x + 0.5, py = y + 0.5;
                    const double wa = (double(b.x - px) * (c.y - py) - double(c.x - px) * (b.y - py)) / area;
                    const double wb = (double(c.x - px) * (a.y - py) - double(a.x - px) * (c.y - py)) / area;
                    const double wc = 1.0 - wa - wb;
                    if (wa < 0 || wb < 0 || wc < 0 || !inside(x, y)) continue;
                    auto ch = [&](std::uint16_t ca, std::uint16_t cb, std::uint16_t cc) {
                        return static_cast<std::uint8_t>(std::clamp((wa * ca + wb * cb + wc * cc) / 256.0, 0.0, 255.0));
                    };
                    bitmap_.set_pixel(x, y, bitmap_.stored(pack({ch(a.red, b.red, c.red), ch(a.green, b.green, c.green),
                                                                 ch(a.blue, b.blue, c.blue)})));
                }
        }
        return;
    }
    const bool vertical = mode == GradientMode::Vertical;
    for (std::size_t i = 0; i + 1 < mesh.size(); i += 2) {
        if (mesh[i] >= v.size() || mesh[i + 1] >= v.size()) continue;
        GradientVertex s = v[mesh[i]], e = v[mesh[i + 1]];
        // The colour runs from the first vertex's side to the second's.
        if ((vertical ? s.y > e.y : s.x > e.x)) std::swap(s, e);
        const Rect box{std::min(s.x, e.x), std::min(s.y, e.y), std::max(s.x, e.x), std::max(s.y, e.y)};
        const double span = vertical ? box.height() : box.width();
        for (const Rect& r : visible(bitmap_, state, box))
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    // Sampled at pixel centres, so a box 4 wide has t = 0.125 at its first column
                    // and 0.875 at its last. A zero span is never divided by, since an empty box
                    // yields no rectangles.
                    const double t = ((vertical ? y - box.top : x - box.left) + 0.5) / span;
                    auto ch = [&](std::uint16_t a, std::uint16_t b) {
                        return static_cast<std::uint8_t>(std::clamp((a + (double(b) - a) * t) / 256.0, 0.0, 255.0));
                    };
                    bitmap_.set_pixel(x, y, bitmap_.stored(pack({ch(s.red, e.red), ch(s.green, e.green), ch(s.blue, e.blue)})));
                }
    }
}

}  // namespace host::draw
