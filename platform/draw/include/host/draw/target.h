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
    bool intersect = false;                // Path: combined with the clip before it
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

// 32-bit pixels owned elsewhere (a Bitmap, or a window system's frame buffer), in the
// Bitmap's format; the stride counts pixels. Drawing writes `alpha` into the fourth byte
// (0xFF by default; 0 for buffers kept as 0x00RRGGBB).
class HOST_DRAW_API PixelView {
public:
    PixelView(Bitmap& bitmap)  // NOLINT: a bitmap is the usual pixels to draw on
        : data_(bitmap.width() > 0 && bitmap.height() > 0 ? bitmap.row(0) : nullptr), width_(bitmap.width()),
          height_(bitmap.height()), stride_(bitmap.stride() / 4) {}
    PixelView(std::uint32_t* pixels, int width, int height, int stride_pixels, std::uint8_t alpha = 0xFF)
        : data_(pixels), width_(pixels ? width : 0), height_(pixels ? height : 0), stride_(stride_pixels),
          alpha_(std::uint32_t{alpha} << 24) {
        if (width_ < 0 || height_ < 0 || stride_ < width_) width_ = height_ = 0;
    }
    int width() const { return width_; }
    int height() const { return height_; }
    Rect bounds() const { return {0, 0, width_, height_}; }
    std::uint32_t* row(int y) const { return data_ + std::size_t(y) * std::size_t(stride_); }
    std::uint32_t pixel(int x, int y) const { return row(y)[x]; }
    void set_pixel(int x, int y, std::uint32_t argb) const { row(y)[x] = argb; }
    // A colour as this view stores it.
    std::uint32_t stored(std::uint32_t argb) const { return (argb & 0x00FFFFFFu) | alpha_; }

private:
    std::uint32_t* data_;
    int width_, height_, stride_;
    std::uint32_t alpha_ = 0xFF000000u;
};

// Draws into pixels the caller owns (they must outlive the target).
//  - Stretching maps each destination pixel centre to the source pixel it falls in
//    (nearest neighbour): no blending, so a 1:1 copy is exact and edges stay sharp.
//  - Text is anti-aliased by FreeType and blended over what is below.
//  - Gradients interpolate each channel linearly (triangles barycentrically), sampled at
//    pixel centres.
class HOST_DRAW_API PixelTarget final : public Target {
public:
    explicit PixelTarget(PixelView pixels) : bitmap_(pixels) {}
    explicit PixelTarget(Bitmap& bitmap) : bitmap_(bitmap) {}
    const PixelView& pixels() const { return bitmap_; }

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
    PixelView bitmap_;
};

}  // namespace host::draw
