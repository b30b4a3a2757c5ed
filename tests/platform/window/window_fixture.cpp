/*
 * Records what windows and dialogs receive, and runs the message loop for the tests to check it.
 * The recording procedures append to one shared log, and the query functions read it back filtered
 * by window and message. Posted messages reach the log only once a pump function dispatches them,
 * so a test clears the log, acts, pumps and then reads. Setup and teardown return the shared state
 * to empty around each test.
 */
#include "window_fixture.h"

#include <chrono>
#include <thread>

namespace wintest {

// Nothing locks the log, so a procedure on another thread must not record while a test reads.
std::vector<Logged>& log() {
    static std::vector<Logged> entries;
    return entries;
}

void record(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Logged l{hwnd, msg, wp, lp, {}};
    // lParam points at the sender's header, which need only live as long as the message, so it is
    // copied now and lp must not be followed later.
    if (msg == WM_NOTIFY && lp) l.notify = *reinterpret_cast<const NMHDR*>(lp);
    log().push_back(l);
}

std::vector<UINT> messages_of(HWND hwnd, const std::vector<UINT>& only) {
    std::vector<UINT> out;
    // A null window matches every window, and an empty filter every message.
    for (const Logged& l : log())
        if ((!hwnd || l.hwnd == hwnd) && (only.empty() || std::find(only.begin(), only.end(), l.msg) != only.end()))
            out.push_back(l.msg);
    return out;
}

std::vector<UINT> all_messages(const std::vector<UINT>& only) { return messages_of(nullptr, only); }

std::vector<std::string> commands_seen(HWND dialog) {
    std::vector<std::string> out;
    for (const Logged& l : log()) {
        if (l.hwnd != dialog) continue;
        if (l.msg == WM_COMMAND) out.push_back(std::to_string(loword(l.wp)) + ":" + std::to_string(hiword(l.wp)));
        if (l.msg == WM_NOTIFY) {
            // Common notification codes are negative numbers kept in an unsigned field; the cast
            // prints -2 and not 4294967294.
            out.push_back(std::to_string(l.notify.idFrom) + ":" + std::to_string(static_cast<int>(l.notify.code)));
        }
    }
    return out;
}

namespace {
LRESULT recording_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    record(h, m, w, l);
    return def_window_proc(h, m, w, l);
}
}  // namespace

const char16_t* recording_class() {
    static bool registered = [] {
        WNDCLASS wc;
        wc.lpfnWndProc = recording_proc;
        wc.lpszClassName = u"RecordingWindow";
        return register_class(wc) != 0;
    }();
    (void)registered;
    return u"RecordingWindow";
}

INT_PTR CALLBACK_record(HWND h, UINT m, WPARAM w, LPARAM l) {
    record(h, m, w, l);
    if (m == WM_INITDIALOG) return 1;
    if (m == WM_COMMAND && (loword(w) == IDOK || loword(w) == IDCANCEL)) {
        end_dialog(h, loword(w));
        return 1;
    }
    return 0;
}

bool pump_until(const std::function<bool()>& done, int limit_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    MSG msg;
    // The condition is tested before the first message and after each one. The deadline is looked
    // at only between messages, so a slow handler can overrun it.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (peek_message(&msg, nullptr, 0, 0, PM_REMOVE)) {
            translate_message(&msg);
            dispatch_message(&msg);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

void pump_pending() {
    MSG msg;
    while (peek_message(&msg, nullptr, 0, 0, PM_REMOVE)) {
        translate_message(&msg);
        dispatch_message(&msg);
    }
}

void WindowTest::SetUp() {
    set_idle_hook({});
    clear_input_script();
    log().clear();
}

void WindowTest::TearDown() {
    set_idle_hook({});
    clear_input_script();
    // Searches afresh each time, because destroying one window may take owned ones with it.
    // Windows of other threads cannot be destroyed here, so those threads must do it before the
    // test ends.
    for (HWND top = find_window({}, {}); top; top = find_window({}, {})) destroy_window(top);
    pump_pending();
    log().clear();
}

HWND WindowTest::make_top(int width, int height) {
    HWND h = create_window(0, recording_class(), u"Top", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 10, 10, width,
                           height, nullptr, 0, nullptr, nullptr);
    EXPECT_NE(h, nullptr);
    return h;
}

}  // namespace wintest
