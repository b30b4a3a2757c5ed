// Update regions, device contexts on a window's pixels, and the drawing calls.
#include "host/window/paint.h"

#include "host/window/draw_bridge.h"

#include <algorithm>
#include <cstdlib>

#include "core.h"
#include "handle_table.h"
#include "host/last_error.h"
#include "images.h"
#include "text.h"

namespace host::win {
namespace detail {
namespace {

// Keeps each window's update region and draws shapes, text and images into the pixel surface of
// its top-level window. invalidate_rect grows the region down through the children; begin_paint
// takes and clears it and makes it the clip of a new Dc. An HDC is a handle into one shared table
// of Dc objects, which hold origin, clip and attributes, and canvas_of turns it into a Canvas for
// each call that touches pixels. Callers pass client coordinates, while clips and surfaces are in
// root pixels. What begin_paint or get_dc hands out goes back through end_paint or release_dc,
// which drop the Dc and mark the window dirty.
struct Dc {
    HWND hwnd = nullptr;
    POINT origin;  // client (0, 0) in root pixels
    RECT clip;     // root pixels
    COLORREF text_color = rgb(0, 0, 0);
    COLORREF bk_color = rgb(255, 255, 255);
    int bk_mode = OPAQUE;
    int pen_style = PS_SOLID;
    int pen_width = 1;
    COLORREF pen_color = rgb(0, 0, 0);
    // Where the next line_to starts, in client coordinates.
    POINT position;
    int font_height = kDefaultTextHeight;
    bool bold = false;
    bool painting = false;
    // The drawing layer's context on the same pixels, made on first use.
    std::unique_ptr<host::draw::PixelTarget> draw_target;
    // Built on draw_target and declared after it, so that it is destroyed first.
    std::unique_ptr<host::draw::DeviceContext> draw_context;
};

HandleTable<Dc>& dcs() {
    static HandleTable<Dc> table(0x2);
    return table;
}

RECT intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet collapse to zero size: 0..10 against 20..30 gives 20..20. Widths
    // therefore never turn negative for the fill loops.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// Gives the bounding box, which also covers the ground between: {10,10,20,20} and {50,50,60,60}
// give {10,10,60,60}. Empty inputs are passed over, or an empty rectangle at the origin would
// stretch the result to it.
RECT unite(const RECT& a, const RECT& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Surface pixels are 0x00RRGGBB while a COLORREF keeps red in its low byte, so the channels are
// repacked one by one: rgb(200, 30, 10) becomes 0xC81E0A.
std::uint32_t to_pixel(COLORREF c) {
    return (static_cast<std::uint32_t>(red_of(c)) << 16) | (static_cast<std::uint32_t>(green_of(c)) << 8) |
           static_cast<std::uint32_t>(blue_of(c));
}
COLORREF from_pixel(std::uint32_t p) { return rgb((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// What a DC draws into, resolved at each call (the window may have been resized).
struct Canvas {
    // Borrowed from the top-level window's surface, so a Canvas is good for the current call only
    // and must not be stored.
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    POINT origin;
    RECT clip;

    // Takes client coordinates, shifts them to root pixels and drops what lies outside the clip.
    // canvas_of has cut the clip to the surface, which keeps the index in range.
    void put(int x, int y, std::uint32_t p) const {
        x += origin.x;
        y += origin.y;
        if (x < clip.left || y < clip.top || x >= clip.right || y >= clip.bottom) return;
        pixels[static_cast<std::size_t>(y) * width + x] = p;
    }
    void blend(int x, int y, std::uint32_t p, int alpha) const {
        x += origin.x;
        y += origin.y;
        if (alpha <= 0 || x < clip.left || y < clip.top || x >= clip.right || y >= clip.bottom) return;
        std::uint32_t& d = pixels[static_cast<std::size_t>(y) * width + x];
        // Full coverage copies the colour and clears the top byte, which may still hold an image's
        // alpha.
        if (alpha >= 255) {
            d = p & 0xFFFFFFu;
            return;
        }
        // Adding 127 rounds the division: source 200 over 100 at alpha 128 is (25600 + 12700 +
        // 127) / 255 = 150.
        auto mix = [alpha](std::uint32_t s, std::uint32_t t) { return (s * alpha + t * (255 - alpha) + 127) / 255; };
        d = (mix((p >> 16) & 0xFF, (d >> 16) & 0xFF) << 16) | (mix((p >> 8) & 0xFF, (d >> 8) & 0xFF) << 8) |
            mix(p & 0xFF, d & 0xFF);
    }
    // Reading is bounded by the surface and not by the clip, so a pixel that may not be drawn can
    // still be read.
    std::uint32_t get(int x, int y, bool* inside) const {
        x += origin.x;
        y += origin.y;
        *inside = x >= 0 && y >= 0 && x < width && y < height;
        return *inside ? pixels[static_cast<std::size_t>(y) * width + x] : 0;
    }
};

// Resolves a handle for one drawing call and sets the last error when the handle is unknown or the
// window or its root is gone. dc_out may be null when the attributes are not needed.
bool canvas_of(HDC hdc, Dc** dc_out, Canvas* out) {
    Dc* dc = dcs().find(reinterpret_cast<std::uintptr_t>(hdc));
    if (!dc) {
        set_last_error(kErrorInvalidHandle);
        return false;
    }
    Window* top = find_window_object(root_of(dc->hwnd));
    if (!top || !find_window_object(dc->hwnd)) {
        set_last_error(kErrorInvalidWindowHandle);
        return false;
    }
    // Must come before the pointer and sizes are read, so that they describe the surface as it is
    // now.
    ensure_surface(*top);
    // Set for each call that gets a Canvas, even one that only reads pixels.
    top->surface_dirty = true;
    out->pixels = top->surface.data();
    out->width = top->surface_width;
    out->height = top->surface_height;
    out->origin = dc->origin;
    // The Dc's clip was fixed when it was made, and the surface may have shrunk since; put and
    // blend rely on this cut for their bounds.
    out->clip = intersect(dc->clip, {0, 0, out->width, out->height});
    if (dc_out) *dc_out = dc;
    return true;
}

// A null update_client gives a DC for the whole visible part of the window. Otherwise the
// rectangle is moved from client to root pixels and narrows the clip further.
HDC make_dc(HWND hwnd, const RECT* update_client) {
    std::lock_guard lock(state_mutex());
    auto dc = std::make_unique<Dc>();
    dc->hwnd = hwnd;
    RECT r = rect_in_root(hwnd);
    dc->origin = {r.left, r.top};
    dc->clip = visible_rect_in_root(hwnd);
    if (update_client) {
        RECT u{update_client->left + r.left, update_client->top + r.top, update_client->right + r.left,
               update_client->bottom + r.top};
        dc->clip = intersect(dc->clip, u);
    }
    dc->painting = update_client != nullptr;
    return reinterpret_cast<HDC>(dcs().add(std::move(dc)));
}

void wake_owner(HWND hwnd) {
    // Only wakes the thread; its message loop finds the new update region by itself in
    // find_paint_window.
    if (Window* w = find_window_object(hwnd)) queue_of(w->thread).wake.notify_all();
}

// Adds the rectangle to the window's update region and then to each child it touches. The lock is
// held only while one window is changed, and the children are copied so that the walk does not
// depend on a list that may change.
void invalidate_tree(HWND hwnd, const RECT& client_rect, bool erase) {
    std::vector<HWND> children;
    {
        std::lock_guard lock(state_mutex());
        Window* w = find_window_object(hwnd);
        if (!w) return;
        RECT bounds{0, 0, w->rect.width(), w->rect.height()};
        RECT r = intersect(client_rect, bounds);
        // Nothing of the area falls in this window, so its children are skipped too.
        if (r.empty()) return;
        w->update = unite(w->update, r);
        // A pending erase stays pending: a later call without erase must not cancel an earlier one
        // that asked for it.
        w->erase = w->erase || erase;
        children = w->children;
    }
    for (HWND c : children) {
        Window* cw = find_window_object(c);
        if (!cw) continue;
        // Moves the area into the child's coordinates: for a child at left 30, the span 20..50
        // becomes -10..20 and is cut to 0..20 in the next call.
        RECT in_child{client_rect.left - cw->rect.left, client_rect.top - cw->rect.top,
                      client_rect.right - cw->rect.left, client_rect.bottom - cw->rect.top};
        // Children are always erased, whatever the caller asked for the parent.
        invalidate_tree(c, in_child, true);
    }
}

}  // namespace
}  // namespace detail

using namespace detail;

BOOL invalidate_rect(HWND hwnd, const RECT* rect, BOOL erase) noexcept {
    Window* w = checked(hwnd);
    if (!w) return 0;
    // A null rectangle means the whole window.
    RECT r = rect ? *rect : RECT{0, 0, w->rect.width(), w->rect.height()};
    invalidate_tree(hwnd, r, erase != 0);
    mark_dirty(hwnd);
    wake_owner(hwnd);
    return 1;
}

BOOL validate_rect(HWND hwnd, const RECT* rect) noexcept {
    std::lock_guard lock(state_mutex());
    Window* w = checked(hwnd);
    if (!w) return 0;
    // The region is a single rectangle, so it is cleared whole or not at all: with {10,10,50,50}
    // pending, validating {0,0,30,60} changes nothing.
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
                  rect->bottom >= w->update.bottom))
        w->update = {};
    return 1;
}

BOOL get_update_rect(HWND hwnd, RECT* out) noexcept {
    std::lock_guard lock(state_mutex());
    Window* w = checked(hwnd);
    if (!w) return 0;
    if (out) *out = w->update;
    // The return value tells whether painting is pending, and out may be null when only that is
    // wanted.
    return w->update.empty() ? 0 : 1;
}

BOOL update_window(HWND hwnd) noexcept {
    if (!checked(hwnd)) return 0;
    // Parents first, so children paint over them.
    std::vector<HWND> order{hwnd};
    // The list grows while it is walked, level by level. An index is used because the insert may
    // move the storage and spoil iterators.
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::lock_guard lock(state_mutex());
        if (Window* w = find_window_object(order[i])) order.insert(order.end(), w->children.begin(), w->children.end());
    }
    for (HWND h : order) {
        // Looked up again for each window, since a paint procedure run earlier in this loop may
        // have destroyed it.
        Window* w = find_window_object(h);
        if (!w || w->update.empty() || !is_window_visible(h)) continue;
        MSG m{h, WM_PAINT, 0, 0, 0, {}};
        // Paints at once by dispatching directly, without waiting for the message loop to come
        // round to WM_PAINT.
        dispatch_message(&m);
    }
    return 1;
}

HDC begin_paint(HWND hwnd, PAINTSTRUCT* ps) noexcept {
    Window* w = checked(hwnd);
    if (!w || !ps) return nullptr;
    RECT update;
    bool erase;
    {
        std::lock_guard lock(state_mutex());
        // With nothing pending the rectangle is empty, and so is the new DC's clip: the painter
        // gets a valid handle whose drawing has no effect.
        update = w->update.empty() ? RECT{0, 0, 0, 0} : w->update;
        erase = w->erase;
        // Clearing the region is what stops the message loop from asking for the same paint again.
        w->update = {};
        w->erase = false;
    }
    HDC hdc = make_dc(hwnd, &update);
    ps->hdc = hdc;
    ps->rcPaint = update;
    // fErase tells the painter the background still needs erasing.
    ps->fErase = 0;
    // The erase message is sent outside the lock and before the caller draws, through the same DC,
    // so it is limited to the update area.
    if (erase && hdc) ps->fErase = send_message(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? 0 : 1;
    return hdc;
}

BOOL end_paint(HWND hwnd, const PAINTSTRUCT* ps) noexcept {
    if (!ps) return 0;
    // Destroys the Dc, so ps->hdc and any drawing context obtained from it are dead after this.
    dcs().remove(reinterpret_cast<std::uintptr_t>(ps->hdc));
    mark_dirty(hwnd);
    return 1;
}

HDC get_dc(HWND hwnd) noexcept {
    if (!checked(hwnd)) return nullptr;
    // Without an update rectangle the clip is the visible part of the window, so drawing is
    // possible outside a paint message.
    return make_dc(hwnd, nullptr);
}

int release_dc(HWND hwnd, HDC hdc) noexcept {
    if (!dcs().remove(reinterpret_cast<std::uintptr_t>(hdc))) {
        set_last_error(kErrorInvalidHandle);
        return 0;
    }
    mark_dirty(hwnd);
    return 1;
}

host::draw::DeviceContext* device_context(HDC hdc) noexcept {
    try {
        Dc* dc;
        Canvas c;
        if (!canvas_of(hdc, &dc, &c)) return nullptr;
        // Made once per DC and then reused, so state set on the context lasts between calls. The
        // Dc owns it, and the pointer must not be kept past the release of the DC.
        if (!dc->draw_context) {
            dc->draw_target = std::make_unique<host::draw::PixelTarget>(host::draw::PixelView(c.pixels, c.width, c.height, c.width));
            host::draw::Region bounds(host::draw::Rect{c.clip.left, c.clip.top, c.clip.right, c.clip.bottom});
            dc->draw_context = std::make_unique<host::draw::DeviceContext>(*dc->draw_target, host::draw::Point{c.origin.x, c.origin.y}, bounds);
        }
        return dc->draw_context.get();
    } catch (...) {
        set_last_error(kErrorNotEnoughMemory);
        return nullptr;
    }
}

// Hands out the raw surface for direct writing. The caller has to add the origin and respect the
// clip itself, and should ask again for each drawing pass, since the surface may change.
BOOL pixel_target(HDC hdc, PixelTarget* out) noexcept {
    Canvas c;
    if (!out || !canvas_of(hdc, nullptr, &c)) return 0;
    *out = PixelTarget{c.pixels, c.width, c.height, c.width, c.origin, c.clip};
    return 1;
}

HWND window_from_dc(HDC hdc) noexcept {
    Dc* dc = dcs().find(reinterpret_cast<std::uintptr_t>(hdc));
    if (!dc) {
        set_last_error(kErrorInvalidHandle);
        return nullptr;
    }
    return dc->hwnd;
}

BOOL fill_rect(HDC hdc, const RECT& rect, COLORREF color) noexcept {
    Canvas c;
    if (!canvas_of(hdc, nullptr, &c)) return 0;
    std::uint32_t p = to_pixel(color);
    // The clipping is done once on the whole rectangle, so the rows below are filled without a
    // test for each pixel. An empty result makes the loop do nothing.
    RECT r = intersect({rect.left + c.origin.x, rect.top + c.origin.y, rect.right + c.origin.x, rect.bottom + c.origin.y},
                       c.clip);
    for (int y = r.top; y < r.bottom; ++y) std::fill_n(c.pixels + static_cast<std::size_t>(y) * c.width + r.left, r.width(), p);
    return 1;
}

BOOL frame_rect(HDC hdc, const RECT& r, COLORREF color) noexcept {
    if (r.empty()) return 1;
    BOOL ok = fill_rect(hdc, {r.left, r.top, r.right, r.top + 1}, color);
    // Right and bottom are exclusive, so the last row and column lie one pixel inside them.
    fill_rect(hdc, {r.left, r.bottom - 1, r.right, r.bottom}, color);
    fill_rect(hdc, {r.left, r.top, r.left + 1, r.bottom}, color);
    fill_rect(hdc, {r.right - 1, r.top, r.right, r.bottom}, color);
    return ok;
}

BOOL draw_focus_rect(HDC hdc, const RECT& r) noexcept {
    Canvas c;
    if (!canvas_of(hdc, nullptr, &c)) return 0;
    auto invert = [&](int x, int y) {
        bool inside;
        std::uint32_t p = c.get(x, y, &inside);
        // Inverting instead of painting lets a second call with the same rectangle and clip
        // restore the pixels and remove the mark.
        if (inside) c.put(x, y, ~p & 0xFFFFFFu);
    };
    for (int x = r.left; x < r.right; x += 2) {
        invert(x, r.top);
        invert(x, r.bottom - 1);
    }
    // The sides start two pixels down and stop above the bottom row, so that corners already
    // inverted by the loop above are not turned back.
    for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
        invert(r.left, y);
        invert(r.right - 1, y);
    }
    return 1;
}

BOOL draw_edge(HDC hdc, RECT* rect, UINT edge, UINT flags) noexcept {
    if (!rect) return 0;
    RECT r = *rect;
    // Draws one ring a pixel wide and then shrinks r on the sides drawn, so that the next ring
    // falls just inside it.
    auto ring = [&](COLORREF top_left, COLORREF bottom_right) {
        if (flags & BF_TOP) fill_rect(hdc, {r.left, r.top, r.right, r.top + 1}, top_left);
        if (flags & BF_LEFT) fill_rect(hdc, {r.left, r.top, r.left + 1, r.bottom}, top_left);
        if (flags & BF_BOTTOM) fill_rect(hdc, {r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
        if (flags & BF_RIGHT) fill_rect(hdc, {r.right - 1, r.top, r.right, r.bottom}, bottom_right);
        if (flags & BF_LEFT) ++r.left;
        if (flags & BF_TOP) ++r.top;
        if (flags & BF_RIGHT) --r.right;
        if (flags & BF_BOTTOM) --r.bottom;
    };
    // Outer rings must come before inner ones, as each call moves r inwards. Raised rings are
    // light at the top left and dark at the bottom right, sunken ones the reverse.
    if (edge & BDR_RAISEDOUTER) ring(get_sys_color(COLOR_3DLIGHT), get_sys_color(COLOR_3DDKSHADOW));
    if (edge & BDR_SUNKENOUTER) ring(get_sys_color(COLOR_3DSHADOW), get_sys_color(COLOR_3DHIGHLIGHT));
    if (edge & BDR_RAISEDINNER) ring(get_sys_color(COLOR_3DHIGHLIGHT), get_sys_color(COLOR_3DSHADOW));
    if (edge & BDR_SUNKENINNER) ring(get_sys_color(COLOR_3DDKSHADOW), get_sys_color(COLOR_3DLIGHT));
    // Gives the caller the space left inside: {0,0,100,20} with an outer and an inner ring on all
    // sides becomes {2,2,98,18}.
    if (flags & BF_ADJUST) *rect = r;
    return 1;
}

BOOL set_pen(HDC hdc, int style, int width, COLORREF color) noexcept {
    Dc* dc = dcs().find(reinterpret_cast<std::uintptr_t>(hdc));
    if (!dc) {
        set_last_error(kErrorInvalidHandle);
        return 0;
    }
    dc->pen_style = style == PS_DOT ? PS_DOT : PS_SOLID;
    // Bounded because line_to stamps a square of width by width pixels at each step.
    dc->pen_width = std::clamp(width, 1, 64);
    dc->pen_color = color;
    return 1;
}

BOOL move_to(HDC hdc, int x, int y, POINT* previous) noexcept {
    Dc* dc = dcs().find(reinterpret_cast<std::uintptr_t>(hdc));
    if (!dc) {
        set_last_error(kErrorInvalidHandle);
        return 0;
    }
    if (previous) *previous = dc->position;
    dc->position = {x, y};
    return 1;
}

BOOL line_to(HDC hdc, int x, int y) noexcept {
    Dc* dc;
    Canvas c;
    if (!canvas_of(hdc, &dc, &c)) return 0;
    // Bresenham; the end point is not drawn, as desktop code expects.
    int x0 = dc->position.x, y0 = dc->position.y;
    int dx = std::abs(x - x0), dy = -std::abs(y - y0);
    int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
    // dy is kept negative, so err balances both axes. From (0,0) to (3,1) it starts at 3 - 1 = 2,
    // and the loop draws (0,0), (1,0) and (2,1), then stops at the end point.
    int err = dx + dy;
    std::uint32_t p = to_pixel(dc->pen_color);
    int step = 0;
    while (x0 != x || y0 != y) {
        // A dotted pen draws on even steps only. The square is centred on the point: width 3
        // covers -1 to +1, width 2 covers -1 and 0.
        if (dc->pen_style != PS_DOT || step % 2 == 0)
            for (int i = 0; i < dc->pen_width; ++i)
                for (int j = 0; j < dc->pen_width; ++j) c.put(x0 + i - dc->pen_width / 2, y0 + j - dc->pen_width / 2, p);
        ++step;
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
    // The end point becomes the next start and is drawn then, so joined lines leave no gap.
    dc->position = {x, y};
    return 1;
}

BOOL set_pixel(HDC hdc, int x, int y, COLORREF color) noexcept {
    Canvas c;
    if (!canvas_of(hdc, nullptr, &c)) return 0;
    // A point outside the clip is dropped silently and the call still reports success.
    c.put(x, y, to_pixel(color));
    return 1;
}

COLORREF get_pixel(HDC hdc, int x, int y) noexcept {
    Canvas c;
    if (!canvas_of(hdc, nullptr, &c)) return 0xFFFFFFFFu;
    bool inside;
    std::uint32_t p = c.get(x, y, &inside);
    // The failure value has its top byte set, which no colour built from a surface pixel has, so
    // the two cannot be confused.
    return inside ? from_pixel(p) : 0xFFFFFFFFu;
}

COLORREF set_text_color(HDC hdc, COLORREF color) noexcept {
    Dc* dc = dcs().find(reinterpret_cast<std::uintptr_t>(hdc));
    if (!dc) return 0xFFFFFFFFu;
    // The old colour is returned so that the caller can put it back after drawing.
    COLORREF old = dc->text_color;
    dc->text_color = color;
    return old;
}

COLORREF set_bk_color(HDC hdc, COLORREF color) noexcept {
    Dc* dc = dcs().find(reinterpret_cast<std::uintptr_t>(hdc));
    if (!dc) return 0xFFFFFFFFu;
    COLORREF old = dc->bk_color;
    dc->bk_color = color;
    return old;
}

int set_bk_mode(HDC hdc, int mode) noexcept {
    Dc* dc = dcs().find(reinterpret_cast<std::uintptr_t>(hdc));
    if (!dc) return 0;
    int old = dc->bk_mode;
    // A mode other than TRANSPARENT is stored as OPAQUE, so draw_text has only two cases to
    // handle.
    dc->bk_mode = mode == TRANSPARENT ? TRANSPARENT : OPAQUE;
    return old;
}

BOOL set_font(HDC hdc, int pixel_height, int weight) noexcept {
    Dc* dc = dcs().find(reinterpret_cast<std::uintptr_t>(hdc));
    if (!dc) {
        set_last_error(kErrorInvalidHandle);
        return 0;
    }
    dc->font_height = std::clamp(pixel_height, 4, 200);
    // Weight is reduced to bold or not, with the border at 600.
    dc->bold = weight >= 600;
    return 1;
}

namespace {

struct Line {
    std::u16string text;
    int underline = -1;  // index of the character after '&'
};

// Removes the ampersand marks and remembers which character to underline: "&Save && exit" becomes
// "Save & exit" with underline 0. A doubled mark gives a plain ampersand, a single one at the very
// end is kept, and of several marks the last one counts.
Line strip_prefix(std::u16string_view text, bool no_prefix) {
    Line line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!no_prefix && text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != u'&') line.underline = static_cast<int>(line.text.size());
        }
        line.text.push_back(text[i]);
    }
    return line;
}

std::vector<Line> layout(std::u16string_view text, UINT format, int width, int size, bool bold) {
    std::vector<Line> lines;
    bool no_prefix = format & DT_NOPREFIX;
    std::vector<std::u16string_view> paragraphs;
    if (format & DT_SINGLELINE) {
        paragraphs.push_back(text);
    } else {
        std::size_t start = 0;
        // Runs one past the end so that the last paragraph is closed as well. "a\r\nb" gives "a"
        // and "b", and empty text still gives one empty line.
        for (std::size_t i = 0; i <= text.size(); ++i)
            if (i == text.size() || text[i] == u'\n') {
                std::u16string_view p = text.substr(start, i - start);
                if (!p.empty() && p.back() == u'\r') p.remove_suffix(1);
                paragraphs.push_back(p);
                start = i + 1;
            }
    }
    for (std::u16string_view p : paragraphs) {
        // Marks are removed before measuring, so they take up no width.
        Line whole = strip_prefix(p, no_prefix);
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || text_width(whole.text, size, bold) <= width) {
            lines.push_back(whole);
            continue;
        }
        // Break at spaces; a word wider than the line stays whole.
        std::u16string current;
        std::size_t pos = 0;
        const std::u16string& t = whole.text;
        while (pos < t.size()) {
            std::size_t end = t.find(u' ', pos);
            if (end == std::u16string::npos) end = t.size();
            std::u16string word = t.substr(pos, end - pos);
            std::u16string candidate = current.empty() ? word : current + u' ' + word;
            // The test for an empty line lets an overlong word through as the first on its line.
            // With room for nine equal characters, "the quick brown" becomes "the quick" and
            // "brown".
            if (!current.empty() && text_width(candidate, size, bold) > width) {
                lines.push_back({current});
                current = word;
            } else {
                current = candidate;
            }
            pos = end + 1;
        }
        // The loop stores a line only when the next word does not fit, so the last one is still
        // held here.
        lines.push_back({current});
    }
    return lines;
}

void draw_line(const Canvas& c, const Dc& dc, const Line& line, int x, int baseline, const RECT* clip) {
    std::uint32_t color = to_pixel(dc.text_color);
    // A copy, so that narrowing the clip to the text rectangle does not affect the caller's
    // canvas.
    Canvas clipped = c;
    if (clip)
        clipped.clip = intersect(c.clip, {clip->left + c.origin.x, clip->top + c.origin.y, clip->right + c.origin.x,
                                          clip->bottom + c.origin.y});
    int pen = x;
    for (std::size_t i = 0; i < line.text.size(); ++i) {
        // Glyph coverage is used as alpha, which smooths the edges against whatever is already on
        // the surface.
        const Glyph& g = glyph(line.text[i], dc.font_height, dc.bold);
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                clipped.blend(pen + g.left + gx, baseline - g.top + gy, color,
                              g.coverage[static_cast<std::size_t>(gy) * g.width + gx]);
        if (static_cast<int>(i) == line.underline)
            for (int ux = 0; ux < g.advance; ++ux) clipped.blend(pen + ux, baseline + 2, color, 255);
        // The pen moves by the advance and not by the bitmap width, which may differ from it.
        pen += g.advance;
    }
}

}  // namespace

int draw_text(HDC hdc, std::u16string_view text, RECT* rect, UINT format) noexcept {
    try {
        Dc* dc;
        Canvas c;
        if (!rect || !canvas_of(hdc, &dc, &c)) return 0;
        FontMetrics m = font_metrics(dc->font_height, dc->bold);
        std::vector<Line> lines = layout(text, format, rect->width(), dc->font_height, dc->bold);
        int total = m.height * static_cast<int>(lines.size());
        // Measuring only: the rectangle's right and bottom are set to fit the text and nothing is
        // drawn. The width passed in still decides where lines wrap.
        if (format & DT_CALCRECT) {
            int widest = 0;
            for (const Line& l : lines) widest = std::max(widest, text_width(l.text, dc->font_height, dc->bold));
            rect->right = rect->left + widest;
            rect->bottom = rect->top + total;
            return total;
        }
        int y = rect->top;
        // Vertical placement works for a single line only: a 20 pixel line in a 32 pixel rectangle
        // starts 6 down. Several lines start at the top.
        if (format & DT_SINGLELINE) {
            if (format & DT_VCENTER) y = rect->top + (rect->height() - m.height) / 2;
            if (format & DT_BOTTOM) y = rect->bottom - m.height;
        }
        for (Line& line : lines) {
            if ((format & DT_END_ELLIPSIS) && text_width(line.text, dc->font_height, dc->bold) > rect->width()) {
                // Characters are dropped until the rest fits together with the dots. If even the
                // dots are too wide, they are left alone and the clip cuts them.
                while (!line.text.empty() &&
                       text_width(line.text + u"...", dc->font_height, dc->bold) > rect->width())
                    line.text.pop_back();
                line.text += u"...";
            }
            int w = text_width(line.text, dc->font_height, dc->bold);
            int x = rect->left;
            if (format & DT_CENTER) x = rect->left + (rect->width() - w) / 2;
            if (format & DT_RIGHT) x = rect->right - w;
            // The background is filled behind the text's own extent, not the whole rectangle, and
            // must come before the glyphs.
            if (dc->bk_mode == OPAQUE) {
                RECT bg{x, y, x + w, y + m.height};
                if (!(format & DT_NOCLIP)) bg = intersect(bg, *rect);
                fill_rect(hdc, bg, dc->bk_color);
            }
            draw_line(c, *dc, line, x, y + m.ascent, (format & DT_NOCLIP) ? nullptr : rect);
            y += m.height;
        }
        return total;
    } catch (...) {
        set_last_error(kErrorNotEnoughMemory);
        return 0;
    }
}

BOOL text_out(HDC hdc, int x, int y, std::u16string_view text) noexcept {
    SIZE s = get_text_extent(hdc, text);
    // The rectangle is measured from the text itself, so draw_text has nothing to align or cut,
    // and ampersands are drawn as they are.
    RECT r{x, y, x + s.cx, y + s.cy};
    return draw_text(hdc, text, &r, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX) ? 1 : 0;
}

SIZE get_text_extent(HDC hdc, std::u16string_view text) noexcept {
    Dc* dc = dcs().find(reinterpret_cast<std::uintptr_t>(hdc));
    if (!dc) {
        set_last_error(kErrorInvalidHandle);
        // Failure gives a zero size, so callers that do not check simply advance by nothing.
        return {};
    }
    try {
        return {text_width(text, dc->font_height, dc->bold), font_metrics(dc->font_height, dc->bold).height};
    } catch (...) {
        return {};
    }
}

namespace {
BOOL draw_image(HDC hdc, int x, int y, const Image* image, int cx, int cy, bool disabled) {
    Canvas c;
    if (!image) {
        set_last_error(kErrorInvalidHandle);
        return 0;
    }
    if (!canvas_of(hdc, nullptr, &c)) return 0;
    // A size of zero or less means the image's own size.
    if (cx <= 0) cx = image->width;
    if (cy <= 0) cy = image->height;
    for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i) {
            // Takes the nearest source pixel by integer scaling: a 16 pixel image drawn at 32 uses
            // rows 0, 0, 1, 1 and so on.
            std::uint32_t p = image->argb[static_cast<std::size_t>(j * image->height / cy) * image->width +
                                          i * image->width / cx];
            int alpha = image->has_alpha ? static_cast<int>(p >> 24) : 255;
            if (disabled) {
                // Weighs the channels by perceived brightness and then lifts the result into a
                // pale range: black becomes 128 and white 128 + 85 = 213.
                int grey = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
                grey = 128 + grey / 3;
                p = (static_cast<std::uint32_t>(grey) << 16) | (static_cast<std::uint32_t>(grey) << 8) |
                    static_cast<std::uint32_t>(grey);
            }
            c.blend(x + i, y + j, p, alpha);
        }
    return 1;
}
}  // namespace

BOOL draw_icon(HDC hdc, int x, int y, HICON icon) noexcept { return draw_image(hdc, x, y, find_icon(icon), 0, 0, false); }

BOOL draw_icon_ex(HDC hdc, int x, int y, HICON icon, int cx, int cy) noexcept {
    return draw_image(hdc, x, y, find_icon(icon), cx, cy, false);
}

BOOL draw_bitmap(HDC hdc, int x, int y, HBITMAP bitmap) noexcept {
    return draw_image(hdc, x, y, find_bitmap(bitmap), 0, 0, false);
}

BOOL draw_bitmap_disabled(HDC hdc, int x, int y, HBITMAP bitmap) noexcept {
    return draw_image(hdc, x, y, find_bitmap(bitmap), 0, 0, true);
}

int stretch_dib_bits(HDC hdc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
                     std::span<const std::uint8_t> bits, const BITMAPINFOHEADER& header) noexcept {
    // Accepts uncompressed 24 and 32 bit images only. The size limits are checked before the
    // stride is computed from them, and zero destination sizes are refused because they are
    // divided by below.
    if ((header.biBitCount != 24 && header.biBitCount != 32) || header.biCompression != 0 || header.biWidth <= 0 ||
        header.biHeight == 0 || header.biWidth > 65536 || std::abs(static_cast<long>(header.biHeight)) > 65536 ||
        dw == 0 || dh == 0 || sw <= 0 || sh <= 0) {
        set_last_error(kErrorInvalidParameter);
        return 0;
    }
    const long width = header.biWidth;
    const long height = std::abs(static_cast<long>(header.biHeight));
    const bool bottom_up = header.biHeight > 0;
    const int bytes = header.biBitCount / 8;
    // Rows are padded to four bytes: five pixels at 24 bits are 15 bytes and take 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * bytes + 3) & ~std::size_t{3};
    // The buffer must hold the whole image and the source rectangle must lie within it, as the
    // loops read without further tests.
    if (bits.size() < stride * static_cast<std::size_t>(height) || sx < 0 || sy < 0 || sx + sw > width ||
        sy + sh > height) {
        set_last_error(kErrorInvalidParameter);
        return 0;
    }
    Canvas c;
    if (!canvas_of(hdc, nullptr, &c)) return 0;
    // A negative destination size mirrors, as desktop code uses it.
    int adw = std::abs(dw), adh = std::abs(dh);
    for (int j = 0; j < adh; ++j) {
        // The product is formed in 64 bits, since a row number times the source height can exceed
        // an int.
        int src_row = sy + static_cast<int>(static_cast<long long>(j) * sh / adh);
        // With a positive height the first row in memory is the bottom one, so for height 10
        // source row 0 is stored row 9.
        std::size_t row = bottom_up ? static_cast<std::size_t>(height - 1 - src_row) : static_cast<std::size_t>(src_row);
        const std::uint8_t* line = bits.data() + row * stride;
        // With a negative height the rows run upwards from just above dy: dy 100 and dh -3 fill
        // 99, 98 and 97.
        int ty = dh > 0 ? dy + j : dy - j - 1;
        for (int i = 0; i < adw; ++i) {
            int src_col = sx + static_cast<int>(static_cast<long long>(i) * sw / adw);
            const std::uint8_t* px = line + static_cast<std::size_t>(src_col) * bytes;
            // Source bytes are in the order blue, green, red; the fourth byte of a 32 bit pixel is
            // ignored, so the copy is opaque.
            std::uint32_t p = (static_cast<std::uint32_t>(px[2]) << 16) | (static_cast<std::uint32_t>(px[1]) << 8) | px[0];
            int tx = dw > 0 ? dx + i : dx - i - 1;
            c.put(tx, ty, p);
        }
    }
    // Counts destination rows, including those the clip kept from being drawn.
    return adh;
}

}  // namespace host::win
