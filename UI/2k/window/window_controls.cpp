/*
 * Carries out the pages' control operations on real windows by sending the controls' own messages.
 * WindowControls resolves a control id to its window under the dialog, and where combo boxes, list
 * boxes, sliders and up-downs need different messages, kind() picks by window class. Two controls
 * are also subclassed, the palette and the sheet's tab: the former procedure is stored as a window
 * property, which serves both as the way to pass messages on and as the mark that the control is
 * already done.
 */
#include "window/window_controls.h"

#include <algorithm>

#include "host/window/controls.h"
#include "host/window/window.h"

namespace ui2k {

using namespace host::win;

namespace {

// Window class names compare without regard to case; folding A to Z is enough for the system's own
// names.
bool same_name(std::u16string_view a, std::u16string_view b) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
               return lower(x) == lower(y);
           });
}

}  // namespace

bool is_real_window(void* window) { return window != nullptr && is_window(static_cast<HWND>(window)) != 0; }

int scroll_source(void* dialog, std::intptr_t lparam) {
    if (!is_real_window(dialog)) return static_cast<int>(lparam);
    return get_dlg_ctrl_id(reinterpret_cast<HWND>(lparam));
}

void subclass_palette(void* dialog, int id, WNDPROC procedure) {
    if (!is_real_window(dialog) || procedure == nullptr) return;
    HWND palette = get_dlg_item(static_cast<HWND>(dialog), id);
    // A second pass would store the new procedure as the control's own, and a message would then
    // be passed back to the same procedure without end, so a palette that has the property is left
    // alone.
    if (palette == nullptr || get_prop(palette, kPaletteProcProp) != 0) return;
    const LONG_PTR own = get_window_long_ptr(palette, GWLP_WNDPROC);
    // The property is set before the procedure changes, so the new procedure finds it from its
    // first message on.
    set_prop(palette, kPaletteProcProp, own);
    set_window_long_ptr(palette, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
}

int palette_cell(HWND palette, std::intptr_t lparam) {
    RECT r{};
    if (!get_client_rect(palette, &r) || r.width() <= 0 || r.height() <= 0) return -1;
    const auto bits = static_cast<std::uintptr_t>(lparam);
    // The coordinates are signed 16-bit halves, so a word of 0xFFFF is -1 and falls outside rather
    // than far to the right.
    const int x = static_cast<std::int16_t>(bits & 0xFFFF), y = static_cast<std::int16_t>((bits >> 16) & 0xFFFF);
    if (x < 0 || y < 0 || x >= r.width() || y >= r.height()) return -1;
    // Row times 9 plus column, both 0 to 8. In a client area of 180 by 90, the point (50, 25)
    // gives row 25 * 9 / 90 = 2 and column 50 * 9 / 180 = 2, so cell 20.
    return (y * 9 / r.height()) * 9 + x * 9 / r.width();
}

HWND WindowControls::item(int id) const { return get_dlg_item(dialog_, id); }

bool WindowControls::has(int id) const { return item(id) != nullptr; }

WindowControls::Kind WindowControls::kind(int id) const {
    const std::u16string name = get_class_name(item(id));
    if (same_name(name, WC_COMBOBOX)) return Kind::Combo;
    if (same_name(name, WC_LISTBOX)) return Kind::ListBox;
    if (same_name(name, TRACKBAR_CLASS)) return Kind::Slider;
    if (same_name(name, UPDOWN_CLASS)) return Kind::UpDown;
    if (same_name(name, WC_LISTVIEW)) return Kind::ListView;
    return Kind::Other;
}

LRESULT WindowControls::send(int id, UINT message, WPARAM wparam, LPARAM lparam) const {
    return send_message(item(id), message, wparam, lparam);
}

bool WindowControls::shown(int id) const { return is_window_visible(item(id)) != 0; }
void WindowControls::show(int id, bool shown) { show_window(item(id), shown ? SW_SHOW : SW_HIDE); }
bool WindowControls::enabled(int id) const { return is_window_enabled(item(id)) != 0; }
void WindowControls::enable(int id, bool enabled) { enable_window(item(id), enabled ? 1 : 0); }
void WindowControls::focus(int id) { set_focus(item(id)); }

int WindowControls::focused() const {
    HWND focus = get_focus();
    return focus != nullptr && is_child(dialog_, focus) ? get_dlg_ctrl_id(focus) : 0;
}

int WindowControls::check(int id) const { return static_cast<int>(send(id, BM_GETCHECK, 0, 0)); }
void WindowControls::set_check(int id, int state) { send(id, BM_SETCHECK, static_cast<WPARAM>(state), 0); }

void WindowControls::clear_items(int id) {
    // List boxes and combo boxes use different message numbers for the same request; any class
    // other than a list box gets the combo message, here and in the item methods below.
    send(id, kind(id) == Kind::ListBox ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
}

void WindowControls::add_item(int id, std::u16string_view text) {
    // The view need not end in a null, but the message expects a terminated string.
    const std::u16string owned(text);
    send(id, kind(id) == Kind::ListBox ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(owned.c_str()));
}

int WindowControls::item_count(int id) const {
    const LRESULT n = send(id, kind(id) == Kind::ListBox ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
    return n < 0 ? 0 : static_cast<int>(n);
}

int WindowControls::selection(int id) const {
    const LRESULT n = send(id, kind(id) == Kind::ListBox ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
    return n < 0 ? -1 : static_cast<int>(n);
}

void WindowControls::select(int id, int index) {
    send(id, kind(id) == Kind::ListBox ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::u16string WindowControls::text(int id) const { return get_window_text(item(id)); }
void WindowControls::set_text(int id, std::u16string_view text) { set_window_text(item(id), text); }
void WindowControls::limit_text(int id, std::size_t limit) { send(id, EM_LIMITTEXT, limit, 0); }

int WindowControls::position(int id) const {
    if (kind(id) == Kind::UpDown) return static_cast<int>(send(id, UDM_GETPOS32, 0, 0));
    return static_cast<int>(send(id, TBM_GETPOS, 0, 0));
}

void WindowControls::set_position(int id, int position) {
    // The up-down takes a 32-bit position in lparam; the slider's 1 in wparam asks for a redraw.
    if (kind(id) == Kind::UpDown) send(id, UDM_SETPOS32, 0, position);
    else send(id, TBM_SETPOS, 1, position);
}

void WindowControls::set_range(int id, int low, int high) {
    // TBM_SETRANGE packs both ends into the 16-bit halves of lparam, so a slider's range is
    // limited to 16 bits, unlike the up-down's.
    if (kind(id) == Kind::UpDown) send(id, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
    else send(id, TBM_SETRANGE, 1, make_lparam(low, high));
}

void WindowControls::set_columns(int id, const std::vector<std::u16string>& titles) {
    for (std::size_t i = 0; i < titles.size(); ++i) {
        LVCOLUMN column;
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.cx = 120;
        column.pszText = titles[i].c_str();
        column.iSubItem = static_cast<int>(i);
        send(id, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

void WindowControls::clear_rows(int id) { send(id, LVM_DELETEALLITEMS, 0, 0); }

void WindowControls::add_row(int id, const std::vector<std::u16string>& texts) {
    if (texts.empty()) return;
    const auto count = send(id, LVM_GETITEMCOUNT, 0, 0);
    std::vector<std::u16string> owned(texts);
    LVITEM row;
    row.mask = LVIF_TEXT;
    row.iItem = static_cast<int>(count);
    row.pszText = owned[0].data();
    // The list view answers with the index where the row went in. The cells are set by that index,
    // because a sorted list may not place the row at the end.
    const auto index = send(id, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
    if (index < 0) return;
    for (std::size_t i = 1; i < owned.size(); ++i) {
        LVITEM cell;
        cell.iSubItem = static_cast<int>(i);
        cell.pszText = owned[i].data();
        send(id, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&cell));
    }
}

void WindowControls::repaint(int id) { invalidate_rect(item(id), nullptr, 1); }

namespace {

constexpr const char16_t* kTabProcProp = u"M3TabProc";
constexpr int kSheetTabId = 0x3020;

// The sheet's tab control lies under the pages and paints its whole body, and the
// window system clips no sibling: after the tab paints, the page in front paints again.
LRESULT tab_procedure(HWND tab, UINT message, WPARAM wparam, LPARAM lparam) {
    auto own = reinterpret_cast<WNDPROC>(get_prop(tab, kTabProcProp));
    const LRESULT result = own ? call_window_proc(own, tab, message, wparam, lparam) : def_window_proc(tab, message, wparam, lparam);
    if (message == WM_PAINT) {
        HWND sheet = get_parent(tab);
        if (auto page = reinterpret_cast<HWND>(send_message(sheet, PSM_GETCURRENTPAGEHWND, 0, 0))) {
            invalidate_rect(page, nullptr, 1);
        }
    }
    return result;
}

}  // namespace

void WindowControls::brought_to_front() {
    HWND tab = get_dlg_item(get_parent(dialog_), kSheetTabId);
    // The property marks a tab that already has tab_procedure, so bringing pages to the front in
    // turn installs it once; a second install would make the procedure call itself.
    if (tab != nullptr && get_prop(tab, kTabProcProp) == 0) {
        set_prop(tab, kTabProcProp, get_window_long_ptr(tab, GWLP_WNDPROC));
        set_window_long_ptr(tab, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&tab_procedure));
    }
    // The page paints before its controls, so each control draws over the page's ground.
    invalidate_rect(dialog_, nullptr, 1);
}

}  // namespace ui2k
