#pragma once
// Helpers every built-in control uses: its state, notifying its parent, its colours.
#include <string>

#include "core.h"
#include "host/window/controls.h"
#include "host/window/paint.h"
#include "text.h"

namespace host::win::detail {

template <typename State>
State* state(HWND hwnd) {
    Window* w = find_window_object(hwnd);
    if (!w) return nullptr;
    if (!w->control) w->control = std::make_unique<State>();
    return dynamic_cast<State*>(w->control.get());
}

inline DWORD style_of(HWND hwnd) { return static_cast<DWORD>(get_window_long_ptr(hwnd, GWL_STYLE)); }

inline void notify_command(HWND hwnd, WORD code) {
    HWND parent = get_parent(hwnd);
    if (parent)
        send_message(parent, WM_COMMAND, make_wparam(static_cast<WORD>(get_dlg_ctrl_id(hwnd)), code),
                     reinterpret_cast<LPARAM>(hwnd));
}

// Sends WM_NOTIFY with the record (its header filled here) and returns the answer.
template <typename Record>
LRESULT notify(HWND hwnd, UINT code, Record& record) {
    NMHDR& hdr = reinterpret_cast<NMHDR&>(record);
    hdr.hwndFrom = hwnd;
    hdr.idFrom = static_cast<UINT_PTR>(get_dlg_ctrl_id(hwnd));
    hdr.code = code;
    HWND parent = get_parent(hwnd);
    return parent ? send_message(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&record)) : 0;
}

inline LRESULT notify_plain(HWND hwnd, UINT code) {
    NMHDR hdr;
    return notify(hwnd, code, hdr);
}

inline COLORREF text_color_for(HWND hwnd) {
    return get_sys_color(is_window_enabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
}

inline RECT client_of(HWND hwnd) {
    RECT r;
    get_client_rect(hwnd, &r);
    return r;
}

// Paints through begin/end paint, the painter getting the DC and the client rectangle.
template <typename Painter>
void paint_with(HWND hwnd, Painter&& painter) {
    PAINTSTRUCT ps;
    HDC hdc = begin_paint(hwnd, &ps);
    if (hdc) {
        set_bk_mode(hdc, TRANSPARENT);
        painter(hdc, client_of(hwnd));
    }
    end_paint(hwnd, &ps);
}

// Width of text in the controls' default font.
inline int text_width(std::u16string_view text) { return text_width(text, kDefaultTextHeight, false); }

inline std::u16string text_of(HWND hwnd) { return get_window_text(hwnd); }

void register_control_classes();

}  // namespace host::win::detail
