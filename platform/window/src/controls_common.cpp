// Common controls: up-down with a buddy, trackbars, list views (report view), the tab
// control and tooltips.
#include <algorithm>
#include <map>
#include <string>

#include "control_util.h"
#include "host/window/dialog.h"

namespace host::win::detail {
namespace {

// Private messages, outside the public control messages, that act as a user would. kScriptPick
// goes to list views and the tab control with an item index in wp; kScriptDrag goes to up-downs
// and trackbars with a target position in wp. Both travel the same paths as mouse input, so the
// parent hears about the change.
constexpr UINT kScriptPick = 0x03F1;
constexpr UINT kScriptDrag = 0x03F2;

// ---------------------------------------------------------------- up-down

struct UpDownState : ControlState {
    // low may be greater than high: the range then runs backwards, and the code that needs ordered
    // limits takes std::min and std::max of the two.
    int low = 0;
    int high = 100;
    int pos = 0;
    HWND buddy = nullptr;
    int pressed = 0;  // +1 upper half, -1 lower half
};

// Does nothing unless there is a live buddy and UDS_SETBUDDYINT is set. The digits and minus sign
// from std::to_string are plain ASCII, so widening them char by char gives valid UTF-16.
void updown_show_pos(HWND h, UpDownState& s) {
    if (s.buddy && is_window(s.buddy) && (style_of(h) & UDS_SETBUDDYINT)) {
        std::string digits = std::to_string(s.pos);
        set_window_text(s.buddy, std::u16string(digits.begin(), digits.end()));
    }
}

// A null buddy detaches the old one. With UDS_ALIGNRIGHT the buddy gives up a strip on its right
// side and the up-down moves into it: a buddy 100 wide with its left at 10, and an up-down 16
// wide, end as a buddy 84 wide and an up-down at x 94.
void updown_attach(HWND h, UpDownState& s, HWND buddy) {
    s.buddy = buddy;
    if (!buddy || !is_window(buddy)) return;
    if (style_of(h) & UDS_ALIGNRIGHT) {
        RECT br;
        Window* bw = find_window_object(buddy);
        // A copy taken before the buddy shrinks; br.right must still be the old right edge when
        // the up-down is placed below.
        br = bw->rect;
        RECT me = client_of(h);
        // A control created with no width of its own still gets 16 pixels.
        int w = std::max(me.width(), 16);
        set_window_pos(buddy, nullptr, 0, 0, br.width() - w, br.height(), SWP_NOMOVE | SWP_NOZORDER);
        set_window_pos(h, nullptr, br.right - w, br.top, w, br.height(), SWP_NOZORDER);
    }
    updown_show_pos(h, s);
}

// One step by the user: UDN_DELTAPOS may refuse it; the parent then hears WM_VSCROLL.
void updown_step(HWND h, UpDownState& s, int delta) {
    NMUPDOWN nm;
    nm.iPos = s.pos;
    // On a backwards range the step is negated so that the upper half still moves toward high:
    // with low 100 and high 0, position 50 and delta +1 give 49.
    nm.iDelta = s.high >= s.low ? delta : -delta;
    if (notify(h, UDN_DELTAPOS, nm)) return;
    int lo = std::min(s.low, s.high), hi = std::max(s.low, s.high);
    int next = s.pos + nm.iDelta;
    // Past either limit the position sticks, or with UDS_WRAP jumps to the other end: on 0 to 100,
    // a step up from 100 stays at 100 or becomes 0.
    if (next > hi) next = (style_of(h) & UDS_WRAP) ? lo : hi;
    if (next < lo) next = (style_of(h) & UDS_WRAP) ? hi : lo;
    // Sticking at a limit ends here, so the parent gets no scroll messages for a step that changed
    // nothing.
    if (next == s.pos) return;
    s.pos = next;
    updown_show_pos(h, s);
    HWND parent = get_parent(h);
    UINT msg = WM_VSCROLL;
    // The position and the buddy's text are already updated when the parent is told. The message
    // holds only 16 bits of the position (70000 arrives as 4464); a parent with a wider range has
    // to ask with UDM_GETPOS32 through the handle in lParam.
    send_message(parent, msg, make_wparam(SB_THUMBPOSITION, static_cast<WORD>(s.pos)), reinterpret_cast<LPARAM>(h));
    send_message(parent, msg, make_wparam(SB_ENDSCROLL, static_cast<WORD>(s.pos)), reinterpret_cast<LPARAM>(h));
}

// The buddy's arrow keys step the control (UDS_ARROWKEYS).
LRESULT buddy_subclass(HWND b, UINT msg, WPARAM wp, LPARAM lp) {
    HWND updown = reinterpret_cast<HWND>(get_prop(b, u"host.updown"));
    auto previous = reinterpret_cast<WNDPROC>(get_prop(b, u"host.updown.proc"));
    if (msg == WM_KEYDOWN && (wp == VK_UP || wp == VK_DOWN) && is_window(updown)) {
        if (UpDownState* s = state<UpDownState>(updown)) updown_step(updown, *s, wp == VK_UP ? 1 : -1);
        // The key stops here, so the buddy's own procedure never sees Up or Down while the up-down
        // exists.
        return 0;
    }
    // Adds to the buddy's own answer instead of replacing it. Without DLGC_WANTARROWS a dialog
    // would use the arrow keys to move the focus.
    if (msg == WM_GETDLGCODE && is_window(updown))
        return (previous ? call_window_proc(previous, b, msg, wp, lp) : 0) | DLGC_WANTARROWS;
    // The properties go with the window. The old procedure was read into a local at the top, so
    // this last message still reaches it.
    if (msg == WM_NCDESTROY) {
        remove_prop(b, u"host.updown");
        remove_prop(b, u"host.updown.proc");
    }
    return previous ? call_window_proc(previous, b, msg, wp, lp) : def_window_proc(b, msg, wp, lp);
}

// Messages that come when the window has no state are answered with 0 and do not reach
// def_window_proc; the other control procedures here begin the same way.
LRESULT updown_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    UpDownState* s = state<UpDownState>(h);
    if (!s) return 0;
    switch (msg) {
        case WM_CREATE:
            if (style_of(h) & UDS_AUTOBUDDY) {
                // The automatic buddy is the window just before this one in Z order, so it has to
                // exist before the up-down is created.
                HWND prev = get_window(h, GW_HWNDPREV);
                if (prev) updown_attach(h, *s, prev);
                // The property check keeps a buddy from being hooked twice. A second pass would
                // save buddy_subclass as its own previous procedure, and the next message passed
                // on would recurse without end.
                if (prev && (style_of(h) & UDS_ARROWKEYS) && !get_prop(prev, u"host.updown")) {
                    set_prop(prev, u"host.updown", reinterpret_cast<LONG_PTR>(h));
                    set_prop(prev, u"host.updown.proc", set_window_long_ptr(prev, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(buddy_subclass)));
                }
            }
            return 0;
        case UDM_SETRANGE:
            // The low word is the upper limit and the high word the lower one. The casts to 16
            // signed bits keep negative limits: 0xFFF60064 means -10 to 100.
            s->high = static_cast<std::int16_t>(loword(static_cast<std::uintptr_t>(lp)));
            s->low = static_cast<std::int16_t>(hiword(static_cast<std::uintptr_t>(lp)));
            return 0;
        case UDM_SETRANGE32: s->low = static_cast<int>(wp); s->high = static_cast<int>(lp); return 0;
        // Packs the limits the same way round as UDM_SETRANGE takes them, so each is cut to 16
        // bits.
        case UDM_GETRANGE: return static_cast<LRESULT>(make_long(static_cast<WORD>(s->high), static_cast<WORD>(s->low)));
        case UDM_GETRANGE32:
            if (wp) *reinterpret_cast<int*>(wp) = s->low;
            if (lp) *reinterpret_cast<int*>(lp) = s->high;
            return 0;
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            // The previous position is the return value, so it is saved before the change. A
            // position set by message is clamped, never wrapped, and the parent is not notified.
            int old = s->pos;
            int v = msg == UDM_SETPOS ? static_cast<std::int16_t>(loword(static_cast<std::uintptr_t>(lp))) : static_cast<int>(lp);
            s->pos = std::clamp(v, std::min(s->low, s->high), std::max(s->low, s->high));
            updown_show_pos(h, *s);
            return old;
        }
        case UDM_GETPOS:
        case UDM_GETPOS32: {
            // With a buddy showing a number, the buddy's text is the position.
            if (s->buddy && is_window(s->buddy) && (style_of(h) & UDS_SETBUDDYINT)) {
                // Text that is a number within the range becomes the stored position, so what the
                // user typed is picked up when someone asks. Other text leaves the stored position
                // as it was and reports an error: a high word of 1 for UDM_GETPOS, or 1 written
                // through lp for UDM_GETPOS32.
                BOOL ok = 0;
                HWND parent = get_parent(s->buddy);
                int v = get_dlg_item_int(parent, get_dlg_ctrl_id(s->buddy), &ok, 1);
                if (ok && v >= std::min(s->low, s->high) && v <= std::max(s->low, s->high)) s->pos = v;
                else if (msg == UDM_GETPOS) return static_cast<LRESULT>(make_long(static_cast<WORD>(s->pos), 1));
                else if (lp) *reinterpret_cast<BOOL*>(lp) = 1;
            }
            // The cast to WORD keeps the high word 0, which callers read as success: position -1
            // comes back as 0xFFFF, not as a value with all high bits set.
            return msg == UDM_GETPOS ? static_cast<LRESULT>(static_cast<WORD>(s->pos)) : s->pos;
        }
        case UDM_SETBUDDY: {
            HWND old = s->buddy;
            updown_attach(h, *s, reinterpret_cast<HWND>(wp));
            return reinterpret_cast<LRESULT>(old);
        }
        case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(s->buddy);
        // Goes through updown_step once per unit, so each step sends UDN_DELTAPOS and the scroll
        // messages as a click would.
        case kScriptDrag: {
            int target = static_cast<int>(static_cast<std::intptr_t>(wp));
            // The guard ends walks that keep moving but never arrive, such as a wrapping range of
            // 0 to 100 with a target of 150.
            for (int guard = 0; guard < 100000 && s->pos != target; ++guard) {
                int before = s->pos;
                updown_step(h, *s, target > s->pos ? 1 : -1);
                // A step that was refused, or that met a limit, would fail the same way each time,
                // so the walk stops.
                if (s->pos == before) break;
            }
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_LBUTTONDOWN: {
            RECT r = client_of(h);
            // The control splits at half its height, the same line WM_PAINT uses: at height 21, y
            // 9 is the upper half and y 10 the lower.
            s->pressed = y_of(lp) < r.height() / 2 ? 1 : -1;
            invalidate_rect(h, nullptr, 0);
            if (s->buddy && is_window(s->buddy)) set_focus(s->buddy);
            updown_step(h, *s, s->pressed);
            // Capture makes sure WM_LBUTTONUP arrives even when the pointer has left the control;
            // without it the button could stay drawn as pressed.
            set_capture(h);
            return 0;
        }
        case WM_LBUTTONUP:
            if (get_capture() == h) release_capture();
            s->pressed = 0;
            invalidate_rect(h, nullptr, 0);
            return 0;
        case WM_PAINT:
            paint_with(h, [&](HDC hdc, RECT r) {
                int mid = r.height() / 2;
                RECT up{0, 0, r.width(), mid}, down{0, mid, r.width(), r.height()};
                COLORREF ac = get_sys_color(is_window_enabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
                for (int half = 0; half < 2; ++half) {
                    RECT b = half ? down : up;
                    fill_rect(hdc, b, get_sys_color(COLOR_BTNFACE));
                    RECT e = b;
                    bool pressed = (half == 0 && s->pressed == 1) || (half == 1 && s->pressed == -1);
                    draw_edge(hdc, &e, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
                    int cx = b.left + b.width() / 2, cy = b.top + b.height() / 2;
                    // Three rows, 1, 3 and 5 pixels wide, make the arrow. The upper half starts
                    // with the narrow row at the top, the lower half with the narrow row at the
                    // bottom.
                    for (int i = 0; i < 3; ++i) {
                        int y = half == 0 ? cy - 1 + i : cy + 1 - i;
                        fill_rect(hdc, {cx - i, y, cx + i + 1, y + 1}, ac);
                    }
                }
            });
            return 0;
        default: return def_window_proc(h, msg, wp, lp);
    }
}

// ---------------------------------------------------------------- trackbars

struct TrackState : ControlState {
    int low = 0;
    int high = 100;
    int pos = 0;
    int page = 20;
    // Once TBM_SETPAGESIZE has set this, range changes leave page alone; until then each range
    // change makes it a fifth of the range, at least 1.
    bool page_set = false;
    int line = 1;
    int tic_freq = 1;
    std::vector<int> tics;  // custom ticks
    bool dragging = false;
    bool focused = false;
    // Set by a key press that was reported to the parent and cleared on release, so a held key
    // that repeats ends with a single TB_ENDTRACK.
    bool key_moved = false;
};

bool vertical(HWND h) { return style_of(h) & TBS_VERT; }
constexpr int kThumb = 11;
constexpr int kMargin = 8;

// The channel's pixel span along the control's axis.
std::pair<int, int> channel(HWND h) {
    RECT r = client_of(h);
    int length = vertical(h) ? r.height() : r.width();
    return {kMargin + kThumb / 2, std::max(kMargin + kThumb / 2 + 1, length - kMargin - kThumb / 2)};
}

// Scales linearly, in 64 bits so that wide ranges don't overflow. On a channel from 13 to 187 with
// range 0 to 100, position 50 gives 13 + 50 * 174 / 100 = 100. An empty range maps to the
// channel's start.
int pos_to_pixel(HWND h, const TrackState& s, int pos) {
    auto [a, b] = channel(h);
    if (s.high <= s.low) return a;
    return a + static_cast<int>(static_cast<long long>(pos - s.low) * (b - a) / (s.high - s.low));
}

// The inverse of pos_to_pixel, rounded to the nearest position by doubling and adding one span
// before the division. With the same channel, pixel 101 is 88 in: (17600 + 174) / 348 gives 51,
// where plain truncation would give 50. Pixels off the channel count as its nearest end.
int pixel_to_pos(HWND h, const TrackState& s, int pixel) {
    auto [a, b] = channel(h);
    if (s.high <= s.low) return s.low;
    long long span = b - a;
    long long v = s.low + ((static_cast<long long>(std::clamp(pixel, a, b) - a) * (s.high - s.low) * 2 + span) / (2 * span));
    return static_cast<int>(std::clamp<long long>(v, s.low, s.high));
}

void track_notify(HWND h, WORD code, int pos) {
    send_message(get_parent(h), vertical(h) ? WM_VSCROLL : WM_HSCROLL, make_wparam(code, static_cast<WORD>(pos)),
                 reinterpret_cast<LPARAM>(h));
}

// Moves the thumb without telling the parent; callers that act for the user call track_notify
// afterwards, so a parent that asks for the position in its handler gets the new one.
void track_set(HWND h, TrackState& s, int pos) {
    // While high is below low, the limits collapse to low and std::clamp stays valid. This happens
    // when a new minimum is set before its maximum: on 0 to 100, a minimum of 200 puts the
    // position at 200.
    pos = std::clamp(pos, s.low, std::max(s.low, s.high));
    if (pos != s.pos) {
        s.pos = pos;
        invalidate_rect(h, nullptr, 0);
    }
}

// With range 0 to 100 and frequency 10, (100 - 0 - 1) / 10 gives 9 inner ticks, 11 in all. The -1
// keeps a step that lands exactly on high from being counted again as an inner tick.
int track_tic_count(const TrackState& s, bool auto_ticks) {
    // Both ends always carry a tick; auto ticks add one per frequency step between.
    int inner = auto_ticks && s.tic_freq > 0 && s.high > s.low ? (s.high - s.low - 1) / s.tic_freq : 0;
    return 2 + (auto_ticks ? inner : static_cast<int>(s.tics.size()));
}

LRESULT trackbar_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    TrackState* s = state<TrackState>(h);
    if (!s) return 0;
    auto along = [&](LPARAM p) { return vertical(h) ? y_of(p) : x_of(p); };
    // For messages whose wp is a redraw flag; in others wp has a different meaning, and they
    // invalidate directly.
    auto redraw = [&]() {
        if (wp) invalidate_rect(h, nullptr, 0);
    };
    switch (msg) {
        case TBM_GETPOS: return s->pos;
        case TBM_GETRANGEMIN: return s->low;
        case TBM_GETRANGEMAX: return s->high;
        case TBM_SETPOS: track_set(h, *s, static_cast<int>(lp)); return 0;
        case TBM_SETRANGE:
            // The low word is the minimum here, the reverse of the order in UDM_SETRANGE. Signed
            // 16-bit casts keep negative limits.
            s->low = static_cast<std::int16_t>(loword(static_cast<std::uintptr_t>(lp)));
            s->high = static_cast<std::int16_t>(hiword(static_cast<std::uintptr_t>(lp)));
            if (!s->page_set) s->page = std::max(1, (s->high - s->low) / 5);
            // Setting the position to itself pulls it back inside the new range.
            track_set(h, *s, s->pos);
            redraw();
            return 0;
        case TBM_SETRANGEMIN:
            s->low = static_cast<int>(lp);
            if (!s->page_set) s->page = std::max(1, (s->high - s->low) / 5);
            track_set(h, *s, s->pos);
            redraw();
            return 0;
        case TBM_SETRANGEMAX:
            s->high = static_cast<int>(lp);
            if (!s->page_set) s->page = std::max(1, (s->high - s->low) / 5);
            track_set(h, *s, s->pos);
            redraw();
            return 0;
        case TBM_SETPAGESIZE: {
            int old = s->page;
            s->page = static_cast<int>(lp);
            s->page_set = true;
            return old;
        }
        case TBM_GETPAGESIZE: return s->page;
        case TBM_SETLINESIZE: {
            int old = s->line;
            s->line = static_cast<int>(lp);
            return old;
        }
        case TBM_GETLINESIZE: return s->line;
        // A frequency of at least 1 is required by the tick loop in WM_PAINT, which would never
        // move forward on 0.
        case TBM_SETTICFREQ: s->tic_freq = std::max(1, static_cast<int>(wp)); invalidate_rect(h, nullptr, 0); return 0;
        case TBM_SETTIC:
            // The ends are refused because they carry ticks already, and ticks outside the range
            // have no place on the channel.
            if (lp <= s->low || lp >= s->high) return 0;
            s->tics.push_back(static_cast<int>(lp));
            invalidate_rect(h, nullptr, 0);
            return 1;
        case TBM_CLEARTICS: s->tics.clear(); redraw(); return 0;
        case TBM_GETNUMTICS:
            if (style_of(h) & TBS_NOTICKS) return 0;
            return track_tic_count(*s, style_of(h) & TBS_AUTOTICKS);
        case kScriptDrag: {
            // As a user's drag of the thumb: tracking positions, the final one, the end.
            int target = std::clamp(static_cast<int>(static_cast<std::intptr_t>(wp)), s->low, std::max(s->low, s->high));
            set_focus(h);
            // The position changes before the first message, and the three messages are sent even
            // when the target equals the old position.
            track_set(h, *s, target);
            track_notify(h, TB_THUMBTRACK, s->pos);
            track_notify(h, TB_THUMBPOSITION, s->pos);
            track_notify(h, TB_ENDTRACK, s->pos);
            return 0;
        }
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_ERASEBKGND: return 1;
        case WM_SETFOCUS: s->focused = true; invalidate_rect(h, nullptr, 0); return 0;
        case WM_KILLFOCUS: s->focused = false; invalidate_rect(h, nullptr, 0); return 0;
        case WM_LBUTTONDOWN: {
            set_focus(h);
            int p = along(lp);
            int thumb = pos_to_pixel(h, *s, s->pos);
            // The grab zone reaches 6 pixels either side of the thumb's centre, a little wider
            // than the thumb as drawn. A press elsewhere moves one page toward the pointer and is
            // reported as a complete action, with its own TB_ENDTRACK.
            if (std::abs(p - thumb) <= kThumb / 2 + 1) {
                s->dragging = true;
                set_capture(h);
            } else {
                bool up = p < thumb;
                track_set(h, *s, s->pos + (up ? -s->page : s->page));
                track_notify(h, up ? TB_PAGEUP : TB_PAGEDOWN, s->pos);
                track_notify(h, TB_ENDTRACK, s->pos);
            }
            return 0;
        }
        case WM_MOUSEMOVE:
            if (s->dragging) {
                int next = pixel_to_pos(h, *s, along(lp));
                // Several pixels can map to one position, so the parent is told only when the
                // position really changes.
                if (next != s->pos) {
                    track_set(h, *s, next);
                    track_notify(h, TB_THUMBTRACK, s->pos);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            if (s->dragging) {
                // Cleared before the messages go out, so mouse moves that arrive while the parent
                // handles them no longer move the thumb.
                s->dragging = false;
                release_capture();
                track_notify(h, TB_THUMBPOSITION, s->pos);
                track_notify(h, TB_ENDTRACK, s->pos);
            }
            return 0;
        case WM_KEYDOWN: {
            WORD code;
            int next = s->pos;
            // Left and Up both lower the position and Right and Down both raise it, whichever way
            // the trackbar lies. Going past an end is harmless, since track_set clamps.
            switch (wp) {
                case VK_LEFT: case VK_UP: code = TB_LINEUP; next -= s->line; break;
                case VK_RIGHT: case VK_DOWN: code = TB_LINEDOWN; next += s->line; break;
                case VK_PRIOR: code = TB_PAGEUP; next -= s->page; break;
                case VK_NEXT: code = TB_PAGEDOWN; next += s->page; break;
                case VK_HOME: code = TB_TOP; next = s->low; break;
                case VK_END: code = TB_BOTTOM; next = s->high; break;
                // Keys that don't move the thumb leave before code is read, as it has no value for
                // them.
                default: return 0;
            }
            track_set(h, *s, next);
            s->key_moved = true;
            track_notify(h, code, s->pos);  // last: the parent may destroy the control
            return 0;
        }
        case WM_KEYUP:
            if (s->key_moved) {
                s->key_moved = false;
                track_notify(h, TB_ENDTRACK, s->pos);
            }
            return 0;
        case WM_PAINT:
            paint_with(h, [&](HDC hdc, RECT r) {
                fill_rect(hdc, r, get_sys_color(COLOR_BTNFACE));
                auto [a, b] = channel(h);
                bool vert = vertical(h);
                // The channel is 4 pixels thick, set across the middle of the control; the thumb's
                // rectangle below is placed relative to this edge.
                int cross = vert ? r.width() / 2 - 3 : r.height() / 2 - 3;
                RECT ch = vert ? RECT{cross, a, cross + 4, b} : RECT{a, cross, b, cross + 4};
                RECT ce = ch;
                draw_edge(hdc, &ce, EDGE_SUNKEN, BF_RECT);
                if (!(style_of(h) & TBS_NOTICKS)) {
                    COLORREF tc = get_sys_color(COLOR_BTNTEXT);
                    // Uses the same mapping as the thumb, so the thumb's centre lies on the tick
                    // when the position equals the tick's value.
                    auto tick = [&](int v) {
                        int p = pos_to_pixel(h, *s, v);
                        if (vert) fill_rect(hdc, {r.width() - 5, p, r.width() - 1, p + 1}, tc);
                        else fill_rect(hdc, {p, r.height() - 5, p + 1, r.height() - 1}, tc);
                    };
                    tick(s->low);
                    tick(s->high);
                    if (style_of(h) & TBS_AUTOTICKS)
                        for (int v = s->low + s->tic_freq; v < s->high; v += s->tic_freq) tick(v);
                    for (int v : s->tics) tick(v);
                }
                int t = pos_to_pixel(h, *s, s->pos);
                RECT thumb = vert ? RECT{cross - 6, t - kThumb / 2 + 2, cross + 10, t + kThumb / 2 - 1}
                                  : RECT{t - kThumb / 2 + 2, cross - 6, t + kThumb / 2 - 1, cross + 10};
                // Nine pixels along the axis with t in the middle (t of 100 covers 96 to 104), and
                // 16 across, reaching 6 pixels beyond the channel on each side.
                thumb = vert ? RECT{cross - 6, t - 4, cross + 10, t + 5} : RECT{t - 4, cross - 6, t + 5, cross + 10};
                fill_rect(hdc, thumb, get_sys_color(is_window_enabled(h) ? COLOR_BTNFACE : COLOR_3DLIGHT));
                RECT te = thumb;
                draw_edge(hdc, &te, EDGE_RAISED, BF_RECT);
                if (s->focused) draw_focus_rect(hdc, {r.left, r.top, r.right, r.bottom});
            });
            return 0;
        case WM_ENABLE: invalidate_rect(h, nullptr, 0); return 0;
        default: return def_window_proc(h, msg, wp, lp);
    }
}

// ---------------------------------------------------------------- list views

struct Column {
    std::u16string text;
    int width = 80;
    int fmt = LVCFMT_LEFT;
};
struct Row {
    // One text per column, by index. The list may be shorter than the columns; readers check its
    // size and treat a missing text as empty.
    std::vector<std::u16string> texts;
    UINT state = 0;
    LPARAM param = 0;
    int image = 0;
};
struct ListViewState : ControlState {
    std::vector<Column> columns;
    std::vector<Row> rows;
    DWORD ex = 0;
    // Index of the first row drawn; lv_select_only moves it to keep the selected row in view.
    int top = 0;
    bool focused = false;
};
constexpr int kRowHeight = 18;
constexpr int kHeaderHeight = 20;

int header_height(HWND h) { return (style_of(h) & LVS_NOCOLUMNHEADER) ? 0 : kHeaderHeight; }

// Changes only the bits in mask. A negative index means every row, and an index past the end
// changes nothing. Each row whose state really changes sends its own LVN_ITEMCHANGED with the old
// and new bits.
void lv_set_state(HWND h, ListViewState& s, int index, UINT state_value, UINT mask) {
    auto apply = [&](int i) {
        Row& row = s.rows[static_cast<std::size_t>(i)];
        UINT next = (row.state & ~mask) | (state_value & mask);
        if (next == row.state) return;
        NMLISTVIEW nm;
        nm.iItem = i;
        nm.uOldState = row.state;
        nm.uNewState = next;
        nm.uChanged = LVIF_STATE;
        nm.lParam = row.param;
        // Stored before the notification, so a parent that queries the row sees the new state. The
        // row reference is not used after notify, since the handler may add or delete rows.
        row.state = next;
        notify(h, LVN_ITEMCHANGED, nm);
    };
    if (index < 0) {
        for (int i = 0; i < static_cast<int>(s.rows.size()); ++i) apply(i);
    } else if (index < static_cast<int>(s.rows.size())) {
        apply(index);
    }
    invalidate_rect(h, nullptr, 0);
}

// The other rows lose selection and focus first, so the parent hears the deselections before the
// new selection. Indexes out of range are ignored, which lets callers pass a computed row
// unchecked.
void lv_select_only(HWND h, ListViewState& s, int index) {
    if (index < 0 || index >= static_cast<int>(s.rows.size())) return;
    for (int i = 0; i < static_cast<int>(s.rows.size()); ++i)
        if (i != index && (s.rows[static_cast<std::size_t>(i)].state & (LVIS_SELECTED | LVIS_FOCUSED)))
            lv_set_state(h, s, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    lv_set_state(h, s, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Counts whole rows below the header, less 2 pixels of edge at top and bottom, and at least 1.
    // A client height of 200 with a header gives 176 / 18 = 9; selecting row 12 from top 0 then
    // sets top to 4, which shows rows 4 to 12.
    int visible = std::max(1, (client_of(h).height() - header_height(h) - 4) / kRowHeight);
    if (index < s.top) s.top = index;
    if (index >= s.top + visible) s.top = index - visible + 1;
}

LRESULT listview_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    ListViewState* s = state<ListViewState>(h);
    if (!s) return 0;
    int n = static_cast<int>(s->rows.size());
    switch (msg) {
        case LVM_INSERTCOLUMNW: {
            auto* c = reinterpret_cast<const LVCOLUMN*>(lp);
            if (!c) return -1;
            Column col;
            if (c->mask & LVCF_TEXT) col.text = c->pszText ? c->pszText : u"";
            if (c->mask & LVCF_WIDTH) col.width = c->cx;
            if (c->mask & LVCF_FMT) col.fmt = c->fmt;
            // An index past the last column appends, so the returned index can differ from the one
            // asked for.
            std::size_t at = std::min<std::size_t>(wp, s->columns.size());
            s->columns.insert(s->columns.begin() + static_cast<std::ptrdiff_t>(at), col);
            // Keeps texts under their own columns: inserting at 1 turns a, b into a, empty, b. A
            // row with no text at that index has nothing to shift and stays short.
            for (Row& r : s->rows)
                if (r.texts.size() > at) r.texts.insert(r.texts.begin() + static_cast<std::ptrdiff_t>(at), u"");
            invalidate_rect(h, nullptr, 0);
            return static_cast<LRESULT>(at);
        }
        case LVM_SETCOLUMNWIDTH:
            if (wp >= s->columns.size()) return 0;
            s->columns[wp].width = static_cast<int>(lp);
            invalidate_rect(h, nullptr, 0);
            return 1;
        case LVM_GETCOLUMNWIDTH: return wp < s->columns.size() ? s->columns[wp].width : 0;
        case LVM_INSERTITEMW: {
            auto* item = reinterpret_cast<const LVITEM*>(lp);
            // A new row has to begin with its first column; the other texts are filled in later
            // with LVM_SETITEMTEXTW.
            if (!item || item->iSubItem != 0) return -1;
            Row row;
            row.texts.assign(std::max<std::size_t>(1, s->columns.size()), u"");
            if ((item->mask & LVIF_TEXT) && item->pszText) row.texts[0] = item->pszText;
            if (item->mask & LVIF_PARAM) row.param = item->lParam;
            if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask;
            if (item->mask & LVIF_IMAGE) row.image = item->iImage;
            // Negative indexes insert at the front and large ones append. Callers should use the
            // returned index for later calls on this row.
            int at = std::clamp(item->iItem, 0, n);
            s->rows.insert(s->rows.begin() + at, row);
            invalidate_rect(h, nullptr, 0);
            return at;
        }
        case LVM_SETITEMW:
        case LVM_SETITEMTEXTW: {
            auto* item = reinterpret_cast<const LVITEM*>(lp);
            // The two messages carry the row differently: LVM_SETITEMTEXTW in wp, LVM_SETITEMW
            // inside the item. A null item gives -1 and fails the check below.
            int index = msg == LVM_SETITEMTEXTW ? static_cast<int>(wp) : (item ? item->iItem : -1);
            if (!item || index < 0 || index >= n || item->iSubItem < 0) return 0;
            Row& row = s->rows[static_cast<std::size_t>(index)];
            std::size_t sub = static_cast<std::size_t>(item->iSubItem);
            if (msg == LVM_SETITEMTEXTW || (item->mask & LVIF_TEXT)) {
                // Grows the row when needed, so a text can be set for a column that doesn't exist
                // yet.
                if (row.texts.size() <= sub) row.texts.resize(sub + 1);
                row.texts[sub] = item->pszText ? item->pszText : u"";
            }
            if (msg == LVM_SETITEMW && (item->mask & LVIF_PARAM)) row.param = item->lParam;
            // Done last because it notifies the parent, whose handler may change the rows; the
            // reference row is not used after it.
            if (msg == LVM_SETITEMW && (item->mask & LVIF_STATE)) lv_set_state(h, *s, index, item->state, item->stateMask);
            invalidate_rect(h, nullptr, 0);
            return 1;
        }
        case LVM_GETITEMW:
        case LVM_GETITEMTEXTW: {
            auto* item = reinterpret_cast<LVITEM*>(lp);
            int index = msg == LVM_GETITEMTEXTW ? static_cast<int>(wp) : (item ? item->iItem : -1);
            if (!item || index < 0 || index >= n || item->iSubItem < 0) return 0;
            const Row& row = s->rows[static_cast<std::size_t>(index)];
            std::size_t sub = static_cast<std::size_t>(item->iSubItem);
            std::u16string text = sub < row.texts.size() ? row.texts[sub] : u"";
            if ((msg == LVM_GETITEMTEXTW || (item->mask & LVIF_TEXT)) && item->pszText && item->cchTextMax > 0) {
                // One place in cchTextMax is kept for the terminator: Hello into a buffer of 4
                // gives Hel, and LVM_GETITEMTEXTW returns 3.
                std::size_t len = std::min<std::size_t>(text.size(), static_cast<std::size_t>(item->cchTextMax) - 1);
                std::copy_n(text.begin(), len, item->pszText);
                item->pszText[len] = u'\0';
                if (msg == LVM_GETITEMTEXTW) return static_cast<LRESULT>(len);
            }
            if (item->mask & LVIF_PARAM) item->lParam = row.param;
            if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
            if (item->mask & LVIF_IMAGE) item->iImage = row.image;
            return 1;
        }
        case LVM_SETITEMSTATE: {
            auto* item = reinterpret_cast<const LVITEM*>(lp);
            if (!item) return 0;
            // An index of -1 passes the check and reaches lv_set_state, which then applies the
            // change to every row.
            int index = static_cast<int>(static_cast<std::intptr_t>(wp));
            if (index >= n) return 0;
            lv_set_state(h, *s, index, item->state, item->stateMask);
            return 1;
        }
        case LVM_GETITEMSTATE:
            return static_cast<int>(wp) < n ? static_cast<LRESULT>(s->rows[wp].state & static_cast<UINT>(lp)) : 0;
        case LVM_GETITEMCOUNT: return n;
        case LVM_DELETEITEM:
            if (static_cast<int>(wp) >= n) return 0;
            s->rows.erase(s->rows.begin() + static_cast<std::ptrdiff_t>(wp));
            invalidate_rect(h, nullptr, 0);
            return 1;
        case LVM_DELETEALLITEMS: s->rows.clear(); s->top = 0; invalidate_rect(h, nullptr, 0); return 1;
        case LVM_GETNEXTITEM: {
            // The search starts after wp, so -1 begins at the first row, and passing each result
            // back in walks the rows in order. LVNI_SELECTED is the only flag looked at.
            int start = static_cast<int>(static_cast<std::intptr_t>(wp));
            for (int i = start + 1; i < n; ++i)
                if (!(lp & LVNI_SELECTED) || (s->rows[static_cast<std::size_t>(i)].state & LVIS_SELECTED)) return i;
            return -1;
        }
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            DWORD old = s->ex;
            // A mask of 0 means replace all the bits; otherwise bits outside the mask keep their
            // value.
            DWORD mask = wp ? static_cast<DWORD>(wp) : 0xFFFFFFFFu;
            s->ex = (s->ex & ~mask) | (static_cast<DWORD>(lp) & mask);
            invalidate_rect(h, nullptr, 0);
            return old;
        }
        case kScriptPick: lv_select_only(h, *s, static_cast<int>(wp)); return 0;
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_ERASEBKGND: return 1;
        case WM_SETFOCUS: s->focused = true; invalidate_rect(h, nullptr, 0); notify_plain(h, NM_SETFOCUS); return 0;
        case WM_KILLFOCUS: s->focused = false; invalidate_rect(h, nullptr, 0); notify_plain(h, NM_KILLFOCUS); return 0;
        case WM_LBUTTONDOWN: {
            set_focus(h);
            // Takes off the 2-pixel edge and the header: with a header, y 60 leaves 38, and 38 /
            // 18 is the third visible row. A press on the header gives a negative value and
            // selects nothing, yet NM_CLICK is still sent.
            int y = y_of(lp) - 2 - header_height(h);
            if (y >= 0) lv_select_only(h, *s, y / kRowHeight + s->top);
            notify_plain(h, NM_CLICK);
            return 0;
        }
        case WM_LBUTTONDBLCLK: notify_plain(h, NM_DBLCLK); return 0;
        case WM_KEYDOWN: {
            if (n == 0) return 0;
            // With no focused row, current stays -1, so both Up and Down go to row 0.
            int current = -1;
            for (int i = 0; i < n; ++i)
                if (s->rows[static_cast<std::size_t>(i)].state & LVIS_FOCUSED) current = i;
            if (wp == VK_UP) lv_select_only(h, *s, std::max(0, current - 1));
            if (wp == VK_DOWN) lv_select_only(h, *s, std::min(n - 1, current + 1));
            if (wp == VK_HOME) lv_select_only(h, *s, 0);
            if (wp == VK_END) lv_select_only(h, *s, n - 1);
            return 0;
        }
        case WM_PAINT:
            paint_with(h, [&](HDC hdc, RECT r) {
                bool enabled = is_window_enabled(h);
                fill_rect(hdc, r, get_sys_color(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
                RECT inner = r;
                draw_edge(hdc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
                int y = inner.top;
                if (header_height(h)) {
                    int x = inner.left;
                    for (const Column& c : s->columns) {
                        RECT cell{x, y, x + c.width, y + kHeaderHeight};
                        fill_rect(hdc, cell, get_sys_color(COLOR_BTNFACE));
                        RECT e = cell;
                        draw_edge(hdc, &e, EDGE_RAISED, BF_RECT);
                        set_text_color(hdc, get_sys_color(COLOR_BTNTEXT));
                        RECT tr{cell.left + 4, cell.top, cell.right - 4, cell.bottom};
                        draw_text(hdc, c.text, &tr, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
                        x += c.width;
                    }
                    y += kHeaderHeight;
                }
                for (int i = s->top; i < n && y < inner.bottom; ++i, y += kRowHeight) {
                    const Row& row = s->rows[static_cast<std::size_t>(i)];
                    bool selected = row.state & LVIS_SELECTED;
                    // Without the focus, a selection is drawn only with LVS_SHOWSELALWAYS, and
                    // then in the plain button colour with normal text.
                    bool show = selected && (s->focused || (style_of(h) & LVS_SHOWSELALWAYS));
                    int x = inner.left;
                    int width_all = 0;
                    for (const Column& c : s->columns) width_all += c.width;
                    if (show) {
                        int right = (s->ex & LVS_EX_FULLROWSELECT) ? x + width_all
                                                                   : x + (s->columns.empty() ? 80 : s->columns[0].width);
                        fill_rect(hdc, {x, y, right, y + kRowHeight},
                                  get_sys_color(s->focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
                    }
                    // A list with no columns still draws each row's first text, in one cell as
                    // wide as the control.
                    for (std::size_t c = 0; c < std::max<std::size_t>(1, s->columns.size()); ++c) {
                        int cw = c < s->columns.size() ? s->columns[c].width : inner.width();
                        RECT cell{x + 4, y, x + cw - 4, y + kRowHeight};
                        bool highlighted = show && s->focused && ((s->ex & LVS_EX_FULLROWSELECT) || c == 0);
                        set_text_color(hdc, get_sys_color(!enabled ? COLOR_GRAYTEXT : highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
                        UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
                        int fmt = c < s->columns.size() ? s->columns[c].fmt : LVCFMT_LEFT;
                        if (fmt == LVCFMT_RIGHT) format |= DT_RIGHT;
                        if (fmt == LVCFMT_CENTER) format |= DT_CENTER;
                        if (c < row.texts.size()) draw_text(hdc, row.texts[c], &cell, format);
                        if (s->ex & LVS_EX_GRIDLINES) fill_rect(hdc, {x + cw - 1, y, x + cw, y + kRowHeight}, get_sys_color(COLOR_3DLIGHT));
                        x += cw;
                    }
                    if (s->ex & LVS_EX_GRIDLINES)
                        fill_rect(hdc, {inner.left, y + kRowHeight - 1, inner.left + width_all, y + kRowHeight}, get_sys_color(COLOR_3DLIGHT));
                }
            });
            return 0;
        default: return def_window_proc(h, msg, wp, lp);
    }
}

// ---------------------------------------------------------------- tab control

struct TabItem {
    std::u16string text;
    int image = -1;
    LPARAM param = 0;
};
struct TabState : ControlState {
    std::vector<TabItem> items;
    // -1 only while there are no tabs: the first tab inserted becomes the selected one without a
    // notification.
    int selected = -1;
    HIMAGELIST images = nullptr;
    bool focused = false;
};
constexpr int kTabHeight = 24;

// Lays the tabs side by side from x 2: text width plus 16, and 20 more for an image. Texts 40 and
// 30 wide without images give 2 to 58 and 58 to 104. Hit testing and painting both use these
// rectangles, so clicks match what is drawn.
std::vector<RECT> tab_rects(HWND h, const TabState& s) {
    std::vector<RECT> out;
    HDC hdc = get_dc(h);
    int x = 2;
    for (const TabItem& t : s.items) {
        int w = text_width(t.text) + 16 + (t.image >= 0 && s.images ? 20 : 0);
        out.push_back({x, 2, x + w, kTabHeight});
        x += w;
    }
    if (hdc) release_dc(h, hdc);
    return out;
}

// by_user decides whether the parent is asked: a nonzero answer to TCN_SELCHANGING keeps the old
// tab, and TCN_SELCHANGE goes out after the change. Indexes out of range and the current tab are
// ignored without a notification.
void tab_select(HWND h, TabState& s, int index, bool by_user) {
    if (index < 0 || index >= static_cast<int>(s.items.size()) || index == s.selected) return;
    if (by_user && notify_plain(h, TCN_SELCHANGING)) return;
    s.selected = index;
    invalidate_rect(h, nullptr, 1);
    if (by_user) notify_plain(h, TCN_SELCHANGE);
}

LRESULT tab_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    TabState* s = state<TabState>(h);
    if (!s) return 0;
    switch (msg) {
        case TCM_INSERTITEMW: {
            auto* item = reinterpret_cast<const TCITEM*>(lp);
            if (!item) return -1;
            TabItem t;
            if ((item->mask & TCIF_TEXT) && item->pszText) t.text = item->pszText;
            if (item->mask & TCIF_IMAGE) t.image = item->iImage;
            if (item->mask & TCIF_PARAM) t.param = item->lParam;
            int at = std::clamp(static_cast<int>(wp), 0, static_cast<int>(s->items.size()));
            s->items.insert(s->items.begin() + at, t);
            // The same tab stays selected when one is inserted at or before it: with tab 1
            // selected, an insert at 0 makes it tab 2.
            if (s->selected < 0) s->selected = 0;
            else if (s->selected >= at && s->items.size() > 1) ++s->selected;
            invalidate_rect(h, nullptr, 1);
            return at;
        }
        case TCM_GETITEMCOUNT: return static_cast<LRESULT>(s->items.size());
        case TCM_DELETEALLITEMS: s->items.clear(); s->selected = -1; invalidate_rect(h, nullptr, 1); return 1;
        case TCM_GETCURSEL: return s->selected;
        case TCM_SETCURSEL: {
            int old = s->selected;
            // An index of -1 is a huge value as WPARAM, so it fails here too and the selection
            // stays.
            if (wp >= s->items.size()) return -1;
            tab_select(h, *s, static_cast<int>(wp), false);
            return old;
        }
        case TCM_SETIMAGELIST: {
            HIMAGELIST old = s->images;
            // The control only keeps the handle. The old list is returned and not destroyed, so it
            // remains the caller's to release.
            s->images = reinterpret_cast<HIMAGELIST>(lp);
            return reinterpret_cast<LRESULT>(old);
        }
        case TCM_GETITEMRECT: {
            auto rects = tab_rects(h, *s);
            if (wp >= rects.size() || !lp) return 0;
            *reinterpret_cast<RECT*>(lp) = rects[wp];
            return 1;
        }
        case TCM_ADJUSTRECT: {
            auto* r = reinterpret_cast<RECT*>(lp);
            if (!r) return 0;
            // A nonzero wp turns a page area into the control's rectangle, and 0 does the reverse:
            // {0, 0, 200, 150} becomes {4, 28, 196, 146}, and the other direction restores it.
            if (wp) *r = {r->left - 4, r->top - kTabHeight - 4, r->right + 4, r->bottom + 4};
            else *r = {r->left + 4, r->top + kTabHeight + 4, r->right - 4, r->bottom - 4};
            return 0;
        }
        // Passes by_user as true, so the parent may refuse the change, just as with a click.
        case kScriptPick: set_focus(h); tab_select(h, *s, static_cast<int>(wp), true); return 0;
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_ERASEBKGND: return 1;
        case WM_SETFOCUS: s->focused = true; invalidate_rect(h, nullptr, 0); return 0;
        case WM_KILLFOCUS: s->focused = false; invalidate_rect(h, nullptr, 0); return 0;
        case WM_NCHITTEST: return y_of(lp) < kTabHeight ? HTCLIENT : HTTRANSPARENT;
        case WM_LBUTTONDOWN: {
            auto rects = tab_rects(h, *s);
            for (std::size_t i = 0; i < rects.size(); ++i)
                if (rects[i].contains({x_of(lp), y_of(lp)})) {
                    set_focus(h);
                    tab_select(h, *s, static_cast<int>(i), true);
                }
            return 0;
        }
        case WM_KEYDOWN:
            // Moving off either end gives an index tab_select ignores, so the arrows don't wrap
            // around.
            if (wp == VK_LEFT) tab_select(h, *s, s->selected - 1, true);
            if (wp == VK_RIGHT) tab_select(h, *s, s->selected + 1, true);
            return 0;
        case WM_PAINT: {
            auto rects = tab_rects(h, *s);
            paint_with(h, [&](HDC hdc, RECT r) {
                fill_rect(hdc, r, get_sys_color(COLOR_BTNFACE));
                RECT body{r.left, kTabHeight, r.right, r.bottom};
                RECT e = body;
                draw_edge(hdc, &e, EDGE_RAISED, BF_RECT);
                for (std::size_t i = 0; i < rects.size(); ++i) {
                    RECT t = rects[i];
                    bool sel = static_cast<int>(i) == s->selected;
                    // The selected tab grows over its neighbours and one pixel down over the
                    // body's top edge, so it looks joined to the page.
                    if (sel) t = {t.left - 2, t.top - 2, t.right + 2, t.bottom + 1};
                    fill_rect(hdc, t, get_sys_color(COLOR_BTNFACE));
                    RECT te = t;
                    draw_edge(hdc, &te, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
                    int x = t.left + 8;
                    if (s->items[i].image >= 0 && s->images) {
                        image_list_draw(s->images, s->items[i].image, hdc, x, t.top + 3, ILD_TRANSPARENT);
                        x += 20;
                    }
                    set_text_color(hdc, text_color_for(h));
                    RECT tr{x, t.top, t.right - 4, t.bottom};
                    draw_text(hdc, s->items[i].text, &tr, DT_SINGLELINE | DT_VCENTER);
                    if (sel && s->focused) draw_focus_rect(hdc, {t.left + 3, t.top + 3, t.right - 3, t.bottom - 2});
                }
            });
            return 0;
        }
        default: return def_window_proc(h, msg, wp, lp);
    }
}

// ---------------------------------------------------------------- tooltips

struct Tool {
    HWND owner = nullptr;
    UINT_PTR id = 0;
    UINT flags = 0;
    RECT rect;
    std::u16string text;
};
struct TooltipState : ControlState {
    std::vector<Tool> tools;
    bool active = true;
    int max_width = 300;
    // shown and pending are indexes into tools, or -1 for none.
    int shown = -1;    // the tool whose tip shows
    int pending = -1;  // the tool the pointer rests on
    UINT delay = kTooltipInitialDelay;
};
constexpr UINT_PTR kShowTimer = 1;

// With TTF_IDISHWND the id is itself the handle of the control to watch; otherwise the owner
// window is watched.
HWND tool_window(const Tool& t) { return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.owner; }

// Which tooltips watch a control (a control may carry several).
std::map<HWND, std::vector<HWND>>& watchers() {
    static std::map<HWND, std::vector<HWND>> map;
    return map;
}

// Also cancels a tip that is still waiting for its timer, so a click during the delay keeps it
// from appearing.
void tip_hide(HWND tip, TooltipState& s) {
    kill_timer(tip, kShowTimer);
    s.pending = -1;
    if (s.shown >= 0) {
        s.shown = -1;
        show_window(tip, SW_HIDE);
    }
}

void tip_show(HWND tip, TooltipState& s, int index) {
    // Also where an inactive tooltip stops: the pointer may still start the timer, but nothing is
    // shown.
    if (index < 0 || index >= static_cast<int>(s.tools.size()) || !s.active) return;
    s.shown = index;
    const Tool& t = s.tools[static_cast<std::size_t>(index)];
    HWND anchor = tool_window(t);
    RECT ar{};
    get_window_rect(anchor, &ar);
    HDC hdc = get_dc(tip);
    RECT calc{0, 0, s.max_width, 0};
    // Only measures: calc grows to the wrapped text. The 10 and 6 added below match the margins of
    // 5 and 3 on each side in WM_PAINT, so a text of 100 by 16 gets a window of 110 by 22.
    draw_text(hdc, t.text, &calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    release_dc(tip, hdc);
    POINT cursor{ar.left + 8, ar.bottom};
    get_cursor_pos(&cursor);
    // Follows the pointer sideways but hangs below the control, so it doesn't cover it. Showing
    // without activation leaves the focus in place; a control losing it would send WM_KILLFOCUS,
    // which hides the tip.
    set_window_pos(tip, HWND_TOPMOST, cursor.x + 4, ar.bottom + 4, calc.width() + 10, calc.height() + 6, SWP_NOACTIVATE);
    show_window(tip, SW_SHOWNA);
    invalidate_rect(tip, nullptr, 1);
}

// Drives the tip from a watched control's messages, whether they come through tool_subclass or
// TTM_RELAYEVENT. A mouse move starts the timer; anything else hides the tip. If several tools
// share a window, the one added last is used.
void tip_relay(HWND tip, HWND from, UINT msg) {
    TooltipState* s = state<TooltipState>(tip);
    if (!s) return;
    int index = -1;
    for (std::size_t i = 0; i < s->tools.size(); ++i)
        if (tool_window(s->tools[i]) == from) index = static_cast<int>(i);
    if (index < 0) return;
    if (msg == WM_MOUSEMOVE) {
        // Further moves over the same tool don't restart the timer, so the delay runs from the
        // first move onto it.
        if (s->shown == index || s->pending == index) return;
        if (s->shown >= 0) tip_hide(tip, *s);
        s->pending = index;
        set_timer(tip, kShowTimer, s->delay, nullptr);
    } else {
        tip_hide(tip, *s);
    }
}

// Only listens: each message is still passed on to the control's previous procedure.
LRESULT tool_subclass(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto previous = reinterpret_cast<WNDPROC>(get_prop(h, u"host.tooltip.proc"));
    if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MOUSELEAVE ||
        msg == WM_KILLFOCUS) {
        auto it = watchers().find(h);
        if (it != watchers().end())
            for (HWND tip : std::vector<HWND>(it->second))
                if (is_window(tip)) tip_relay(tip, h, msg);
    }
    if (msg == WM_NCDESTROY) {
        watchers().erase(h);
        remove_prop(h, u"host.tooltip.proc");
    }
    return previous ? call_window_proc(previous, h, msg, wp, lp) : def_window_proc(h, msg, wp, lp);
}

void watch(HWND tip, HWND control) {
    if (!is_window(control)) return;
    auto& list = watchers()[control];
    if (std::find(list.begin(), list.end(), tip) == list.end()) list.push_back(tip);
    // One hook serves every tooltip on the control. Hooking again would store tool_subclass as its
    // own previous procedure and make it call itself forever.
    if (!get_prop(control, u"host.tooltip.proc"))
        set_prop(control, u"host.tooltip.proc",
                 set_window_long_ptr(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(tool_subclass)));
}

int find_tool(const TooltipState& s, const TOOLINFO* ti) {
    if (!ti) return -1;
    for (std::size_t i = 0; i < s.tools.size(); ++i)
        if (s.tools[i].owner == ti->hwnd && s.tools[i].id == ti->uId) return static_cast<int>(i);
    return -1;
}

LRESULT tooltip_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    TooltipState* s = state<TooltipState>(h);
    if (!s) return 0;
    switch (msg) {
        case TTM_ADDTOOLW: {
            auto* ti = reinterpret_cast<const TOOLINFO*>(lp);
            if (!ti || ti->cbSize < sizeof(TOOLINFO)) return 0;
            Tool t;
            t.owner = ti->hwnd;
            t.id = ti->uId;
            t.flags = ti->uFlags;
            t.rect = ti->rect;
            // The text is copied whole, whatever its length.
            if (ti->lpszText) t.text = ti->lpszText;
            HWND watched = tool_window(t);
            if (!is_window(watched)) return 0;
            // Without TTF_SUBCLASS the control isn't hooked, and its owner has to forward mouse
            // messages with TTM_RELAYEVENT.
            s->tools.push_back(t);
            if (t.flags & TTF_SUBCLASS) watch(h, watched);
            return 1;
        }
        case TTM_DELTOOLW: {
            int i = find_tool(*s, reinterpret_cast<const TOOLINFO*>(lp));
            if (i >= 0) {
                if (s->shown == i || s->pending == i) tip_hide(h, *s);
                s->tools.erase(s->tools.begin() + i);
            }
            return 0;
        }
        case TTM_GETTEXTW: {
            auto* ti = reinterpret_cast<TOOLINFO*>(lp);
            int i = find_tool(*s, ti);
            if (i < 0 || !ti->lpszText) return 0;
            const std::u16string& text = s->tools[static_cast<std::size_t>(i)].text;
            std::copy(text.begin(), text.end(), ti->lpszText);
            ti->lpszText[text.size()] = u'\0';
            return static_cast<LRESULT>(text.size());
        }
        case TTM_UPDATETIPTEXTW: {
            auto* ti = reinterpret_cast<const TOOLINFO*>(lp);
            int i = find_tool(*s, ti);
            if (i >= 0) s->tools[static_cast<std::size_t>(i)].text = ti->lpszText ? ti->lpszText : u"";
            if (i >= 0 && i == s->shown) invalidate_rect(h, nullptr, 1);
            return 0;
        }
        case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(s->tools.size());
        case TTM_ACTIVATE:
            s->active = wp != 0;
            if (!s->active) tip_hide(h, *s);
            return 0;
        case TTM_SETMAXTIPWIDTH: {
            int old = s->max_width;
            s->max_width = lp > 0 ? static_cast<int>(lp) : 300;
            return old;
        }
        case TTM_SETDELAYTIME: s->delay = static_cast<UINT>(std::max<LPARAM>(0, static_cast<std::int16_t>(loword(static_cast<std::uintptr_t>(lp))))); return 0;
        case TTM_POP: tip_hide(h, *s); return 0;
        case TTM_RELAYEVENT: {
            auto* m = reinterpret_cast<const MSG*>(lp);
            if (m) tip_relay(h, m->hwnd, m->message);
            return 0;
        }
        case WM_TIMER:
            if (wp == kShowTimer) {
                // Window timers repeat until killed, and this one should fire once per hover.
                // pending is cleared before the tip shows, so the tool is then tracked by shown
                // alone.
                kill_timer(h, kShowTimer);
                int index = s->pending;
                s->pending = -1;
                tip_show(h, *s, index);
            }
            return 0;
        // Lets the mouse through to the window below, so a tip under the pointer doesn't take its
        // messages.
        case WM_NCHITTEST: return HTTRANSPARENT;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT:
            paint_with(h, [&](HDC hdc, RECT r) {
                fill_rect(hdc, r, get_sys_color(COLOR_INFOBK));
                frame_rect(hdc, r, get_sys_color(COLOR_INFOTEXT));
                if (s->shown >= 0 && s->shown < static_cast<int>(s->tools.size())) {
                    set_text_color(hdc, get_sys_color(COLOR_INFOTEXT));
                    RECT tr{r.left + 5, r.top + 3, r.right - 5, r.bottom - 3};
                    draw_text(hdc, s->tools[static_cast<std::size_t>(s->shown)].text, &tr, DT_WORDBREAK | DT_NOPREFIX);
                }
            });
            return 0;
        case WM_DESTROY:
            // Only the lists change: the controls stay hooked and keep passing messages on, with
            // one tip fewer to tell.
            for (auto& [control, list] : watchers()) std::erase(list, h);
            return 0;
        default: return def_window_proc(h, msg, wp, lp);
    }
}

}  // namespace

// Has to run before a window of these classes is created. One WNDCLASS is refilled for each
// registration, so what isn't set again carries over: the first four share the button-face
// background, and the tooltip class replaces it.
void register_common_controls() {
    WNDCLASS wc;
    wc.background = COLOR_BTNFACE;
    wc.lpfnWndProc = updown_proc;
    wc.lpszClassName = UPDOWN_CLASS;
    register_class(wc);
    wc.lpfnWndProc = trackbar_proc;
    wc.lpszClassName = TRACKBAR_CLASS;
    register_class(wc);
    wc.lpfnWndProc = listview_proc;
    wc.lpszClassName = WC_LISTVIEW;
    register_class(wc);
    wc.lpfnWndProc = tab_proc;
    wc.lpszClassName = WC_TABCONTROL;
    register_class(wc);
    wc.lpfnWndProc = tooltip_proc;
    wc.background = COLOR_INFOBK;
    wc.lpszClassName = TOOLTIPS_CLASS;
    register_class(wc);
}

}  // namespace host::win::detail
