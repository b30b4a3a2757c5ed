/*
 * Translates drawing calls from logical to device coordinates and passes them, with the current
 * state, to a Target. Clip changes go through set_clip, which keeps the clip inside the bounds
 * given at construction and then notifies the target. Text is decoded to UTF-32, laid out into
 * lines and sent as runs; ellipses and bitmaps are first reduced to polygons and DIBs. save and
 * restore must be paired, because the target is told about both.
 */
#include "host/draw/device_context.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "font_engine.h"
#include "host/draw/text.h"

namespace host::draw {

// The bounds serve as the first clip and as a limit that later clip calls cannot widen. Without
// them the context starts with no clip.
DeviceContext::DeviceContext(Target& target, Point origin, std::optional<Region> bounds)
    : target_(target), bounds_(std::move(bounds)) {
    state_.origin = origin;
    state_.clip = bounds_;
}

void DeviceContext::save() {
    saved_.push_back(state_);
    target_.state_saved();
}

// On an empty stack it returns false before telling the target, so the target sees no restore
// without a matching save.
bool DeviceContext::restore() {
    if (saved_.empty()) return false;
    state_ = std::move(saved_.back());
    saved_.pop_back();
    target_.state_restored();
    return true;
}

void DeviceContext::set_origin(Point origin) { state_.origin = origin; }

// An empty optional means unclipped, which with bounds becomes the bounds themselves. The state is
// updated before the target is called, so the target sees the resulting clip in the state and the
// requested shape in the change.
void DeviceContext::set_clip(std::optional<Region> clip, const ClipChange& change) {
    if (bounds_) clip = clip ? clip->intersect(*bounds_) : *bounds_;
    state_.clip = std::move(clip);
    target_.clip_changed(state_, change);
}

void DeviceContext::select_clip(const Rect& rect) {
    const Rect d = to_device(rect);
    set_clip(Region(d), {ClipChange::Kind::Select, d, {}});
}

void DeviceContext::intersect_clip(const Rect& rect) {
    const Rect d = to_device(rect);
    // With no clip yet, the rectangle itself becomes the clip; set_clip still cuts it to the
    // bounds.
    std::optional<Region> clip = state_.clip ? state_.clip->intersect(d) : Region(d);
    set_clip(std::move(clip), {ClipChange::Kind::Intersect, d, {}});
}

// Points are moved to device space first, because both the region and the change handed to the
// target use it. The region is limited to the target's extent. The point lists are moved into the
// change last, after the region has been built from them.
void DeviceContext::select_clip_path(std::span<const std::vector<Point>> polygons, bool intersect) {
    std::vector<std::vector<Point>> device;
    for (const auto& poly : polygons) {
        auto& out = device.emplace_back();
        for (Point p : poly) out.push_back(to_device(p));
    }
    const Size e = target_.extent();
    Region region = Region::from_polygons(device, {0, 0, e.width, e.height});
    if (intersect && state_.clip) region = region.intersect(*state_.clip);
    set_clip(std::move(region), {ClipChange::Kind::Path, {}, std::move(device), intersect});
}

void DeviceContext::reset_clip() { set_clip(std::nullopt, {ClipChange::Kind::Reset, {}, {}}); }

// Answers in logical coordinates, hence the negative offset. An empty box comes back as a plain
// zero Rect instead of a shifted one.
Rect DeviceContext::clip_box() const {
    const Size e = target_.extent();
    Rect box{0, 0, e.width, e.height};
    if (state_.clip) box = state_.clip->bounds().intersect(box);
    return box.empty() ? Rect{} : box.offset(-state_.origin.x, -state_.origin.y);
}

void DeviceContext::fill_rect(const Rect& rect, Rgb color) {
    if (!rect.empty()) target_.fill_rect(state_, to_device(rect), color);
}

void DeviceContext::frame_rect(const Rect& r, Rgb color) {
    if (r.empty()) return;
    fill_rect({r.left, r.top, r.right, r.top + 1}, color);
    fill_rect({r.left, r.bottom - 1, r.right, r.bottom}, color);
    // The side strips leave out the corner rows, which the top and bottom strips own. At height 2,
    // top + 1 equals bottom - 1, so no side rows remain and fill_rect drops them.
    fill_rect({r.left, r.top + 1, r.left + 1, r.bottom - 1}, color);
    fill_rect({r.right - 1, r.top + 1, r.right, r.bottom - 1}, color);
}

void DeviceContext::focus_rect(const Rect& r) {
    if (r.empty()) return;
    const Pen saved = state_.pen;
    const Point position = state_.position;
    state_.pen = {PenStyle::Dot, system_color(SysColor::WindowText), 1};
    // Goes to the target directly instead of through line_to, so drawing the focus frame does not
    // move the current position.
    auto segment = [&](Point a, Point b) { target_.line(state_, to_device(a), to_device(b)); };
    segment({r.left, r.top}, {r.right, r.top});
    segment({r.left, r.bottom - 1}, {r.right, r.bottom - 1});
    segment({r.left, r.top + 1}, {r.left, r.bottom - 1});
    segment({r.right - 1, r.top + 1}, {r.right - 1, r.bottom - 1});
    state_.pen = saved;
    state_.position = position;
}

// Draws up to two one-pixel rings, outer before inner. A drawn ring shrinks r on the requested
// borders, so the inner one lands inside the outer; a skipped ring leaves r as it was. With both
// rings and four borders, 0,0,10,10 ends as 2,2,8,8, which the caller gets back if BorderAdjust is
// set.
void DeviceContext::draw_edge(Rect& rect, unsigned edge, unsigned borders) {
    struct Ring {
        unsigned raised, sunken;
        SysColor raised_tl, raised_br, sunken_tl, sunken_br;
    };
    const Ring rings[] = {
        {EdgeRaisedOuter, EdgeSunkenOuter, SysColor::Light3D, SysColor::DarkShadow3D, SysColor::ButtonShadow,
         SysColor::ButtonHighlight},
        {EdgeRaisedInner, EdgeSunkenInner, SysColor::ButtonHighlight, SysColor::ButtonShadow, SysColor::DarkShadow3D,
         SysColor::Light3D},
    };
    Rect r = rect;
    for (const Ring& ring : rings) {
        if (!(edge & (ring.raised | ring.sunken)) || r.empty()) continue;
        // If both flags of a ring are set, raised wins.
        const bool raised = edge & ring.raised;
        const Rgb tl = system_color(raised ? ring.raised_tl : ring.sunken_tl);
        const Rgb br = system_color(raised ? ring.raised_br : ring.sunken_br);
        // Top-left first, bottom-right over it: the classic corner pixels.
        if (borders & BorderTop) fill_rect({r.left, r.top, r.right, r.top + 1}, tl);
        if (borders & BorderLeft) fill_rect({r.left, r.top, r.left + 1, r.bottom}, tl);
        if (borders & BorderBottom) fill_rect({r.left, r.bottom - 1, r.right, r.bottom}, br);
        if (borders & BorderRight) fill_rect({r.right - 1, r.top, r.right, r.bottom}, br);
        if (borders & BorderTop) ++r.top;
        if (borders & BorderLeft) ++r.left;
        if (borders & BorderBottom) --r.bottom;
        if (borders & BorderRight) --r.right;
    }
    if (borders & BorderAdjust) rect = r;
}

// The position is kept in logical units and converted at draw time, so changing the origin between
// two calls also shifts the start of the next line.
void DeviceContext::line_to(Point p) {
    target_.line(state_, to_device(state_.position), to_device(p));
    state_.position = p;
}

void DeviceContext::polygon(std::span<const Point> points) {
    std::vector<Point> device;
    device.reserve(points.size());
    for (Point p : points) device.push_back(to_device(p));
    target_.polygon(state_, device);
}

void DeviceContext::ellipse(const Rect& rect) {
    if (rect.empty()) return;
    // Through the centres of the border pixels, so that the outline stays inside.
    const double rx = (rect.width() - 1) / 2.0, ry = (rect.height() - 1) / 2.0;
    const double cx = rect.left + rx, cy = rect.top + ry;
    // The number of corners grows with the radii: a 101 x 51 box has rx 50 and ry 25, giving 150
    // points. The lower limit of 8 keeps tiny ellipses closed shapes and 720 bounds the work for
    // huge ones.
    const int n = std::clamp(static_cast<int>((rx + ry) * 2), 8, 720);
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        points.push_back({static_cast<int>(std::lround(cx + rx * std::cos(a))), static_cast<int>(std::lround(cy + ry * std::sin(a)))});
    }
    polygon(points);
}

namespace {

// Starts with one line, so empty text still yields an empty line and a trailing newline adds
// another. Carriage returns are dropped, which makes "a\r\nb" two lines.
std::vector<std::u32string> split_lines(std::u32string_view text) {
    std::vector<std::u32string> lines(1);
    for (char32_t c : text) {
        if (c == U'\r') continue;
        if (c == U'\n') lines.emplace_back();
        else lines.back().push_back(c);
    }
    return lines;
}

// Greedy wrapping at spaces; a word wider than the width stays whole on its line.
std::vector<std::u32string> wrap(const Font& font, const std::u32string& line, int width) {
    std::vector<std::u32string> out;
    std::u32string current;
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t j = line.find(U' ', i);
        if (j == std::u32string::npos) j = line.size();
        const std::u32string word = line.substr(i, j - i);
        // Two spaces in a row produce an empty word, so inner spacing survives: "a  b" is rebuilt
        // as it was. A leading space is lost, because an empty current line takes the next word
        // without a separator.
        const std::u32string candidate = current.empty() ? word : current + U' ' + word;
        if (!current.empty() && text_width(font, candidate) > width) {
            out.push_back(current);
            current = word;
        } else {
            current = candidate;
        }
        i = j + 1;
    }
    // Pushed even when empty, so that a blank input line keeps its height in the layout.
    out.push_back(current);
    return out;
}

// Characters are removed from the end until the line and the dots fit together. If the dots alone
// are too wide they are still returned, so the result can exceed the width.
std::u32string with_ellipsis(const Font& font, std::u32string line, int width) {
    if (text_width(font, line) <= width) return line;
    const std::u32string dots = U"...";
    while (!line.empty() && text_width(font, line + dots) > width) line.pop_back();
    return line + dots;
}

}  // namespace

// Breaks at newlines alone and does not wrap. Empty text measures one line high, whereas draw_text
// returns 0 for it.
Size DeviceContext::measure_text(std::string_view text) const {
    const auto u = utf8_to_u32(text);
    const auto lines = split_lines(u);
    int w = 0;
    for (const auto& l : lines) w = std::max(w, text_width(state_.font, l));
    return {w, font_metrics(state_.font).height * static_cast<int>(lines.size())};
}

Size DeviceContext::measure_text(std::u16string_view text) const {
    const auto u = utf16_to_u32(text);
    const auto lines = split_lines(u);
    int w = 0;
    for (const auto& l : lines) w = std::max(w, text_width(state_.font, l));
    return {w, font_metrics(state_.font).height * static_cast<int>(lines.size())};
}

void DeviceContext::text_run(Point top_left, std::u32string_view text) {
    if (!text.empty()) target_.text(state_, to_device(top_left), text);
}

void DeviceContext::text_out(Point top_left, std::string_view text) { text_run(top_left, utf8_to_u32(text)); }
void DeviceContext::text_out(Point top_left, std::u16string_view text) { text_run(top_left, utf16_to_u32(text)); }

int DeviceContext::draw_text(const Rect& rect, std::string_view text, unsigned format) {
    return layout_text(rect, utf8_to_u32(text), format);
}
int DeviceContext::draw_text(const Rect& rect, std::u16string_view text, unsigned format) {
    return layout_text(rect, utf16_to_u32(text), format);
}

// Builds the lines first, then places them. The return value is the height of all lines, including
// those that the clip hides.
int DeviceContext::layout_text(const Rect& rect, std::u32string_view text, unsigned format) {
    if (text.empty()) return 0;
    // This reference stays valid through save() and intersect_clip, which do not touch the font;
    // restore() replaces the state after its last use.
    const Font& font = state_.font;
    const int line_height = font_metrics(font).height;
    std::vector<std::u32string> lines;
    // Line breaks are removed without a space in their place, and this branch does not look at
    // TextWordBreak.
    if (format & TextSingleLine) {
        std::u32string one;
        for (char32_t c : text)
            if (c != U'\r' && c != U'\n') one.push_back(c);
        lines.push_back(std::move(one));
    } else {
        for (auto& l : split_lines(text)) {
            if (format & TextWordBreak) {
                for (auto& w : wrap(font, l, rect.width())) lines.push_back(std::move(w));
            } else {
                lines.push_back(std::move(l));
            }
        }
    }
    // Runs after wrapping and on each line separately, so a long word that wrap left whole is
    // shortened here.
    if (format & TextEndEllipsis)
        for (auto& l : lines) l = with_ellipsis(font, l, rect.width());

    const int total = line_height * static_cast<int>(lines.size());
    int y = rect.top;
    // Vertical alignment applies to single-line text alone. In a rectangle 30 high, a line of 12
    // is centred at top + 9.
    if (format & TextSingleLine) {
        if (format & TextVCenter) y = rect.top + (rect.height() - line_height) / 2;
        else if (format & TextBottom) y = rect.bottom - line_height;
    }
    const bool clip = !(format & TextNoClip);
    // The clip is narrowed inside a save and restore pair, so the caller's clip returns unchanged.
    if (clip) {
        save();
        intersect_clip(rect);
    }
    for (const auto& l : lines) {
        const int w = text_width(font, l);
        int x = rect.left;
        if (format & TextCenter) x = rect.left + (rect.width() - w) / 2;
        else if (format & TextRight) x = rect.right - w;
        text_run({x, y}, l);
        y += line_height;
    }
    if (clip) restore();
    return total;
}

// The outlines are requested at a device position, so their points go to the target without a
// second conversion. The modulo joins the last point to the first, and equal neighbours are
// skipped as zero-length lines.
void DeviceContext::outline_run(Point top_left, std::u32string_view text) {
    for (const auto& contour : detail::text_outlines(state_.font, text, to_device(top_left))) {
        if (contour.size() < 2) continue;
        for (std::size_t i = 0; i < contour.size(); ++i) {
            const Point a = contour[i], b = contour[(i + 1) % contour.size()];
            if (a != b) target_.line(state_, a, b);
        }
    }
}

void DeviceContext::outline_text(Point top_left, std::string_view text) { outline_run(top_left, utf8_to_u32(text)); }
void DeviceContext::outline_text(Point top_left, std::u16string_view text) { outline_run(top_left, utf16_to_u32(text)); }

void DeviceContext::draw_icon(Point at, const Icon& icon) {
    if (icon.width() > 0) target_.icon(state_, to_device(at), icon);
}

void DeviceContext::draw_dib(Point at, const DibView& dib) {
    stretch_dib({at.x, at.y, at.x + dib.width, at.y + dib.height}, dib);
}

// Empty bits are what a failed Dib::view leaves, so such a bitmap is skipped here. The destination
// is converted; the source stays in bitmap coordinates.
void DeviceContext::stretch_dib(const Rect& dest, const Rect& src, const DibView& dib) {
    if (dib.bits.empty()) return;
    target_.stretch_dib(state_, to_device(dest), src, dib);
}

void DeviceContext::stretch_bitmap(const Rect& dest, const Bitmap& bitmap, const Rect& src) {
    const Rect cut = src.intersect(bitmap.bounds());
    if (cut.empty()) return;
    // At 24 bits the alpha byte is dropped. The Dib needs a name of its own because the view
    // passed below points into it.
    const Dib dib = Dib::from_bitmap(bitmap, cut, 24, true);
    stretch_dib(dest, {cut.left - src.left, cut.top - src.top, cut.right - src.left, cut.bottom - src.top},
                dib.view());
}

// Vertices are shifted by hand because they carry colours besides their position. Rectangles are
// flattened to pairs of vertex indices: {0, 1} and {2, 3} become 0, 1, 2, 3, and the mode tells
// the target to read them in pairs.
void DeviceContext::gradient_fill(std::span<const GradientVertex> vertices, std::span<const GradientRect> rects,
                                  bool vertical) {
    std::vector<GradientVertex> device(vertices.begin(), vertices.end());
    for (auto& v : device) {
        v.x += state_.origin.x;
        v.y += state_.origin.y;
    }
    std::vector<std::uint32_t> mesh;
    for (const auto& r : rects) {
        mesh.push_back(r.upper_left);
        mesh.push_back(r.lower_right);
    }
    target_.gradient(state_, device, mesh, vertical ? GradientMode::Vertical : GradientMode::Horizontal);
}

void DeviceContext::gradient_fill(std::span<const GradientVertex> vertices,
                                  std::span<const GradientTriangle> triangles) {
    std::vector<GradientVertex> device(vertices.begin(), vertices.end());
    for (auto& v : device) {
        v.x += state_.origin.x;
        v.y += state_.origin.y;
    }
    // Three indices per triangle this time, which the Triangle mode tells the target.
    std::vector<std::uint32_t> mesh;
    for (const auto& t : triangles) {
        mesh.push_back(t.v1);
        mesh.push_back(t.v2);
        mesh.push_back(t.v3);
    }
    target_.gradient(state_, device, mesh, GradientMode::Triangle);
}

}  // namespace host::draw
