#pragma once
// Windows, messages and the message loop.
//
// Threads: a window belongs to the thread that created it, and each thread has its own
// message queue. post_message queues on the window's thread from any thread;
// send_message calls the procedure at once on the same thread, and from another thread
// waits until the window's thread takes the message in get_message / peek_message (or a
// modal loop). Window procedures are always called on their window's thread.
//
// Every call checks its handles: a stale or foreign HWND fails (FALSE, 0 or nullptr)
// with last error kErrorInvalidWindowHandle; host::last_error() reads it.
//
// Coordinates: a window's position is relative to its parent's client area (screen for
// top-level windows). Windows have no non-client area: the client rectangle is the
// window rectangle at (0, 0); a top-level caption is drawn by the display back end.
#include <string>
#include <string_view>

#include "host/window/messages.h"

namespace host::win {

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbWndExtra = 0;   // dialogs reserve DWLP_* slots themselves; kept for callers
    void* hInstance = nullptr;
    HICON hIcon = nullptr;
    int background = COLOR_WINDOW;  // system colour index the default erase fills with; -1: none
    const char16_t* lpszClassName = nullptr;
};

// Classes are process-wide; names compare without regard to case. The built-in control
// classes are registered when the window system starts.
HOST_WINDOW_API ATOM register_class(const WNDCLASS& wc) noexcept;
HOST_WINDOW_API BOOL unregister_class(std::u16string_view name) noexcept;
HOST_WINDOW_API BOOL get_class_info(std::u16string_view name, WNDCLASS* out) noexcept;
HOST_WINDOW_API std::u16string get_class_name(HWND hwnd);

// `parent` is the parent of a WS_CHILD window and the owner of any other; `id` is a
// child's control id. Sends WM_CREATE (lParam: CREATESTRUCT*); a WM_CREATE answer of
// -1 destroys the window and returns nullptr.
HOST_WINDOW_API HWND create_window(DWORD ex_style, std::u16string_view class_name, std::u16string_view text,
                                   DWORD style, int x, int y, int width, int height, HWND parent, int id,
                                   void* instance, void* param) noexcept;
// Sends WM_DESTROY (parent first, then children) and WM_NCDESTROY, destroys owned windows
// first; the handle is stale afterwards.
HOST_WINDOW_API BOOL destroy_window(HWND hwnd) noexcept;
HOST_WINDOW_API BOOL is_window(HWND hwnd) noexcept;
HOST_WINDOW_API BOOL is_child(HWND parent, HWND hwnd) noexcept;

HOST_WINDOW_API HWND get_parent(HWND hwnd) noexcept;  // parent of a child, owner of a pop-up
HOST_WINDOW_API HWND get_window(HWND hwnd, UINT relation) noexcept;
HOST_WINDOW_API HWND get_ancestor_root(HWND hwnd) noexcept;  // the top-level window it lies in
HOST_WINDOW_API HWND get_dlg_item(HWND dialog, int id) noexcept;
HOST_WINDOW_API int get_dlg_ctrl_id(HWND hwnd) noexcept;
// Top-level windows of this process by class name and/or caption (empty: any).
HOST_WINDOW_API HWND find_window(std::u16string_view class_name, std::u16string_view caption) noexcept;

HOST_WINDOW_API BOOL set_window_text(HWND hwnd, std::u16string_view text) noexcept;
HOST_WINDOW_API std::u16string get_window_text(HWND hwnd);

HOST_WINDOW_API LONG_PTR get_window_long_ptr(HWND hwnd, int index) noexcept;
// GWLP_WNDPROC returns the previous procedure, for subclassing: the replacement passes
// what it does not handle to call_window_proc(previous, ...).
HOST_WINDOW_API LONG_PTR set_window_long_ptr(HWND hwnd, int index, LONG_PTR value) noexcept;
HOST_WINDOW_API LRESULT call_window_proc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;
HOST_WINDOW_API LRESULT def_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;

// Named properties (one pointer-sized value per name), removed with the window.
HOST_WINDOW_API BOOL set_prop(HWND hwnd, std::u16string_view name, LONG_PTR value) noexcept;
HOST_WINDOW_API LONG_PTR get_prop(HWND hwnd, std::u16string_view name) noexcept;
HOST_WINDOW_API LONG_PTR remove_prop(HWND hwnd, std::u16string_view name) noexcept;

// Geometry. get_window_rect is in screen coordinates.
HOST_WINDOW_API BOOL get_window_rect(HWND hwnd, RECT* out) noexcept;
HOST_WINDOW_API BOOL get_client_rect(HWND hwnd, RECT* out) noexcept;
HOST_WINDOW_API BOOL move_window(HWND hwnd, int x, int y, int width, int height, BOOL repaint) noexcept;
HOST_WINDOW_API BOOL set_window_pos(HWND hwnd, HWND insert_after, int x, int y, int width, int height,
                                    UINT flags) noexcept;
HOST_WINDOW_API BOOL client_to_screen(HWND hwnd, POINT* p) noexcept;
HOST_WINDOW_API BOOL screen_to_client(HWND hwnd, POINT* p) noexcept;
// The deepest visible window under a screen point (disabled ones included), or nullptr.
HOST_WINDOW_API HWND window_from_point(POINT screen) noexcept;
// The usable part of the screen (the display back end's desktop less any panels).
HOST_WINDOW_API RECT get_work_area() noexcept;

// Show and enable states. Hidden or disabled ancestors make a window invisible or
// unable to take input, whatever its own state.
HOST_WINDOW_API BOOL show_window(HWND hwnd, int command) noexcept;  // previous visibility
HOST_WINDOW_API BOOL is_window_visible(HWND hwnd) noexcept;
HOST_WINDOW_API BOOL enable_window(HWND hwnd, BOOL enable) noexcept;  // TRUE when it was disabled
HOST_WINDOW_API BOOL is_window_enabled(HWND hwnd) noexcept;

// Focus, capture and activation. Focus moves send WM_KILLFOCUS to the old window, then
// WM_SETFOCUS to the new one; the focus is refused to a disabled or hidden window.
HOST_WINDOW_API HWND set_focus(HWND hwnd) noexcept;  // previous focus
HOST_WINDOW_API HWND get_focus() noexcept;
HOST_WINDOW_API HWND set_capture(HWND hwnd) noexcept;
HOST_WINDOW_API BOOL release_capture() noexcept;
HOST_WINDOW_API HWND get_capture() noexcept;
HOST_WINDOW_API HWND get_active_window() noexcept;
HOST_WINDOW_API HWND set_active_window(HWND hwnd) noexcept;
// Raises the top-level window above the others and makes it active; for the desktop
// back end it also raises the real window.
HOST_WINDOW_API BOOL set_foreground_window(HWND hwnd) noexcept;
HOST_WINDOW_API HWND get_foreground_window() noexcept;
HOST_WINDOW_API BOOL bring_window_to_top(HWND hwnd) noexcept;

// Painting. The update region is kept as its bounding rectangle per window; rect nullptr
// means the whole client area. Invalidating a window invalidates the children it covers.
HOST_WINDOW_API BOOL invalidate_rect(HWND hwnd, const RECT* rect, BOOL erase) noexcept;
HOST_WINDOW_API BOOL validate_rect(HWND hwnd, const RECT* rect) noexcept;
HOST_WINDOW_API BOOL get_update_rect(HWND hwnd, RECT* out) noexcept;  // FALSE when nothing is invalid
// Sends WM_PAINT now to the window and its children that have an update region.
HOST_WINDOW_API BOOL update_window(HWND hwnd) noexcept;
// Valid only inside WM_PAINT: a DC clipped to the update region; validates it.
HOST_WINDOW_API HDC begin_paint(HWND hwnd, PAINTSTRUCT* ps) noexcept;
HOST_WINDOW_API BOOL end_paint(HWND hwnd, const PAINTSTRUCT* ps) noexcept;
// A DC on the whole client area outside WM_PAINT; release it with release_dc.
HOST_WINDOW_API HDC get_dc(HWND hwnd) noexcept;
HOST_WINDOW_API int release_dc(HWND hwnd, HDC hdc) noexcept;

// Messages.
HOST_WINDOW_API LRESULT send_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;
// Like send_message across threads, but gives up after timeout_ms: FALSE and
// kErrorTimeout, *result untouched.
HOST_WINDOW_API BOOL send_message_timeout(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT timeout_ms,
                                          LRESULT* result) noexcept;
// hwnd nullptr posts a thread message to the calling thread.
HOST_WINDOW_API BOOL post_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;
HOST_WINDOW_API void post_quit_message(int exit_code) noexcept;
// Waits for a message of this thread (sent messages are delivered while waiting, posted
// ones and timers and paints are returned). FALSE on WM_QUIT, -1 on a bad filter window.
// When the queue is empty the display back end is asked for input (see backend.h).
HOST_WINDOW_API BOOL get_message(MSG* msg, HWND filter, UINT min, UINT max) noexcept;
HOST_WINDOW_API BOOL peek_message(MSG* msg, HWND filter, UINT min, UINT max, UINT remove) noexcept;
HOST_WINDOW_API BOOL translate_message(const MSG* msg) noexcept;  // WM_KEYDOWN -> WM_CHAR
HOST_WINDOW_API LRESULT dispatch_message(const MSG* msg) noexcept;
// The loop of a thread: get, is_dialog_message for the given modeless dialogs (may be
// empty), translate, dispatch; returns the WM_QUIT exit code.
HOST_WINDOW_API int run_message_loop() noexcept;

// Timers: WM_TIMER (wParam the id) on the window's thread every elapse ms, or proc called.
HOST_WINDOW_API UINT_PTR set_timer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) noexcept;
HOST_WINDOW_API BOOL kill_timer(HWND hwnd, UINT_PTR id) noexcept;

// The input state of the calling thread, as the back end delivered it.
HOST_WINDOW_API short get_key_state(int virtual_key) noexcept;
HOST_WINDOW_API BOOL get_cursor_pos(POINT* out) noexcept;

// System colours and metrics.
HOST_WINDOW_API COLORREF get_sys_color(int index) noexcept;
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CYCAPTION = 4;
HOST_WINDOW_API int get_system_metrics(int index) noexcept;

// Milliseconds since the window system started (the MSG time base).
HOST_WINDOW_API DWORD message_time_now() noexcept;

}  // namespace host::win
