// m3windemo: a small dialog for trying the display back ends. A press on "Press" turns
// the panel green and prints "pressed"; the program then ends after a moment.
//
//   m3windemo [--script FILE]     (M3_DISPLAY=desktop|headless chooses the back end)
#include <cstdio>
#include <string>

#include "host/win.h"

namespace {

using namespace host::win;

// Shows one modal dialog and turns the way it ended into the exit code. main() takes the script
// option out of the arguments, starts a display, then blocks in the dialog call while demo_proc
// handles its messages. The state is g_pressed: the press handler sets it and invalidates the
// panel, and the WM_DRAWITEM that follows picks the colour from it.
constexpr int kPanel = 100, kPress = 101;
bool g_pressed = false;

const DialogItemTemplate kItems[] = {
    {WC_STATIC, u"Press the button.", 102, SS_LEFT, 20, 16, 200, 18},
    {WC_BUTTON, u"Press", kPress, WS_TABSTOP | BS_DEFPUSHBUTTON, 20, 60, 100, 30},
    {WC_BUTTON, u"Close", IDCANCEL, WS_TABSTOP, 130, 60, 100, 30},
    {WC_STATIC, u"", kPanel, SS_OWNERDRAW, 20, 110, 210, 80},
};
const DialogTemplate kDemo{WS_POPUP | WS_CAPTION | WS_SYSMENU, u"Window demo", 250, 210, kItems};

INT_PTR demo_proc(HWND d, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_INITDIALOG: return 1;
        case WM_DRAWITEM: {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
            fill_rect(dis->hDC, dis->rcItem, g_pressed ? rgb(0, 200, 0) : rgb(200, 0, 0));
            return 1;
        }
        case WM_COMMAND:
            // The g_pressed test makes later presses do nothing, so the word is printed once and
            // the 1500 ms timer is not started again.
            if (loword(w) == kPress && !g_pressed) {
                g_pressed = true;
                std::puts("pressed");
                // Without the flush, a program reading through a pipe might not see the word until
                // exit.
                std::fflush(stdout);
                set_dlg_item_text(d, 102, u"Pressed.");
                invalidate_rect(get_dlg_item(d, kPanel), nullptr, 1);
                set_timer(d, 1, 1500, nullptr);
            }
            if (loword(w) == IDCANCEL) end_dialog(d, IDCANCEL);
            return 1;
        case WM_TIMER: end_dialog(d, IDOK); return 1;
        default: return 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!take_script_option(argc, argv, &error)) {
        std::fprintf(stderr, "m3windemo: %s\n", error.c_str());
        return 2;
    }
    host::Status started = start_display(preferred_backend());
    if (!started) {
        std::fprintf(stderr, "m3windemo: %s\n", started.message().c_str());
        return 2;
    }
    INT_PTR result = dialog_box_indirect_param(kDemo, nullptr, demo_proc, 0);
    if (!script_error().empty()) std::fprintf(stderr, "m3windemo: %s\n", script_error().c_str());
    // A press gives 0 through the timer's IDOK, and Close gives 1. A script error is printed but
    // does not change the code by itself.
    return result == IDOK ? 0 : 1;
}
