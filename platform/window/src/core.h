#pragma once
// The window system's state: windows, classes, per-thread queues, and the focus,
// capture and activation of the one input desktop.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/window/window.h"

namespace host::win::detail {

// Per-control state a built-in class keeps (a control's "extra bytes").
struct ControlState {
    virtual ~ControlState() = default;
};

struct Window {
    HWND handle = nullptr;
    std::u16string class_name;
    WNDPROC proc = nullptr;
    int background = COLOR_WINDOW;
    UINT class_style = 0;
    DWORD style = 0;
    DWORD ex_style = 0;
    int id = 0;
    HWND parent = nullptr;  // WS_CHILD windows
    HWND owner = nullptr;   // pop-ups and overlapped windows
    std::vector<HWND> children;  // bottom to top
    RECT rect;  // relative to the parent's client area, or the screen
    std::u16string text;
    void* instance = nullptr;
    LONG_PTR user_data = 0;
    LONG_PTR dialog_slots[3] = {0, 0, 0};  // DWLP_MSGRESULT, DWLP_DLGPROC, DWLP_USER
    std::map<std::u16string, LONG_PTR> props;
    std::thread::id thread;
    RECT update;  // bounds of the update region, client coordinates; empty when valid
    bool erase = false;
    bool destroying = false;
    std::unique_ptr<ControlState> control;
    // Top-level windows only: the pixels the window and its children paint into.
    std::vector<std::uint32_t> surface;
    int surface_width = 0;
    int surface_height = 0;
    bool surface_dirty = true;
    std::uint64_t z_order = 0;  // top-level stacking: larger is higher
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    std::uint64_t due = 0;
};

struct SentMessage {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT result = 0;
    bool done = false;
    bool abandoned = false;
};

struct ThreadQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quit = false;
    int quit_code = 0;
    std::vector<Timer> timers;
};

// The lock over windows and classes. Procedures are never called with it held.
std::recursive_mutex& state_mutex();

Window* find_window_object(HWND hwnd);  // nullptr for stale and foreign handles
// As find_window_object, setting last error for a bad handle.
Window* checked(HWND hwnd);

ThreadQueue& queue_of(std::thread::id thread);
ThreadQueue& own_queue();

// Top-level windows from the lowest to the highest.
std::vector<HWND> top_level_windows();
HWND root_of(HWND hwnd);
// The window's client rectangle in its top-level window's client coordinates, and the
// part of it that is visible through its ancestors.
RECT rect_in_root(HWND hwnd);
RECT visible_rect_in_root(HWND hwnd);
bool visible_chain(HWND hwnd);
bool enabled_chain(HWND hwnd);

void ensure_surface(Window& top);
void mark_dirty(HWND hwnd);

// Delivers one sent message from another thread; true if there was one.
bool deliver_one_sent(ThreadQueue& q);
std::uint64_t now_ms();

// The built-in control classes register once, before the first window is made.
void ensure_builtin_classes();

// The display back end's share of a thread's idle time: pump input, run a script step.
// Returns true when it produced something (the loop should look again).
bool backend_idle(bool loop_waits);
// Called when a top-level window changes (shown, hidden, moved, destroyed, painted).
void backend_window_changed(HWND top);

// Sends without the checks of the public call (the window is known to be good).
LRESULT call_proc(Window& w, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace host::win::detail
