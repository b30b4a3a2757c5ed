// List boxes and combo boxes (drop-down lists, owner-drawn fixed included).
#include <algorithm>

#include "control_util.h"
#include "host/window/dialog.h"

namespace host::win::detail {
namespace {

// One entry: the text shown for it and a caller-owned value. The value is never interpreted here;
// it is stored, returned on request and passed to the parent as itemData when an owner-drawn item
// is painted.
struct Item {
    std::u16string text;
    UINT_PTR data = 0;
};

// The list both controls keep.
struct ItemList {
    std::vector<Item> items;
    // Index into items, or -1 for no selection. Every insert and removal adjusts it so that it
    // keeps naming the same item.
    int selected = -1;
    // Index of the first row shown. Painting starts here and hit testing adds it to the clicked
    // row.
    int top = 0;
    // Height in pixels shared by all rows. Row calculations divide by it, so it must never be 0;
    // both measure and Op::set_height keep it within 1 to 255.
    int item_height = 16;

    // Inserts before position at and returns the index used. A null text becomes an empty string,
    // and a negative or too large position appends, which is how Op::add works by passing -1.
    LRESULT add(const char16_t* text, int at) {
        Item item{text ? text : u"", 0};
        if (at < 0 || at > static_cast<int>(items.size())) at = static_cast<int>(items.size());
        items.insert(items.begin() + at, item);
        // An insert at or before the selected item pushes that item down one place. With item 2
        // selected, an insert at 1 makes the selection 3. A selection of -1 is never touched,
        // because at is 0 or more by now.
        if (selected >= at) ++selected;
        return at;
    }
    // The index is unsigned, so a caller's -1 arrives as a huge number and fails this one
    // comparison.
    bool valid(WPARAM i) const { return i < items.size(); }
};

// Answers the messages the two share (LB_ or CB_ numbers mapped by the caller).
enum class Op { add, insert, remove, reset, count, get_sel, set_sel, get_text, get_text_len, get_data, set_data, find_exact, set_height, get_height };

// Runs one operation on the list without knowing which control owns it. The caller passes its own
// error value as err, and wp and lp keep the meaning they have in the window message. Nothing is
// repainted or notified here; that is left to the window procedures.
LRESULT list_op(ItemList& l, Op op, WPARAM wp, LPARAM lp, LRESULT err) {
    switch (op) {
        case Op::add: return l.add(reinterpret_cast<const char16_t*>(lp), -1);
        // The cast through a signed type keeps an index of -1 negative, so add treats it as an
        // append.
        case Op::insert: return l.add(reinterpret_cast<const char16_t*>(lp), static_cast<int>(static_cast<std::intptr_t>(wp)));
        case Op::remove:
            if (!l.valid(wp)) return err;
            l.items.erase(l.items.begin() + static_cast<std::ptrdiff_t>(wp));
            // Removing the selected item clears the selection; removing an earlier one shifts it.
            // With item 3 selected, removing item 1 leaves 2 selected. The return value is the
            // number of items left.
            if (l.selected == static_cast<int>(wp)) l.selected = -1;
            else if (l.selected > static_cast<int>(wp)) --l.selected;
            return static_cast<LRESULT>(l.items.size());
        case Op::reset: l.items.clear(); l.selected = -1; l.top = 0; return 0;
        case Op::count: return static_cast<LRESULT>(l.items.size());
        case Op::get_sel: return l.selected < 0 ? err : l.selected;
        case Op::set_sel:
            // An index of -1 clears the selection and still returns err, so the error value does
            // not mean failure in this case.
            if (static_cast<std::intptr_t>(wp) == -1) {
                l.selected = -1;
                return err;
            }
            if (!l.valid(wp)) return err;
            l.selected = static_cast<int>(wp);
            return l.selected;
        // Copies the text plus a terminator into the caller's buffer, with no length argument to
        // limit it. The buffer must hold one unit more than Op::get_text_len reports, since that
        // count leaves out the terminator.
        case Op::get_text: {
            if (!l.valid(wp) || !lp) return err;
            const std::u16string& t = l.items[wp].text;
            std::copy(t.begin(), t.end(), reinterpret_cast<char16_t*>(lp));
            reinterpret_cast<char16_t*>(lp)[t.size()] = u'\0';
            return static_cast<LRESULT>(t.size());
        }
        case Op::get_text_len: return l.valid(wp) ? static_cast<LRESULT>(l.items[wp].text.size()) : err;
        case Op::get_data: return l.valid(wp) ? static_cast<LRESULT>(l.items[wp].data) : err;
        case Op::set_data:
            if (!l.valid(wp)) return err;
            l.items[wp].data = static_cast<UINT_PTR>(lp);
            return 0;
        // Looks for an item equal to the text, case included, starting after item wp and wrapping
        // round so that item wp itself is checked last. With 4 items and wp 1 the order is 2, 3,
        // 0, 1; a negative wp starts at 0.
        case Op::find_exact: {
            const char16_t* text = reinterpret_cast<const char16_t*>(lp);
            if (!text) return err;
            std::size_t n = l.items.size();
            // The max avoids a division by zero in the remainder when the list is empty; the loop
            // then runs zero times and err is returned.
            std::size_t start = static_cast<std::intptr_t>(wp) < 0 ? 0 : (wp + 1) % std::max<std::size_t>(n, 1);
            for (std::size_t k = 0; k < n; ++k) {
                std::size_t i = (start + k) % n;
                if (l.items[i].text == text) return static_cast<LRESULT>(i);
            }
            return err;
        }
        case Op::set_height:
            // Zero is refused because the height is used as a divisor; 255 is the same upper limit
            // that measure applies.
            if (lp <= 0 || lp > 255) return err;
            l.item_height = static_cast<int>(lp);
            return 0;
        case Op::get_height: return l.item_height;
    }
    return err;
}

// Draws one item; owner-drawn lists ask their parent.
void draw_item(HWND owner_control, HDC hdc, const ItemList& l, int index, RECT r, bool owner_drawn, UINT type,
               bool selected, bool focused, UINT extra_state) {
    // For an owner-drawn control the parent does the whole drawing, background and focus mark
    // included, so nothing is painted here after the message. The structure lives on this stack
    // frame and is valid only while send_message runs.
    if (owner_drawn) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = type;
        dis.CtlID = static_cast<UINT>(get_dlg_ctrl_id(owner_control));
        // An index of -1, as for a combo field with no selection, is reported as an itemID with
        // all bits set and with itemData 0.
        dis.itemID = index < 0 ? 0xFFFFFFFFu : static_cast<UINT>(index);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (selected ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) |
                        (is_window_enabled(owner_control) ? 0 : ODS_DISABLED) | extra_state;
        dis.hwndItem = owner_control;
        dis.hDC = hdc;
        dis.rcItem = r;
        dis.itemData = index >= 0 && index < static_cast<int>(l.items.size()) ? l.items[static_cast<std::size_t>(index)].data : 0;
        send_message(get_parent(owner_control), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    // In the default drawing a disabled control never shows the highlight: its rows get the button
    // face colour and grey text even when selected.
    bool enabled = is_window_enabled(owner_control);
    fill_rect(hdc, r, get_sys_color(selected && enabled ? COLOR_HIGHLIGHT : (enabled ? COLOR_WINDOW : COLOR_BTNFACE)));
    // An index outside the list still gets its background and, if asked for, its focus rectangle,
    // but no text.
    if (index >= 0 && index < static_cast<int>(l.items.size())) {
        set_text_color(hdc, get_sys_color(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT tr{r.left + 3, r.top, r.right - 2, r.bottom};
        draw_text(hdc, l.items[static_cast<std::size_t>(index)].text, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (focused) draw_focus_rect(hdc, r);
}

// Asks the parent for an owner-drawn list's item height.
int measure(HWND control, UINT type, int item, int fallback) {
    MEASUREITEMSTRUCT mis;
    mis.CtlType = type;
    mis.CtlID = static_cast<UINT>(get_dlg_ctrl_id(control));
    mis.itemID = item < 0 ? 0xFFFFFFFFu : static_cast<UINT>(item);
    // The fallback is filled in before the message is sent, so a parent that leaves itemHeight
    // alone ends up with that height.
    mis.itemHeight = static_cast<UINT>(fallback);
    mis.itemWidth = static_cast<UINT>(client_of(control).width());
    send_message(get_parent(control), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    // The parent's answer is forced into 1 to 255, so a reply of 0 cannot reach the divisions by
    // item_height.
    return std::clamp(static_cast<int>(mis.itemHeight), 1, 255);
}

// Counts the whole rows that fit once 4 pixels are taken off for the frame: a height of 100 with
// 16-pixel rows gives 96 / 16 = 6. The result is at least 1, so paging by it always moves.
int visible_rows(const ItemList& l, int height) { return std::max(1, (height - 4) / l.item_height); }

// Scrolls just far enough to show the selected row. With 12 items, 4 rows, top 0 and item 9
// selected, top becomes 9 - 4 + 1 = 6. With no selection the scroll position is left as it is.
void keep_visible(ItemList& l, int rows) {
    if (l.selected < 0) return;
    if (l.selected < l.top) l.top = l.selected;
    if (l.selected >= l.top + rows) l.top = l.selected - rows + 1;
    // The inner min stops the list from scrolling past its last full page. When there are fewer
    // items than rows that limit is negative, and the outer max brings it back to 0.
    l.top = std::max(0, std::min(l.top, static_cast<int>(l.items.size()) - rows));
}

// ---------------------------------------------------------------- list boxes

struct ListBoxState : ControlState {
    ItemList list;
    bool focused = false;
    bool measured = false;
};

bool listbox_owner_drawn(HWND h) { return style_of(h) & LBS_OWNERDRAWFIXED; }

// The path for choices made by the user. An index out of range or already selected is dropped
// without a repaint or notification, so callers may pass raw hit-test results. LB_SETCURSEL does
// not come through here and therefore sends no LBN_SELCHANGE.
void listbox_select(HWND h, ListBoxState& s, int index) {
    if (index < 0 || index >= static_cast<int>(s.list.items.size()) || index == s.list.selected) return;
    s.list.selected = index;
    keep_visible(s.list, visible_rows(s.list, client_of(h).height()));
    invalidate_rect(h, nullptr, 0);
    if (style_of(h) & LBS_NOTIFY) notify_command(h, LBN_SELCHANGE);
}

LRESULT listbox_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    ListBoxState* s = state<ListBoxState>(h);
    if (!s) return 0;
    // Measuring waits for the first message that finds the state, whichever it is, and happens
    // once. The flag is set before measure because that sends a message to the parent, which may
    // send one back to this control; without the flag set, it would measure again.
    if (!s->measured && msg != WM_NCDESTROY) {
        s->measured = true;
        if (listbox_owner_drawn(h)) s->list.item_height = measure(h, ODT_LISTBOX, 0, s->list.item_height);
    }
    // Wraps operations that can change what is shown and repaints after them. Plain queries call
    // list_op directly, so reading the list causes no repaint.
    auto op = [&](Op o) {
        LRESULT r = list_op(s->list, o, wp, lp, LB_ERR);
        invalidate_rect(h, nullptr, 0);
        return r;
    };
    switch (msg) {
        case LB_ADDSTRING: return op(Op::add);
        case LB_INSERTSTRING: return op(Op::insert);
        case LB_DELETESTRING: return op(Op::remove);
        case LB_RESETCONTENT: return op(Op::reset);
        case LB_GETCOUNT: return list_op(s->list, Op::count, wp, lp, LB_ERR);
        case LB_GETCURSEL: return list_op(s->list, Op::get_sel, wp, lp, LB_ERR);
        case LB_SETCURSEL: {
            LRESULT r = op(Op::set_sel);
            // A selection set by the program must also be scrolled into view, since list_op
            // changes only the index.
            keep_visible(s->list, visible_rows(s->list, client_of(h).height()));
            return r;
        }
        case LB_GETTEXT: return list_op(s->list, Op::get_text, wp, lp, LB_ERR);
        case LB_GETTEXTLEN: return list_op(s->list, Op::get_text_len, wp, lp, LB_ERR);
        case LB_GETITEMDATA: return list_op(s->list, Op::get_data, wp, lp, LB_ERR);
        case LB_SETITEMDATA: return list_op(s->list, Op::set_data, wp, lp, LB_ERR);
        case LB_SETITEMHEIGHT: return op(Op::set_height);
        case LB_GETITEMHEIGHT: return list_op(s->list, Op::get_height, wp, lp, LB_ERR);
        case LB_SETTOPINDEX:
            if (!s->list.valid(wp)) return LB_ERR;
            s->list.top = static_cast<int>(wp);
            invalidate_rect(h, nullptr, 0);
            return 0;
        case 0x03F1: /* scripted pick */ listbox_select(h, *s, static_cast<int>(wp)); return 0;
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        // Reports the background as erased, because WM_PAINT fills the whole client area itself;
        // erasing first would only add flicker.
        case WM_ERASEBKGND: return 1;
        case WM_SETFOCUS: s->focused = true; invalidate_rect(h, nullptr, 0); return 0;
        case WM_KILLFOCUS: s->focused = false; invalidate_rect(h, nullptr, 0); return 0;
        case WM_LBUTTONDOWN: {
            set_focus(h);
            // Turns the pointer position into an item index. At y 40 with 16-pixel rows and top 5
            // this is 38 / 16 + 5 = 7. A click below the last item gives an index past the end,
            // which listbox_select ignores.
            int row = (y_of(lp) - 2) / s->list.item_height + s->list.top;
            listbox_select(h, *s, row);
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            if (style_of(h) & LBS_NOTIFY) notify_command(h, LBN_DBLCLK);
            return 0;
        case WM_MOUSEWHEEL: {
            // The wheel distance is the signed high word of wp. Only its sign is used, so each
            // message scrolls one row: up for a positive value, otherwise down. The selection
            // stays where it is.
            int delta = static_cast<std::int16_t>(hiword(wp)) > 0 ? -1 : 1;
            int rows = visible_rows(s->list, client_of(h).height());
            s->list.top = std::clamp(s->list.top + delta, 0, std::max(0, static_cast<int>(s->list.items.size()) - rows));
            invalidate_rect(h, nullptr, 0);
            return 0;
        }
        case WM_KEYDOWN: {
            int n = static_cast<int>(s->list.items.size());
            if (n == 0) return 0;
            int rows = visible_rows(s->list, client_of(h).height());
            // With nothing selected this is -1, and both Up and Down then land on item 0.
            int sel = s->list.selected;
            switch (wp) {
                case VK_UP: case VK_LEFT: sel = std::max(0, sel - 1); break;
                case VK_DOWN: case VK_RIGHT: sel = std::min(n - 1, sel + 1); break;
                case VK_HOME: sel = 0; break;
                case VK_END: sel = n - 1; break;
                case VK_PRIOR: sel = std::max(0, sel - rows); break;
                case VK_NEXT: sel = std::min(n - 1, sel + rows); break;
                default: return 0;
            }
            // A key that cannot move further, such as Down on the last item, yields the current
            // index, so no second LBN_SELCHANGE goes out.
            listbox_select(h, *s, sel);
            return 0;
        }
        case WM_PAINT: {
            bool owner = listbox_owner_drawn(h);
            DWORD ex = static_cast<DWORD>(get_window_long_ptr(h, GWL_EXSTYLE));
            paint_with(h, [&](HDC hdc, RECT r) {
                fill_rect(hdc, r, get_sys_color(is_window_enabled(h) ? COLOR_WINDOW : COLOR_BTNFACE));
                RECT inner = r;
                // BF_ADJUST shrinks inner to the area inside the edge, so the rows below are laid
                // out clear of it.
                if ((ex & WS_EX_CLIENTEDGE) || (style_of(h) & WS_BORDER)) draw_edge(hdc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
                inner = {inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
                int y = inner.top;
                // Stops at the first row that would start below the area, so the last row drawn
                // may be cut off at the bottom.
                for (int i = s->list.top; i < static_cast<int>(s->list.items.size()) && y < inner.bottom; ++i) {
                    RECT row{inner.left, y, inner.right, y + s->list.item_height};
                    // With no selection the focus mark goes on item 0, so a focused list still
                    // shows where the keyboard will start.
                    draw_item(h, hdc, s->list, i, row, owner, ODT_LISTBOX, i == s->list.selected,
                              s->focused && i == std::max(0, s->list.selected), 0);
                    y += s->list.item_height;
                }
            });
            return 0;
        }
        case WM_ENABLE: invalidate_rect(h, nullptr, 0); return 0;
        default: return def_window_proc(h, msg, wp, lp);
    }
}

// ---------------------------------------------------------------- combo boxes

struct ComboState : ControlState {
    ItemList list;
    // Height of the closed control: the item height of the field plus 6 pixels. CB_SETITEMHEIGHT
    // and CB_GETITEMHEIGHT add and remove those 6.
    int field_height = 20;
    int dropped_height = 120;  // the whole control's height as created
    HWND drop = nullptr;       // the open list, or nullptr
    int hot = -1;              // the item under the pointer in the open list
    bool focused = false;
    bool measured = false;
};

bool combo_owner_drawn(HWND h) { return style_of(h) & CBS_OWNERDRAWFIXED; }
constexpr const char16_t* kDropClass = u"ComboLBox";

void combo_close(HWND h, ComboState& s, bool accept);

// Changes the selection and repaints both the field and the open list, if there is one. As in the
// list box, an index that is invalid or already selected does nothing, so CBN_SELCHANGE means a
// real change.
void combo_select(HWND h, ComboState& s, int index, bool notify_change) {
    if (index < 0 || index >= static_cast<int>(s.list.items.size()) || index == s.list.selected) return;
    s.list.selected = index;
    invalidate_rect(h, nullptr, 0);
    if (s.drop) invalidate_rect(s.drop, nullptr, 0);
    if (notify_change) notify_command(h, CBN_SELCHANGE);
}

void combo_open(HWND h, ComboState& s) {
    if (s.drop || !is_window_enabled(h)) return;
    // Sent before the size is worked out, so items the parent adds in reply are counted in the
    // rows below.
    notify_command(h, CBN_DROPDOWN);
    // The drop list is created as a child of the root window, so it can extend beyond the combo
    // box's own parent. Its position is therefore in root coordinates.
    HWND root = root_of(h);
    RECT in_root = rect_in_root(h);
    RECT root_client = client_of(root);
    // Shows as many rows as there are items, limited by the space left when the field is taken
    // from the created height. With height 120, field 22 and 16-pixel rows, 98 / 16 allows 6 rows;
    // the list is then 6 * 16 + 2 = 98 pixels high. An empty list still gets one row.
    int rows = std::max(1, std::min(static_cast<int>(s.list.items.size()), std::max(1, (s.dropped_height - s.field_height) / s.list.item_height)));
    if (s.list.items.empty()) rows = 1;
    int height = rows * s.list.item_height + 2;
    int top = in_root.bottom;
    // Opens upwards only if the list would cross the bottom of the root window and fits completely
    // above the field; otherwise it stays below.
    if (top + height > root_client.bottom && in_root.top - height >= 0) top = in_root.top - height;
    // The highlight starts on the current selection, so accepting without moving it changes
    // nothing.
    s.hot = s.list.selected;
    keep_visible(s.list, rows);
    // The combo box handle travels as the creation parameter, and drop_proc stores it during
    // WM_CREATE to find the shared state later.
    s.drop = create_window(0, kDropClass, u"", WS_CHILD | WS_VISIBLE | WS_BORDER, in_root.left, top, in_root.width(),
                           height, root, 0, nullptr, reinterpret_cast<void*>(h));
    // Capture sends mouse presses outside the list to drop_proc, which uses them to close it.
    if (s.drop) set_capture(s.drop);
}

// Closes the open list and, if accept is set, makes the highlighted item the selection. When
// nothing is open it returns at once and sends no notifications, so callers need not check first.
void combo_close(HWND h, ComboState& s, bool accept) {
    if (!s.drop) return;
    HWND drop = s.drop;
    // Cleared before capture is released and the window destroyed, so a nested call during those
    // steps finds the list already closed and returns.
    s.drop = nullptr;
    if (get_capture() == drop) release_capture();
    destroy_window(drop);
    // The selection changes first, so CBN_SELCHANGE comes before CBN_SELENDOK and CBN_CLOSEUP, and
    // the parent reads the new selection in all three.
    if (accept && s.hot >= 0) combo_select(h, s, s.hot, true);
    notify_command(h, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    notify_command(h, CBN_CLOSEUP);
    invalidate_rect(h, nullptr, 0);
}

// Window procedure of the open list. It holds no items of its own: it reads and updates the
// ComboState of the combo box whose handle is kept in its user data.
LRESULT drop_proc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CREATE) {
        set_window_long_ptr(d, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCT*>(lp)->lpCreateParams));
        return 0;
    }
    HWND combo = reinterpret_cast<HWND>(get_window_long_ptr(d, GWLP_USERDATA));
    // The combo box is checked on each message because the list is a child of the root and is a
    // separate window from it. With no live combo state, default handling applies.
    ComboState* s = is_window(combo) ? state<ComboState>(combo) : nullptr;
    if (!s) return def_window_proc(d, msg, wp, lp);
    // Maps a pointer position to an item index, or -1 outside the rows. One pixel is taken off for
    // the frame: y 35 with 16-pixel rows and top 3 gives 34 / 16 + 3 = 5. The bounds test is
    // needed because captured mouse messages can carry positions outside the window.
    auto row_at = [&](LPARAM p) {
        int y = y_of(p) - 1;
        RECT r = client_of(d);
        if (x_of(p) < 0 || x_of(p) >= r.width() || y < 0 || y >= r.height() - 2) return -1;
        int row = y / s->list.item_height + s->list.top;
        return row < static_cast<int>(s->list.items.size()) ? row : -1;
    };
    switch (msg) {
        case WM_ERASEBKGND: return 1;
        case WM_MOUSEMOVE: {
            int row = row_at(lp);
            // Leaving the rows keeps the last highlight, and moving within one row causes no
            // repaint.
            if (row >= 0 && row != s->hot) {
                s->hot = row;
                invalidate_rect(d, nullptr, 0);
            }
            return 0;
        }
        case WM_LBUTTONDOWN: {
            // A press outside the list closes it without a choice.
            if (row_at(lp) < 0) combo_close(combo, *s, false);
            return 0;
        }
        case WM_LBUTTONUP: {
            int row = row_at(lp);
            // A release outside the rows leaves the list open. This matters for the click that
            // opens it: the press on the field sets the capture, so its release arrives here,
            // still over the field.
            if (row >= 0) {
                s->hot = row;
                combo_close(combo, *s, true);
            }
            return 0;
        }
        case WM_PAINT: {
            bool owner = combo_owner_drawn(combo);
            paint_with(d, [&](HDC hdc, RECT r) {
                fill_rect(hdc, r, get_sys_color(COLOR_WINDOW));
                frame_rect(hdc, r, get_sys_color(COLOR_WINDOWFRAME));
                int y = 1;
                for (int i = s->list.top; i < static_cast<int>(s->list.items.size()) && y < r.bottom - 1; ++i) {
                    RECT row{1, y, r.right - 1, y + s->list.item_height};
                    // The highlight follows hot rather than the selection, which does not change
                    // until the list is closed with accept.
                    draw_item(combo, hdc, s->list, i, row, owner, ODT_COMBOBOX, i == s->hot, false, 0);
                    y += s->list.item_height;
                }
            });
            return 0;
        }
        default: return def_window_proc(d, msg, wp, lp);
    }
}

LRESULT combo_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    ComboState* s = state<ComboState>(h);
    if (!s) return 0;
    if (msg == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
        // The height given at creation covers the field and the drop list together. It is saved
        // here, before the window is shrunk to the field alone below.
        s->dropped_height = cs->cy;
        s->measured = true;
        if (combo_owner_drawn(h)) {
            // The selection field first, then the list's items, as desktop code expects.
            int field = measure(h, ODT_COMBOBOX, -1, 16);
            s->list.item_height = measure(h, ODT_COMBOBOX, 0, 16);
            // The 6 extra pixels leave room for the edge and margins around the item; a measured
            // height of 16 gives 22, the same as the fixed height below.
            s->field_height = field + 6;
        } else {
            s->field_height = 22;
        }
        RECT r = client_of(h);
        set_window_pos(h, nullptr, 0, 0, r.width(), s->field_height, SWP_NOMOVE | SWP_NOZORDER);
        return 0;
    }
    auto op = [&](Op o) {
        LRESULT r = list_op(s->list, o, wp, lp, CB_ERR);
        invalidate_rect(h, nullptr, 0);
        return r;
    };
    switch (msg) {
        case CB_ADDSTRING: return op(Op::add);
        case CB_INSERTSTRING: return op(Op::insert);
        case CB_DELETESTRING: return op(Op::remove);
        case CB_RESETCONTENT: return op(Op::reset);
        case CB_GETCOUNT: return list_op(s->list, Op::count, wp, lp, CB_ERR);
        case CB_GETCURSEL: return list_op(s->list, Op::get_sel, wp, lp, CB_ERR);
        case CB_SETCURSEL: return op(Op::set_sel);
        case CB_GETLBTEXT: return list_op(s->list, Op::get_text, wp, lp, CB_ERR);
        case CB_GETLBTEXTLEN: return list_op(s->list, Op::get_text_len, wp, lp, CB_ERR);
        case CB_GETITEMDATA: return list_op(s->list, Op::get_data, wp, lp, CB_ERR);
        case CB_SETITEMDATA: return list_op(s->list, Op::set_data, wp, lp, CB_ERR);
        case CB_FINDSTRINGEXACT: return list_op(s->list, Op::find_exact, wp, lp, CB_ERR);
        case CB_SETITEMHEIGHT:
            // An index of -1 means the selection field, which resizes the window at once: 20 makes
            // it 26 pixels high. Any other index sets the one height shared by all list rows.
            if (static_cast<std::intptr_t>(wp) == -1) {
                if (lp <= 0 || lp > 255) return CB_ERR;
                s->field_height = static_cast<int>(lp) + 6;
                RECT r = client_of(h);
                set_window_pos(h, nullptr, 0, 0, r.width(), s->field_height, SWP_NOMOVE | SWP_NOZORDER);
                return 0;
            }
            return op(Op::set_height);
        case CB_GETITEMHEIGHT:
            return static_cast<std::intptr_t>(wp) == -1 ? s->field_height - 6 : s->list.item_height;
        case CB_SHOWDROPDOWN:
            if (wp) combo_open(h, *s);
            else combo_close(h, *s, false);
            return 1;
        case CB_GETDROPPEDSTATE: return s->drop ? 1 : 0;
        case 0x03F1: /* scripted pick: open, choose, close, as a click would */
            if (!s->list.valid(wp)) return CB_ERR;
            combo_open(h, *s);
            // Must come after combo_open, which resets hot to the current selection.
            s->hot = static_cast<int>(wp);
            combo_close(h, *s, true);
            return 0;
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_ERASEBKGND: return 1;
        case WM_SETFOCUS: s->focused = true; invalidate_rect(h, nullptr, 0); notify_command(h, CBN_SETFOCUS); return 0;
        case WM_KILLFOCUS:
            s->focused = false;
            // Losing focus cancels an open list, so CBN_SELENDCANCEL and CBN_CLOSEUP reach the
            // parent before CBN_KILLFOCUS.
            combo_close(h, *s, false);
            invalidate_rect(h, nullptr, 0);
            notify_command(h, CBN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN:
            set_focus(h);
            if (s->drop) combo_close(h, *s, false);
            else combo_open(h, *s);
            return 0;
        case WM_KEYDOWN: {
            int n = static_cast<int>(s->list.items.size());
            // F4 toggles the list and accepts the highlight on closing. It is handled before the
            // check for no items, so an empty list can be opened and closed too.
            if (wp == VK_F4) {
                if (s->drop) combo_close(h, *s, true);
                else combo_open(h, *s);
                return 0;
            }
            if (s->drop && (wp == VK_RETURN || wp == VK_ESCAPE)) {
                combo_close(h, *s, wp == VK_RETURN);
                return 0;
            }
            if (n == 0) return 0;
            // While the list is open the keys move the highlight; while it is closed they move the
            // selection itself.
            int sel = s->drop ? s->hot : s->list.selected;
            switch (wp) {
                case VK_UP: case VK_LEFT: sel = std::max(0, sel - 1); break;
                case VK_DOWN: case VK_RIGHT: sel = std::min(n - 1, sel + 1); break;
                case VK_HOME: sel = 0; break;
                case VK_END: sel = n - 1; break;
                default: return 0;
            }
            if (s->drop) {
                // Only the highlight moves here, with no CBN_SELCHANGE; Return or F4 commits it
                // and Escape drops it.
                s->hot = sel;
                keep_visible(s->list, std::max(1, client_of(s->drop).height() / s->list.item_height));
                invalidate_rect(s->drop, nullptr, 0);
            } else {
                // With the list closed each key press selects at once and notifies the parent.
                combo_select(h, *s, sel, true);
            }
            return 0;
        }
        case WM_DESTROY:
            // The drop list belongs to the root window, so it would outlive the combo box if it
            // were not destroyed here. No closing notifications are sent on this path.
            if (s->drop) {
                HWND drop = s->drop;
                s->drop = nullptr;
                destroy_window(drop);
            }
            return 0;
        case WM_PAINT: {
            bool owner = combo_owner_drawn(h);
            bool enabled = is_window_enabled(h);
            paint_with(h, [&](HDC hdc, RECT r) {
                RECT e = r;
                fill_rect(hdc, r, get_sys_color(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
                draw_edge(hdc, &e, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
                int arrow_w = 17;
                RECT arrow{e.right - arrow_w, e.top, e.right, e.bottom};
                fill_rect(hdc, arrow, get_sys_color(COLOR_BTNFACE));
                RECT ae = arrow;
                draw_edge(hdc, &ae, s->drop ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
                int cx = arrow.left + arrow_w / 2, cy = arrow.top + arrow.height() / 2 - 1;
                COLORREF ac = get_sys_color(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
                // Draws the arrow as four one-pixel rows, 7, 5, 3 and 1 pixels wide, each one
                // pixel shorter on both sides than the row above.
                for (int i = 0; i < 4; ++i) fill_rect(hdc, {cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1}, ac);
                RECT field{e.left + 1, e.top + 1, arrow.left - 1, e.bottom - 1};
                // The field is highlighted only while the list is closed; once it opens, the
                // highlight is shown in the list instead.
                bool show_selected = s->focused && !s->drop && enabled;
                // Passes the selection even when it is -1, which draws an empty field.
                // ODS_COMBOBOXEDIT lets an owner-drawing parent tell the field from a list row.
                draw_item(h, hdc, s->list, s->list.selected, field, owner, ODT_COMBOBOX, show_selected, show_selected && !owner,
                          ODS_COMBOBOXEDIT);
            });
            return 0;
        }
        case WM_ENABLE: invalidate_rect(h, nullptr, 0); return 0;
        default: return def_window_proc(h, msg, wp, lp);
    }
}

}  // namespace

// Registers the three window classes, reusing one structure so that all share the same background.
// This has to run before any of these controls is created, and combo_open depends on the drop
// list's class as well.
void register_list_controls() {
    WNDCLASS wc;
    wc.background = COLOR_WINDOW;
    wc.lpfnWndProc = listbox_proc;
    wc.lpszClassName = WC_LISTBOX;
    register_class(wc);
    wc.lpfnWndProc = combo_proc;
    wc.lpszClassName = WC_COMBOBOX;
    register_class(wc);
    wc.lpfnWndProc = drop_proc;
    wc.lpszClassName = kDropClass;
    register_class(wc);
}

}  // namespace host::win::detail
