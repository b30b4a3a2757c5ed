#pragma once
// What a device context draws onto. The context keeps the drawing state and turns each
// call into device pixels; a target then either rasterises it (PixelTarget) or records
// it (MetafileRecorder, metafile.h). Every call arrives in device coordinates with the
// state it is to be drawn with; the state's clip (if any) is in device pixels too.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/draw/bitmap.h"
#include "host/draw/region.h"
#include "host/draw/types.h"

namespace host::draw {

struct DcState {
    Point origin;               // where logical (0, 0) lies, in device pixels
    std::optional<Region> clip; // none: the whole target (and the context's bounds)
    Pen pen;
    std::optional<Rgb> brush;   // fill of polygons; none is a hollow brush
    Font font;
    Rgb text_color{0, 0, 0};
    Rgb background{255, 255, 255};
    Background background_mode = Background::Opaque;
    Point position;             // current position of move_to / line_to, logical
};

// A change of the clip as the caller asked for it (device coordinates). Recording targets
// write it as such; pixel targets only use the resulting DcState::clip.
struct ClipChange {
    enum class Kind { Reset, Intersect, Select, Path } kind = Kind::Reset;
    Rect rect;                           // Intersect, Select
    std::vector<std::vector<Point>> path;  // Path: closed polygons
};

class HOST_DRAW_API Target {
public:
    virtual ~Target();
    virtual Size extent() const = 0;  // device pixels

    virtual void fill_rect(const DcState& state, const Rect& rect, Rgb color) = 0;
    // A line from `from` up to, not including, `to`, with state.pen.
    virtual void line(const DcState& state, Point from, Point to) = 0;
    // A filled polygon with state.brush, outlined with state.pen.
    virtual void polygon(const DcState& state, std::span<const Point> points) = 0;
    // One line of text; `origin` is the top-left of its cell. With an opaque background
    // the cell is filled with state.background first.
    virtual void text(const DcState& state, Point origin, std::u32string_view text) = 0;
    // `src` is in the DIB's pixels counted from its top row; `dest` may be any size.
    virtual void stretch_dib(const DcState& state, const Rect& dest, const Rect& src, const DibView& dib) = 0;
    virtual void icon(const DcState& state, Point at, const Icon& icon) = 0;
    // mesh: two vertex indices a rectangle (Horizontal, Vertical) or three a triangle.
    virtual void gradient(const DcState& state, std::span<const GradientVertex> vertices,
                          std::span<const std::uint32_t> mesh, GradientMode mode) = 0;
    virtual void clip_changed(const DcState& state, const ClipChange& change);
    virtual void state_saved() {}
    virtual void state_restored() {}
};

// Draws into a Bitmap the caller owns (it must outlive the target).
//  - Stretching maps each destination pixel centre to the source pixel it falls in
//    (nearest neighbour): no blending, so a 1:1 copy is exact and edges stay sharp.
//  - Text is anti-aliased by FreeType and blended over what is below.
//  - Gradients interpolate each channel linearly (triangles barycentrically), sampled at
//    pixel centres.
class HOST_DRAW_API PixelTarget final : public Target {
public:
    explicit PixelTarget(Bitmap& bitmap) : bitmap_(bitmap) {}
    Bitmap& bitmap() { return bitmap_; }

    Size extent() const override { return {bitmap_.width(), bitmap_.height()}; }
    void fill_rect(const DcState& state, const Rect& rect, Rgb color) override;
    void line(const DcState& state, Point from, Point to) override;
    void polygon(const DcState& state, std::span<const Point> points) override;
    void text(const DcState& state, Point origin, std::u32string_view text) override;
    void stretch_dib(const DcState& state, const Rect& dest, const Rect& src, const DibView& dib) override;
    void icon(const DcState& state, Point at, const Icon& icon) override;
    void gradient(const DcState& state, std::span<const GradientVertex> vertices,
                  std::span<const std::uint32_t> mesh, GradientMode mode) override;

private:
    Bitmap& bitmap_;
};

}  // namespace host::draw
