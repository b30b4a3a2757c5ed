#pragma once
// The host's user-mode drawing layer: a device context on a target.
//
// How to use it
//  - A window's paint. The window system keeps one Bitmap (or its own frame buffer, as a
//    PixelView with its stride) for a top-level window, wraps it in a PixelTarget, and
//    for each window to paint makes
//        DeviceContext dc(target, window_origin_in_bitmap, update_region);
//    Logical (0, 0) is then the window's client top-left, and nothing the window draws
//    lands outside `update_region` (device pixels): select_clip() and reset_clip() work
//    inside those bounds, never beyond them.
//  - A metafile. MetafileRecorder (metafile.h) is a target that records:
//        MetafileRecorder mf(ReferenceDevice{...}, frame_in_hundredths_of_mm);
//        DeviceContext dc(mf);
//        dc.stretch_dib(...); dc.gradient_fill(...); ...
//        Result<std::vector<uint8_t>> emf = mf.close();   // EMR_EOF written, header final
//    The bytes are an enhanced metafile; coordinates are the reference device's pixels.
//  - Playing one. play_emf (emf_player.h) reads a metafile's bytes and replays them on
//    any DeviceContext, fitted into a destination rectangle; onto a PixelTarget it
//    renders, onto a MetafileRecorder it records again. Bad bytes give an Error.
//  - Text is drawn with FreeType from the DejaVu faces; measure_text() measures with the
//    same faces whatever the target, so layouts agree between screen and metafile.
//
// Coordinates: whole pixels, y down; rectangles exclude right and bottom.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/draw/bitmap.h"
#include "host/draw/region.h"
#include "host/draw/target.h"
#include "host/draw/types.h"

namespace host::draw {

class HOST_DRAW_API DeviceContext {
public:
    // bounds: device pixels the context may ever touch (a window's update region); none is
    // the whole target.
    explicit DeviceContext(Target& target, Point origin = {}, std::optional<Region> bounds = {});

    Target& target() { return target_; }
    const DcState& state() const { return state_; }

    // Saved and restored: origin, clip, pen, brush, font, colours, position.
    void save();
    bool restore();  // false when nothing is saved

    void set_origin(Point origin);  // device pixels
    Point origin() const { return state_.origin; }

    // Clipping, in logical coordinates.
    void select_clip(const Rect& rect);
    void intersect_clip(const Rect& rect);
    // A clip from closed polygons (even-odd), replacing the clip or, with `intersect`,
    // combined with it.
    void select_clip_path(std::span<const std::vector<Point>> polygons, bool intersect = false);
    void reset_clip();
    // The smallest rectangle around what may be drawn, logical; empty when nothing may.
    Rect clip_box() const;

    void set_pen(const Pen& pen) { state_.pen = pen; }
    void set_brush(std::optional<Rgb> brush) { state_.brush = brush; }
    void set_font(const Font& font) { state_.font = font; }
    void set_text_color(Rgb color) { state_.text_color = color; }
    void set_background(Rgb color) { state_.background = color; }
    void set_background_mode(Background mode) { state_.background_mode = mode; }

    void fill_rect(const Rect& rect, Rgb color);
    void fill_rect(const Rect& rect, SysColor color) { fill_rect(rect, system_color(color)); }
    // A one-pixel frame just inside the rectangle.
    void frame_rect(const Rect& rect, Rgb color);
    // The dotted frame of a focused item, on the rectangle's border, in the window-text
    // colour (drawn, not inverted).
    void focus_rect(const Rect& rect);
    // 3-D edges: outer ring on the rectangle's border, inner ring one pixel in. Raised
    // outer: light top-left, dark-shadow bottom-right; raised inner: highlight / shadow;
    // sunken swaps them. With BorderAdjust the rectangle shrinks by what was drawn.
    void draw_edge(Rect& rect, unsigned edge, unsigned borders = BorderRect);

    void move_to(Point p) { state_.position = p; }
    Point position() const { return state_.position; }
    // From the current position up to, not including, p; p becomes the position.
    void line_to(Point p);
    void polygon(std::span<const Point> points);
    void ellipse(const Rect& rect);

    // Text in UTF-8 or UTF-16.
    Size measure_text(std::string_view text) const;
    Size measure_text(std::u16string_view text) const;
    void text_out(Point top_left, std::string_view text);
    void text_out(Point top_left, std::u16string_view text);
    // Lays the text out in the rectangle; returns the height of the text drawn. Lines
    // break at '\n' and, with TextWordBreak, between words. Drawn clipped to the
    // rectangle unless TextNoClip.
    int draw_text(const Rect& rect, std::string_view text, unsigned format);
    int draw_text(const Rect& rect, std::u16string_view text, unsigned format);

    // The glyphs' outlines stroked with the current pen, not filled (outlined lettering).
    void outline_text(Point top_left, std::string_view text);
    void outline_text(Point top_left, std::u16string_view text);

    void draw_icon(Point at, const Icon& icon);
    // A DIB at its own size, or stretched from `src` (DIB pixels from its top row).
    void draw_dib(Point at, const DibView& dib);
    void stretch_dib(const Rect& dest, const Rect& src, const DibView& dib);
    void stretch_dib(const Rect& dest, const DibView& dib) {
        stretch_dib(dest, Rect{0, 0, dib.width, dib.height}, dib);
    }
    // A region of a bitmap, 1:1 or stretched (a compatible bitmap's copy).
    void stretch_bitmap(const Rect& dest, const Bitmap& bitmap, const Rect& src);

    // Gradient fills; vertices are logical. Indices out of range are skipped.
    void gradient_fill(std::span<const GradientVertex> vertices, std::span<const GradientRect> rects, bool vertical);
    void gradient_fill(std::span<const GradientVertex> vertices, std::span<const GradientTriangle> triangles);

private:
    Point to_device(Point p) const { return {p.x + state_.origin.x, p.y + state_.origin.y}; }
    Rect to_device(const Rect& r) const { return r.offset(state_.origin.x, state_.origin.y); }
    void set_clip(std::optional<Region> clip, const ClipChange& change);
    void text_run(Point top_left, std::u32string_view text);
    void outline_run(Point top_left, std::u32string_view text);
    int layout_text(const Rect& rect, std::u32string_view text, unsigned format);

    Target& target_;
    std::optional<Region> bounds_;
    DcState state_;
    std::vector<DcState> saved_;
};

}  // namespace host::draw
