// Buttons (push, check, radio, group box, owner-drawn), statics and edit fields.
#include <algorithm>

#include "control_util.h"
#include "dialog_internal.h"
#include "host/window/dialog.h"

namespace host::win::detail {
namespace {

// ---------------------------------------------------------------- buttons

struct ButtonState : ControlState {
    // Holds 0, 1 or 2 for unchecked, checked and indeterminate. BM_SETCHECK is the only writer, so
    // the range and the repaint are handled in one place.
    WPARAM check = BST_UNCHECKED;
    // Separate from tracking: while the mouse is held, this follows whether the pointer is over
    // the button, and tracking stays true until release or loss of capture.
    bool pushed = false;    // drawn pressed
    bool tracking = false;  // the mouse went down on it
    // Set by a space key-down, so that a key-up whose press began in another window does not count
    // as a click.
    bool space_down = false;
    bool focused = false;
};

// Read from the window style on each call because BM_SETSTYLE can change the type while the window
// lives.
DWORD button_type(HWND h) { return style_of(h) & BS_TYPEMASK; }
bool is_checkbox(DWORD t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool is_radio(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// Shared end of a mouse click, a space press and BM_CLICK. Only the auto types change their own
// check here. For the manual types the parent just gets BN_CLICKED and has to send BM_SETCHECK
// itself.
void button_click(HWND h) {
    DWORD t = button_type(h);
    ButtonState* s = state<ButtonState>(h);
    if (!s) return;
    if (t == BS_AUTOCHECKBOX) {
        // Goes through the message instead of writing the field, so that the range check and the
        // repaint in BM_SETCHECK also apply here. An indeterminate value counts as not checked and
        // becomes checked.
        send_message(h, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (t == BS_AUTO3STATE) {
        // Cycles unchecked, checked, indeterminate: 0 gives 1, 1 gives 2, and 2 gives 3 % 3 = 0.
        send_message(h, BM_SETCHECK, (s->check + 1) % 3, 0);
    } else if (t == BS_AUTORADIOBUTTON) {
        // Checks this one and clears the other auto radio buttons of its group.
        HWND parent = get_parent(h);
        send_message(h, BM_SETCHECK, BST_CHECKED, 0);
        // The group walk wraps around, so coming back to h ends it; a null result ends it too.
        // Other kinds of control in the group are passed over but do not stop the walk.
        for (HWND g = get_next_dlg_group_item(parent, h, 0); g && g != h; g = get_next_dlg_group_item(parent, g, 0))
            if (get_class_name(g) == WC_BUTTON && button_type(g) == BS_AUTORADIOBUTTON)
                send_message(g, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    // Sent after the check has changed, so a parent that asks for BM_GETCHECK in its handler sees
    // the new value. It is also the last step: the parent's code runs inside this call, and the
    // button state is not touched afterwards.
    notify_command(h, BN_CLICKED);
}

// Draws the same two-stroke tick three times, each one pixel lower, which makes it three pixels
// thick. The strokes use the pen already selected in the DC, so the caller must set it first.
void draw_check_mark(HDC hdc, int x, int y, COLORREF c) {
    for (int i = 0; i < 3; ++i) {
        move_to(hdc, x + 2, y + 5 + i, nullptr);
        line_to(hdc, x + 4, y + 7 + i);
        line_to(hdc, x + 9, y + 2 + i);
    }
    (void)c;
}

// Paints from the state alone and changes none of it; handlers alter the fields and invalidate.
// Type, text and enabled flag are read once before painting, and each branch but the push button's
// returns early.
void paint_button(HWND h, ButtonState& s) {
    DWORD t = button_type(h);
    std::u16string text = text_of(h);
    bool enabled = is_window_enabled(h);
    paint_with(h, [&](HDC hdc, RECT r) {
        if (t == BS_OWNERDRAW) {
            // The record lives on the stack and the DC belongs to this paint cycle, so the parent
            // may use both only while it handles the message. Nothing is drawn here beforehand,
            // which leaves the whole rectangle, background included, to the parent.
            DRAWITEMSTRUCT dis;
            dis.CtlType = ODT_BUTTON;
            dis.CtlID = static_cast<UINT>(get_dlg_ctrl_id(h));
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = (s.pushed ? ODS_SELECTED : 0) | (s.focused ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
            dis.hwndItem = h;
            dis.hDC = hdc;
            dis.rcItem = r;
            send_message(get_parent(h), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            return;
        }
        set_text_color(hdc, get_sys_color(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        if (t == BS_GROUPBOX) {
            SIZE ts = get_text_extent(hdc, text);
            // The frame's top line runs through the middle of the caption: with text 16 pixels
            // high it starts 8 below the top edge. The interior is not filled, since other
            // controls usually sit inside the box.
            int mid = ts.cy / 2;
            RECT frame{r.left, r.top + mid, r.right, r.bottom};
            draw_edge(hdc, &frame, EDGE_ETCHED, BF_RECT);
            if (!text.empty()) {
                // The strip behind the caption breaks the frame line and leaves 2 pixels on each
                // side: it starts at 8, the text at 10, and it ends at 12 plus the text width.
                RECT tr{r.left + 8, r.top, r.left + 12 + ts.cx, r.top + ts.cy};
                fill_rect(hdc, tr, get_sys_color(COLOR_BTNFACE));
                tr.left += 2;
                draw_text(hdc, text, &tr, DT_LEFT | DT_SINGLELINE);
            }
            return;
        }
        fill_rect(hdc, r, get_sys_color(COLOR_BTNFACE));
        if (is_checkbox(t) || is_radio(t)) {
            int box = 13;
            int top = r.top + (r.height() - box) / 2;
            RECT b{r.left, top, r.left + box, top + box};
            // The inside of the mark turns to the face colour while pressed, which is the only
            // pressed feedback that check boxes and radio buttons give.
            COLORREF inside = get_sys_color(enabled && !s.pushed ? COLOR_WINDOW : COLOR_BTNFACE);
            if (is_radio(t)) {
                // A round mark: a ring and, when checked, a dot.
                for (int y = 0; y < box; ++y)
                    for (int x = 0; x < box; ++x) {
                        // Squared distance from the centre pixel (6, 6) of the 13-pixel box, which
                        // avoids a square root.
                        double dx = x - 6.0, dy = y - 6.0, d = dx * dx + dy * dy;
                        // Along the middle row, x = 0 gives 36 and x = 1 gives 25, both ring; x =
                        // 2 gives 16, which is inside. A corner gives 72 and keeps the background.
                        if (d <= 36.5) set_pixel(hdc, b.left + x, b.top + y, d >= 25 ? get_sys_color(COLOR_3DSHADOW) : inside);
                        // The dot goes over the inside colour just set. An offset of (2, 1) gives
                        // 5 and is drawn, (2, 2) gives 8 and is not, so the dot is five pixels
                        // wide with its corners cut.
                        if (s.check == BST_CHECKED && d <= 6.5)
                            set_pixel(hdc, b.left + x, b.top + y, get_sys_color(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
                    }
            } else {
                fill_rect(hdc, b, inside);
                RECT e = b;
                draw_edge(hdc, &e, EDGE_SUNKEN, BF_RECT);
                if (s.check != BST_UNCHECKED) {
                    // The indeterminate state shows the same tick as the checked one but in grey,
                    // even when the button is enabled. A disabled button has a grey tick in both
                    // states.
                    COLORREF mark = get_sys_color(enabled && s.check == BST_CHECKED ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
                    set_pen(hdc, PS_SOLID, 1, mark);
                    draw_check_mark(hdc, b.left + 1, b.top + 1, mark);
                }
            }
            RECT tr{r.left + box + 5, r.top, r.right, r.bottom};
            draw_text(hdc, text, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            if (s.focused) {
                RECT calc = tr;
                // DT_CALCRECT only measures and writes the size back into the rectangle, so it
                // works on a copy and tr keeps its place.
                draw_text(hdc, text, &calc, DT_CALCRECT | DT_SINGLELINE);
                int height = calc.height();
                // Wraps the focus frame around the text, not the whole control. With a control 20
                // high and text 14 high it runs from 3 - 1 = 2 to 17 + 1 = 18.
                RECT f{tr.left - 1, r.top + (r.height() - height) / 2 - 1, tr.left + calc.width() + 2,
                       r.top + (r.height() + height) / 2 + 1};
                draw_focus_rect(hdc, f);
            }
            return;
        }
        // Push buttons.
        RECT e = r;
        bool is_default = t == BS_DEFPUSHBUTTON;
        if (is_default) {
            frame_rect(hdc, e, get_sys_color(COLOR_WINDOWFRAME));
            // Moves everything else in by one pixel, so that the raised or sunken edge does not
            // cover the default button's outer frame.
            e = {e.left + 1, e.top + 1, e.right - 1, e.bottom - 1};
        }
        // BF_ADJUST shrinks e to the area within the edge; the text and the focus frame below are
        // placed by that smaller rectangle.
        draw_edge(hdc, &e, s.pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
        RECT tr = e;
        // Shifts the text one pixel right and down, so the label appears to move with the pressed
        // face.
        if (s.pushed) tr = {tr.left + 1, tr.top + 1, tr.right + 1, tr.bottom + 1};
        draw_text(hdc, text, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (s.focused) draw_focus_rect(hdc, {e.left + 2, e.top + 2, e.right - 2, e.bottom - 2});
    });
}

// Input handlers only record state and invalidate; a click is raised on release, through
// button_click. The state is created by the first message that finds the window, and is null if
// the window is gone or holds another control's state.
LRESULT button_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    ButtonState* s = state<ButtonState>(h);
    if (!s) return 0;
    DWORD t = button_type(h);
    switch (msg) {
        case WM_PAINT: paint_button(h, *s); return 0;
        // Reports the background as done, because painting fills it; erasing first would add
        // flicker.
        case WM_ERASEBKGND: return 1;
        // A group box lets the mouse through, so that controls lying within its frame can still be
        // clicked.
        case WM_NCHITTEST: return t == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
        // The dialog code uses these answers to treat radio buttons as a group and to move the
        // default look between push buttons. An owner-drawn button answers like a plain push
        // button.
        case WM_GETDLGCODE:
            if (t == BS_GROUPBOX) return DLGC_STATIC;
            if (is_radio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            return DLGC_BUTTON;
        case WM_SETFOCUS:
            s->focused = true;
            invalidate_rect(h, nullptr, 0);
            return 0;
        case WM_KILLFOCUS:
            s->focused = false;
            // Drops a press that is still held when the focus leaves. The later key-up then finds
            // space_down false and raises no click.
            if (s->pushed || s->space_down) s->pushed = s->space_down = false;
            invalidate_rect(h, nullptr, 0);
            return 0;
        case WM_LBUTTONDOWN:
        // The second press of a fast double click arrives as this message; handling it like a
        // normal press makes both clicks count.
        case WM_LBUTTONDBLCLK:
            if (t == BS_GROUPBOX) return 0;
            set_focus(h);
            // With the capture, moves and the release arrive even when the pointer has left the
            // button, so the press can always be ended.
            set_capture(h);
            s->tracking = true;
            s->pushed = true;
            invalidate_rect(h, nullptr, 0);
            return 0;
        case WM_MOUSEMOVE:
            if (s->tracking) {
                bool inside = client_of(h).contains({x_of(lp), y_of(lp)});
                // Dragging off the button raises it and dragging back presses it again. Repainting
                // only on a change avoids a redraw for every mouse move.
                if (inside != s->pushed) {
                    s->pushed = inside;
                    invalidate_rect(h, nullptr, 0);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            if (s->tracking) {
                bool inside = client_of(h).contains({x_of(lp), y_of(lp)});
                // Cleared before the capture is released, because releasing it brings
                // WM_CAPTURECHANGED, which would otherwise treat this as a cancelled press.
                s->tracking = false;
                s->pushed = false;
                release_capture();
                invalidate_rect(h, nullptr, 0);
                // A release outside the button cancels the click. The call comes last, when the
                // capture and the pressed look are already gone, since the parent's handler may
                // run for long.
                if (inside) button_click(h);
            }
            return 0;
        case WM_CAPTURECHANGED:
            // The new capture owner is in lp. If it is another window, the press is abandoned
            // without a click.
            if (s->tracking && reinterpret_cast<HWND>(lp) != h) {
                s->tracking = s->pushed = false;
                invalidate_rect(h, nullptr, 0);
            }
            return 0;
        case WM_KEYDOWN:
            if (wp == VK_SPACE && t != BS_GROUPBOX) {
                // Auto-repeat sends this again and again while the key is held, which only sets
                // the same flags; the single click comes with the key-up.
                s->space_down = s->pushed = true;
                invalidate_rect(h, nullptr, 0);
            }
            return 0;
        case WM_KEYUP:
            if (wp == VK_SPACE && s->space_down) {
                s->space_down = s->pushed = false;
                invalidate_rect(h, nullptr, 0);
                button_click(h);
            }
            return 0;
        case BM_CLICK:
            // Clicks at once, without a pressed look or a change of focus, and does nothing on a
            // disabled button.
            if (is_window_enabled(h) && t != BS_GROUPBOX) button_click(h);
            return 0;
        case BM_GETCHECK: return static_cast<LRESULT>(s->check);
        case BM_SETCHECK: {
            // Three-state types cap the value at 2; for the others any non-zero value means
            // checked. So 5 is stored as 2 in a three-state box and as 1 in a plain one.
            WPARAM v = (t == BS_3STATE || t == BS_AUTO3STATE) ? std::min<WPARAM>(wp, 2) : (wp ? BST_CHECKED : BST_UNCHECKED);
            if (is_checkbox(t) || is_radio(t)) {
                if (v != s->check) {
                    s->check = v;
                    invalidate_rect(h, nullptr, 0);
                }
                // A checked radio button is a tab stop, the others of its group are not.
                if (is_radio(t)) {
                    LONG_PTR st = get_window_long_ptr(h, GWL_STYLE);
                    set_window_long_ptr(h, GWL_STYLE, v == BST_CHECKED ? (st | WS_TABSTOP) : st);
                }
            }
            return 0;
        }
        case BM_GETSTATE:
            // The check value takes the low two bits and the flags lie above it: checked with
            // focus gives 1 | 8 = 9.
            return static_cast<LRESULT>(s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0));
        case BM_SETSTATE:
            s->pushed = wp != 0;
            invalidate_rect(h, nullptr, 0);
            return 0;
        case BM_SETSTYLE: {
            LONG_PTR st = get_window_long_ptr(h, GWL_STYLE);
            // Replaces only the type bits. Visibility, tab stop and the other style bits stay, and
            // bits of wp outside the type mask are ignored.
            set_window_long_ptr(h, GWL_STYLE, (st & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | (wp & BS_TYPEMASK));
            if (lp) invalidate_rect(h, nullptr, 0);
            return 0;
        }
        case WM_ENABLE: invalidate_rect(h, nullptr, 0); return 0;
        default: return def_window_proc(h, msg, wp, lp);
    }
}

// ---------------------------------------------------------------- statics

struct StaticState : ControlState {
    // Handles set by the parent; the control draws them but does not destroy them.
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
};

LRESULT static_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    StaticState* s = state<StaticState>(h);
    if (!s) return 0;
    DWORD type = style_of(h) & SS_TYPEMASK;
    switch (msg) {
        case WM_NCHITTEST:
            // Plain labels and pictures let the mouse through to what lies behind. Only a static
            // that reports clicks, or is owner-drawn, takes it.
            return (style_of(h) & SS_NOTIFY) || type == SS_OWNERDRAW ? HTCLIENT : HTTRANSPARENT;
        case WM_GETDLGCODE: return DLGC_STATIC;
        case WM_ERASEBKGND: return 1;
        case WM_LBUTTONDOWN:
            if (style_of(h) & SS_NOTIFY) notify_command(h, STN_CLICKED);
            return 0;
        case STM_SETICON: {
            // The previous handle goes back to the sender, which is then able to release it. The
            // same holds for STM_SETIMAGE.
            HICON old = s->icon;
            s->icon = reinterpret_cast<HICON>(wp);
            invalidate_rect(h, nullptr, 1);
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETICON: return reinterpret_cast<LRESULT>(s->icon);
        case STM_SETIMAGE: {
            LRESULT old;
            if (wp == IMAGE_ICON) {
                old = reinterpret_cast<LRESULT>(s->icon);
                s->icon = reinterpret_cast<HICON>(lp);
            } else {
                // Any image type other than IMAGE_ICON ends up in the bitmap slot. Icon and bitmap
                // are kept apart, and the style decides which one is painted.
                old = reinterpret_cast<LRESULT>(s->bitmap);
                s->bitmap = reinterpret_cast<HBITMAP>(lp);
            }
            invalidate_rect(h, nullptr, 1);
            return old;
        }
        case STM_GETIMAGE:
            return wp == IMAGE_ICON ? reinterpret_cast<LRESULT>(s->icon) : reinterpret_cast<LRESULT>(s->bitmap);
        case WM_PAINT: {
            std::u16string text = text_of(h);
            DWORD style = style_of(h);
            paint_with(h, [&](HDC hdc, RECT r) {
                if (type == SS_OWNERDRAW) {
                    DRAWITEMSTRUCT dis;
                    dis.CtlType = ODT_STATIC;
                    dis.CtlID = static_cast<UINT>(get_dlg_ctrl_id(h));
                    dis.itemAction = ODA_DRAWENTIRE;
                    dis.itemState = is_window_enabled(h) ? 0 : ODS_DISABLED;
                    dis.hwndItem = h;
                    dis.hDC = hdc;
                    dis.rcItem = r;
                    send_message(get_parent(h), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
                    return;
                }
                fill_rect(hdc, r, get_sys_color(COLOR_BTNFACE));
                switch (type) {
                    case SS_ICON:
                        if (s->icon) {
                            SIZE is = get_icon_size(s->icon);
                            // Without SS_CENTERIMAGE the picture sits at the top left. With it, a
                            // 32-pixel icon in a width of 100 starts at 34; a larger one gets a
                            // negative offset and loses the same amount on both sides.
                            int x = (style & SS_CENTERIMAGE) ? (r.width() - is.cx) / 2 : 0;
                            int y = (style & SS_CENTERIMAGE) ? (r.height() - is.cy) / 2 : 0;
                            draw_icon(hdc, x, y, s->icon);
                        }
                        break;
                    case SS_BITMAP:
                        if (s->bitmap) {
                            SIZE bs = get_bitmap_size(s->bitmap);
                            int x = (style & SS_CENTERIMAGE) ? (r.width() - bs.cx) / 2 : 0;
                            int y = (style & SS_CENTERIMAGE) ? (r.height() - bs.cy) / 2 : 0;
                            if (is_window_enabled(h))
                                draw_bitmap(hdc, x, y, s->bitmap);
                            else
                                draw_bitmap_disabled(hdc, x, y, s->bitmap);
                        }
                        break;
                    case SS_BLACKRECT: fill_rect(hdc, r, rgb(0, 0, 0)); break;
                    case SS_BLACKFRAME: frame_rect(hdc, r, rgb(0, 0, 0)); break;
                    case SS_ETCHEDFRAME: {
                        RECT e = r;
                        draw_edge(hdc, &e, EDGE_ETCHED, BF_RECT);
                        break;
                    }
                    default: {
                        set_text_color(hdc, text_color_for(h));
                        UINT format = DT_WORDBREAK;
                        if (type == SS_CENTER) format |= DT_CENTER;
                        if (type == SS_RIGHT) format |= DT_RIGHT;
                        // Vertical centring works only for single-line text, so word wrapping has
                        // to be switched off with it.
                        if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
                        draw_text(hdc, text, &r, format);
                    }
                }
                // Drawn last so that the edge lies over the content, whichever kind it is.
                if (style & SS_SUNKEN) {
                    RECT e = r;
                    draw_edge(hdc, &e, BDR_SUNKENOUTER, BF_RECT);
                }
            });
            return 0;
        }
        case WM_ENABLE: invalidate_rect(h, nullptr, 1); return 0;
        default: return def_window_proc(h, msg, wp, lp);
    }
}

// ---------------------------------------------------------------- edit fields

struct EditState : ControlState {
    // Caret and anchor are offsets in UTF-16 units. The anchor stays where a selection began while
    // the caret moves; equal values mean no selection.
    std::size_t caret = 0;
    std::size_t anchor = 0;  // selection: [min(anchor, caret), max(...))
    // Applies to the length after an edit by the user. Text set with WM_SETTEXT is not measured
    // against it.
    std::size_t limit = 30000;
    bool focused = false;
    int scroll = 0;  // pixels scrolled left
};

// All typing and deleting ends here. With "hello", anchor 1 and caret 3, inserting "X" gives
// "hXlo" and puts the caret at 2. An empty insert deletes the selection.
void edit_replace_selection(HWND h, EditState& s, std::u16string_view insert) {
    std::u16string text = text_of(h);
    std::size_t a = std::min(s.anchor, s.caret), b = std::max(s.anchor, s.caret);
    // Offsets may lie beyond the text, and substr throws when its start is past the end, so both
    // are cut to the length first.
    a = std::min(a, text.size());
    b = std::min(b, text.size());
    std::u16string next = text.substr(0, a) + std::u16string(insert) + text.substr(b);
    // The edit is refused as a whole: text, caret and selection stay as they were, and the parent
    // hears only EN_MAXTEXT.
    if (next.size() > s.limit) {
        notify_command(h, EN_MAXTEXT);
        return;
    }
    s.caret = s.anchor = a + insert.size();
    // Calls the default procedure directly. Sending WM_SETTEXT to the window would run this
    // control's own handler, which puts the caret back to 0 and sends an EN_CHANGE of its own.
    def_window_proc(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(next.c_str()));
    notify_command(h, EN_UPDATE);
    notify_command(h, EN_CHANGE);
}

LRESULT edit_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    EditState* s = state<EditState>(h);
    if (!s) return 0;
    DWORD style = style_of(h);
    switch (msg) {
        // Claims characters and arrow keys, which a dialog would otherwise use for moving between
        // controls. Tab is not claimed, so it still leaves the field.
        case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_ERASEBKGND: return 1;
        case WM_SETTEXT: {
            LRESULT r = def_window_proc(h, msg, wp, lp);
            // Old offsets mean nothing in the new text, so caret, selection and scroll start over.
            // The parent gets EN_CHANGE for text set by the program too, so a handler that sets
            // the text again re-enters this case.
            s->caret = s->anchor = 0;
            s->scroll = 0;
            notify_command(h, EN_CHANGE);
            return r;
        }
        case WM_SETFOCUS:
            s->focused = true;
            invalidate_rect(h, nullptr, 0);
            notify_command(h, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s->focused = false;
            // Leaving the field drops the selection but keeps the caret position.
            s->anchor = s->caret;
            invalidate_rect(h, nullptr, 0);
            notify_command(h, EN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN: {
            set_focus(h);
            std::u16string text = text_of(h);
            // Turns the client position into a distance from the start of the text, taking off the
            // left padding and adding what is scrolled out of view.
            int x = x_of(lp) - 3 + s->scroll;
            std::size_t i = 0;
            int pen = 0;
            for (; i < text.size(); ++i) {
                int w = text_width(text.substr(i, 1));
                // Chooses the nearer gap between characters. With characters 8 wide, x = 11 stops
                // at index 1, as 8 + 4 = 12 is greater, while x = 13 goes on to index 2. A click
                // beyond the text gives its length.
                if (pen + w / 2 > x) break;
                pen += w;
            }
            s->caret = s->anchor = i;
            invalidate_rect(h, nullptr, 0);
            return 0;
        }
        case WM_CHAR: {
            if (style & ES_READONLY) return 0;
            char16_t c = static_cast<char16_t>(wp);
            if (c == 8) {
                // Backspace without a selection first selects the character before the caret. In
                // "abc" with caret 2 the range becomes [1, 2), leaving "ac" and caret 1.
                if (s->anchor == s->caret && s->caret > 0) s->anchor = s->caret - 1;
                edit_replace_selection(h, *s, u"");
                return 0;
            }
            // Other control characters, such as Tab, Enter and Escape, are not inserted. Backspace
            // had to be handled before this test.
            if (c < 32) return 0;
            if ((style & ES_NUMBER) && (c < u'0' || c > u'9')) return 0;
            edit_replace_selection(h, *s, std::u16string_view(&c, 1));
            invalidate_rect(h, nullptr, 0);
            return 0;
        }
        case WM_KEYDOWN: {
            std::size_t length = text_of(h).size();
            // A negative value means the high bit is set, that is, the key is down.
            bool shift = get_key_state(VK_SHIFT) < 0;
            switch (wp) {
                case VK_LEFT: if (s->caret > 0) --s->caret; break;
                case VK_RIGHT: if (s->caret < length) ++s->caret; break;
                case VK_HOME: s->caret = 0; break;
                case VK_END: s->caret = length; break;
                case VK_DELETE:
                    if (!(style & ES_READONLY)) {
                        // Delete selects the character after the caret in the same way. In "abc"
                        // with caret 1 the range is [1, 2), leaving "ac", and the caret stays at
                        // 1.
                        if (s->anchor == s->caret && s->caret < length) s->anchor = s->caret + 1;
                        edit_replace_selection(h, *s, u"");
                    }
                    return 0;
                // Returns before the anchor is touched, so that pressing Shift or any other key
                // alone does not drop the selection.
                default: return 0;
            }
            // Without Shift the selection collapses onto the moved caret: anchor 1 and caret 3
            // become 2 and 2 after Left. With Shift the anchor stays and the selection grows or
            // shrinks.
            if (!shift) s->anchor = s->caret;
            invalidate_rect(h, nullptr, 0);
            return 0;
        }
        case EM_GETSEL: {
            auto a = static_cast<DWORD>(std::min(s->anchor, s->caret)), b = static_cast<DWORD>(std::max(s->anchor, s->caret));
            // Both pointers are optional and receive full 32-bit offsets. The return value has
            // just 16 bits for each, so an offset of 70000 would come back there as 4464.
            if (wp) *reinterpret_cast<DWORD*>(wp) = a;
            if (lp) *reinterpret_cast<DWORD*>(lp) = b;
            return static_cast<LRESULT>(make_long(static_cast<WORD>(a), static_cast<WORD>(b)));
        }
        case EM_SETSEL: {
            std::size_t length = text_of(h).size();
            // A negative offset means the end of the text and larger ones are cut to it. So 0 and
            // -1 select everything.
            auto clampi = [&](LONG_PTR v) { return v < 0 ? length : std::min<std::size_t>(static_cast<std::size_t>(v), length); };
            s->anchor = clampi(static_cast<LONG_PTR>(static_cast<std::intptr_t>(wp)));
            s->caret = clampi(lp);
            // A start of -1 means no selection, and only the caret is placed, at the end offset
            // given.
            if (static_cast<std::intptr_t>(wp) == -1) s->anchor = s->caret;
            invalidate_rect(h, nullptr, 0);
            return 0;
        }
        // Zero brings back the default. Text already longer is not shortened; the limit is checked
        // at the next edit.
        case EM_LIMITTEXT: s->limit = wp ? wp : 30000; return 0;
        case EM_SETREADONLY: {
            LONG_PTR st = get_window_long_ptr(h, GWL_STYLE);
            // The style bit is the only record of this state; typing, Delete and painting all read
            // it. The program can still change the text with WM_SETTEXT.
            set_window_long_ptr(h, GWL_STYLE, wp ? (st | ES_READONLY) : (st & ~static_cast<LONG_PTR>(ES_READONLY)));
            invalidate_rect(h, nullptr, 0);
            return 1;
        }
        case WM_PAINT: {
            std::u16string text = text_of(h);
            bool enabled = is_window_enabled(h);
            DWORD ex = static_cast<DWORD>(get_window_long_ptr(h, GWL_EXSTYLE));
            paint_with(h, [&](HDC hdc, RECT r) {
                fill_rect(hdc, r, get_sys_color(enabled && !(style & ES_READONLY) ? COLOR_WINDOW : COLOR_BTNFACE));
                RECT inner = r;
                if (ex & WS_EX_CLIENTEDGE) draw_edge(hdc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
                else if (style & WS_BORDER) {
                    frame_rect(hdc, inner, get_sys_color(COLOR_WINDOWFRAME));
                    inner = {inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
                }
                RECT tr{inner.left + 2, inner.top, inner.right - 2, inner.bottom};
                // Cut to the text length here as well, so that the substr calls below stay within
                // range.
                std::size_t a = std::min({s->anchor, s->caret, text.size()});
                std::size_t b = std::min(std::max(s->anchor, s->caret), text.size());
                int caret_x = text_width(text.substr(0, std::min(s->caret, text.size())));
                // Keep the caret in view.
                if (caret_x - s->scroll > tr.width() - 2) s->scroll = caret_x - tr.width() + 2;
                // Scrolling is settled while painting, so the handlers only move the caret and
                // invalidate. With 102 pixels of room and the caret at 150, the line above gives
                // 150 - 102 + 2 = 50. This one covers a caret that has moved left of the visible
                // part.
                if (caret_x < s->scroll) s->scroll = caret_x;
                RECT shifted{tr.left - s->scroll, tr.top, tr.right, tr.bottom};
                set_text_color(hdc, text_color_for(h));
                if (s->focused && a < b) {
                    int x0 = text_width(text.substr(0, a)), x1 = text_width(text.substr(0, b));
                    fill_rect(hdc, {shifted.left + x0, tr.top + 2, shifted.left + x1, tr.bottom - 2}, get_sys_color(COLOR_HIGHLIGHT));
                }
                // DT_NOPREFIX shows an ampersand as typed instead of turning it into an underline.
                UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
                if ((style & 0x3) == ES_CENTER) format |= DT_CENTER;
                if ((style & 0x3) == ES_RIGHT) format |= DT_RIGHT;
                RECT clip_rect = shifted;
                draw_text(hdc, text, &clip_rect, format);
                // The selected part is drawn a second time in the highlight text colour, over the
                // bar filled earlier and the normal text.
                if (s->focused && a < b) {
                    int x0 = text_width(text.substr(0, a));
                    RECT sel{shifted.left + x0, tr.top, tr.right, tr.bottom};
                    set_text_color(hdc, get_sys_color(COLOR_HIGHLIGHTTEXT));
                    draw_text(hdc, text.substr(a, b - a), &sel, format & ~(DT_CENTER | DT_RIGHT));
                }
                // The caret is a one-pixel bar painted with the text, so each change of its
                // position needs a repaint to show.
                if (s->focused) fill_rect(hdc, {shifted.left + caret_x, tr.top + 3, shifted.left + caret_x + 1, tr.bottom - 3}, get_sys_color(COLOR_WINDOWTEXT));
            });
            return 0;
        }
        case WM_ENABLE: invalidate_rect(h, nullptr, 0); return 0;
        default: return def_window_proc(h, msg, wp, lp);
    }
}

}  // namespace

void register_basic_controls() {
    WNDCLASS wc;
    // One record serves all three registrations, so a field keeps its value until it is replaced:
    // statics share the button's background, and the edit class switches to the window colour
    // before it is registered.
    wc.background = COLOR_BTNFACE;
    wc.lpfnWndProc = button_proc;
    wc.lpszClassName = WC_BUTTON;
    register_class(wc);
    wc.lpfnWndProc = static_proc;
    wc.lpszClassName = WC_STATIC;
    register_class(wc);
    wc.lpfnWndProc = edit_proc;
    wc.background = COLOR_WINDOW;
    wc.lpszClassName = WC_EDIT;
    register_class(wc);
}

}  // namespace host::win::detail
