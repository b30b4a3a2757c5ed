#pragma once
// Input as a user gives it, whichever back end or script it comes from: mouse events at a
// point of a top-level window, keys and characters to the focus.
#include <string>

#include "host/window/types.h"

namespace host::win::detail {

// `msg` is WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_LBUTTONDBLCLK, ...; `point`
// is in the top-level window's client coordinates.
void inject_mouse(HWND top, POINT point, UINT msg);
void inject_key(UINT virtual_key, bool down);
void inject_char(char16_t ch);
// The key state follows the key messages as the thread takes them from its queue.
void note_key(UINT virtual_key, bool down);

// The desktop back end (backend_sdl.cpp); absent when built without SDL2.
struct Desktop {
    virtual ~Desktop() = default;
    virtual bool pump() = 0;                  // true when it delivered input
    virtual void window_changed(HWND top) = 0;
    virtual void present() = 0;
};
Desktop* make_desktop(std::string* error);
bool desktop_probe();

}  // namespace host::win::detail
