#pragma once
// Plain values of the drawing layer: points, rectangles, colours, pens, fonts and the
// flags of the drawing calls. Coordinates are whole pixels; a rectangle holds
// [left, right) x [top, bottom), so its width is right - left.
#include <algorithm>
#include <cstdint>
#include <string>

#if defined(HOST_DRAW_BUILDING)
#define HOST_DRAW_API __attribute__((visibility("default")))
#else
#define HOST_DRAW_API
#endif

namespace host::draw {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    Rect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    Rect inflate(int dx, int dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }
    // The common part; empty rectangles come back as {0,0,0,0}.
    Rect intersect(const Rect& o) const {
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
               std::min(bottom, o.bottom)};
        return r.empty() ? Rect{} : r;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The system colours the controls and pages draw with.
enum class SysColor {
    Window,
    WindowText,
    WindowFrame,
    ButtonFace,
    ButtonText,
    ButtonShadow,     // 3-D shadow
    ButtonHighlight,  // 3-D highlight
    Light3D,
    DarkShadow3D,
    Highlight,
    HighlightText,
    GrayText,
    InfoBackground,
    InfoText,
    AppWorkspace,
};
HOST_DRAW_API Rgb system_color(SysColor which);

enum class PenStyle {
    Solid,
    Dot,   // one pixel on, one off, along the line
    Null,  // draws nothing
};

struct Pen {
    PenStyle style = PenStyle::Solid;
    Rgb color{};
    int width = 1;
};

// A face by name ("DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif", ...); an unknown
// name falls back to DejaVu Sans. height is the em height in pixels.
struct Font {
    std::string face = "DejaVu Sans";
    int height = 12;
    int weight = 400;  // 700 and above is bold
    bool italic = false;
    friend bool operator==(const Font&, const Font&) = default;
};

enum class Background { Transparent, Opaque };

// Flags of DeviceContext::draw_text, combinable with |.
enum TextFormat : unsigned {
    TextLeft = 0,
    TextCenter = 1u << 0,
    TextRight = 1u << 1,
    TextTop = 0,
    TextVCenter = 1u << 2,  // single line only
    TextBottom = 1u << 3,   // single line only
    TextSingleLine = 1u << 4,
    TextWordBreak = 1u << 5,
    TextNoClip = 1u << 6,
    TextEndEllipsis = 1u << 7,  // a line too wide ends in "..."
};

// 3-D edges: outer and inner rings, each raised or sunken.
enum EdgeFlags : unsigned {
    EdgeRaisedOuter = 1u << 0,
    EdgeSunkenOuter = 1u << 1,
    EdgeRaisedInner = 1u << 2,
    EdgeSunkenInner = 1u << 3,
    EdgeRaised = EdgeRaisedOuter | EdgeRaisedInner,
    EdgeSunken = EdgeSunkenOuter | EdgeSunkenInner,
    EdgeEtched = EdgeSunkenOuter | EdgeRaisedInner,
    EdgeBump = EdgeRaisedOuter | EdgeSunkenInner,
};

enum BorderFlags : unsigned {
    BorderLeft = 1u << 0,
    BorderTop = 1u << 1,
    BorderRight = 1u << 2,
    BorderBottom = 1u << 3,
    BorderRect = BorderLeft | BorderTop | BorderRight | BorderBottom,
    BorderAdjust = 1u << 4,  // the rectangle is shrunk by the edge drawn
};

// Gradient fills: vertices with 16-bit colour channels (the high byte is used), and the
// rectangles or triangles that index them.
struct GradientVertex {
    int x = 0;
    int y = 0;
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;
    std::uint16_t alpha = 0;
};
struct GradientRect {
    std::uint32_t upper_left = 0;
    std::uint32_t lower_right = 0;
};
struct GradientTriangle {
    std::uint32_t v1 = 0;
    std::uint32_t v2 = 0;
    std::uint32_t v3 = 0;
};
enum class GradientMode : std::uint32_t { Horizontal = 0, Vertical = 1, Triangle = 2 };

}  // namespace host::draw
