// Sending, posting and the message loop; timers; the default window procedure.
#include <algorithm>
#include <chrono>

#include "core.h"
#include "input.h"
#include "host/last_error.h"
#include "host/window/controls.h"
#include "host/window/dialog.h"
#include "host/window/paint.h"

namespace host::win {
namespace detail {

// Carries messages to window procedures, directly on the window's own thread or through a
// per-thread queue whose mutex guards sent, posted, timer and quit state. send_across queues an
// item on the target's queue and waits, and deliver_one_sent on the target thread runs the
// procedure and publishes the result. get_message and peek_message share find_message, which looks
// at sent, posted, quit, paint and timer work in that order before it asks the back end for input.
// run_message_loop offers each window message to its dialog first, then translates and dispatches
// it, and def_window_proc supplies the default answers.
bool deliver_one_sent(ThreadQueue& q) {
    std::shared_ptr<SentMessage> item;
    {
        std::lock_guard lock(q.mutex);
        if (q.sent.empty()) return false;
        item = q.sent.front();
        q.sent.pop_front();
    }
    LRESULT result = 0;
    // The procedure runs with the queue unlocked, so it may send, post or set timers itself. A
    // window that is gone by now answers 0.
    if (Window* w = find_window_object(item->hwnd)) result = call_proc(*w, item->msg, item->wp, item->lp);
    {
        // Result and done change under the same mutex the sender's wait uses, so a sender that
        // sees done also sees the result.
        std::lock_guard lock(q.mutex);
        item->result = result;
        item->done = true;
    }
    // The sender waits on its own queue's condition.
    q.wake.notify_all();
    return true;
}

namespace {

// The sender waits on the target's queue condition for done; while waiting it answers
// messages sent to itself, so two threads sending to each other do not lock up.
bool send_across(Window& w, UINT msg, WPARAM wp, LPARAM lp, std::uint64_t timeout_ms, LRESULT* result) {
    // Shared ownership, because a sender that times out leaves while the target thread may still
    // be working on the item.
    auto item = std::make_shared<SentMessage>(SentMessage{w.handle, msg, wp, lp});
    ThreadQueue& target = queue_of(w.thread);
    ThreadQueue& mine = own_queue();
    {
        std::lock_guard lock(target.mutex);
        target.sent.push_back(item);
    }
    target.wake.notify_all();
    // A deadline of 0 means wait without limit.
    std::uint64_t deadline = timeout_ms ? now_ms() + timeout_ms : 0;
    for (;;) {
        {
            std::unique_lock lock(target.mutex);
            // The wait is cut into 5 ms slices so that the sender gets back regularly to serve its
            // own sent queue below.
            target.wake.wait_for(lock, std::chrono::milliseconds(5), [&] { return item->done; });
            if (item->done) {
                if (result) *result = item->result;
                return true;
            }
            if (deadline && now_ms() >= deadline) {
                // If the target has already taken the item, the erase finds nothing and the late
                // result is written to the shared item without a reader.
                std::erase(target.sent, item);
                item->abandoned = true;
                return false;
            }
        }
        // This runs after the target's mutex is released; holding it while procedures run here
        // would block the very thread being waited for.
        while (deliver_one_sent(mine)) {
        }
    }
}

bool matches_filter(const MSG& m, HWND filter, UINT min, UINT max) {
    if (filter && m.hwnd != filter && !is_child(filter, m.hwnd)) return false;
    // A range of 0 to 0 means no range at all, not message 0 alone.
    if (min == 0 && max == 0) return true;
    return m.message >= min && m.message <= max;
}

// The first window of this thread, parents before children and lower top-level windows
// first, that is visible and has something to paint.
HWND find_paint_window(HWND filter) {
    std::lock_guard lock(state_mutex());
    std::vector<HWND> stack;
    std::vector<HWND> tops = top_level_windows();
    // Pushed in reverse, so that the first entry of the list is the first one popped; the children
    // below are handled the same way.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) stack.push_back(*it);
    auto me = std::this_thread::get_id();
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        Window* w = find_window_object(h);
        // An invisible or dying window is dropped before its children are pushed, which leaves out
        // its whole subtree.
        if (!w || !(w->style & WS_VISIBLE) || w->destroying) continue;
        if (w->thread == me && !w->update.empty() && (!filter || h == filter || is_child(filter, h))) return h;
        for (auto c = w->children.rbegin(); c != w->children.rend(); ++c) stack.push_back(*c);
    }
    return nullptr;
}

bool take_due_timer(ThreadQueue& q, HWND filter, MSG* out) {
    std::lock_guard lock(q.mutex);
    std::uint64_t now = now_ms();
    for (Timer& t : q.timers) {
        if (t.due > now) continue;
        if (filter && t.hwnd != filter && !is_child(filter, t.hwnd)) continue;
        // The next due time counts from now, not from the missed one, so a late timer does not
        // fire in a burst: with a period of 100, due at 1000 and seen at 1350, it gives one
        // message and is due again at 1450.
        t.due = now + std::max<UINT>(t.elapse, USER_TIMER_MINIMUM);
        *out = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(now), {}};
        return true;
    }
    return false;
}

std::uint64_t ms_to_next_timer(ThreadQueue& q) {
    std::lock_guard lock(q.mutex);
    std::uint64_t now = now_ms();
    std::uint64_t best = UINT64_MAX;
    // An overdue timer counts as 0 to wait, and with no timers the result stays at UINT64_MAX.
    for (const Timer& t : q.timers) best = std::min(best, t.due > now ? t.due - now : 0);
    return best;
}

// One attempt to find a message. `wait` lets it block (in get_message).
enum class Found { message, quit, nothing };
Found find_message(MSG* msg, HWND filter, UINT min, UINT max, UINT remove, bool wait) {
    ThreadQueue& q = own_queue();
    for (;;) {
        // Sent messages are run here, inside the retrieval call, and are not returned to the
        // caller.
        while (deliver_one_sent(q)) {
        }
        {
            std::lock_guard lock(q.mutex);
            for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
                if (!matches_filter(*it, filter, min, max)) continue;
                *msg = *it;
                // A peek without PM_REMOVE leaves the message queued and the key state untouched,
                // so a key is noted once, when it is really taken.
                if (remove & PM_REMOVE) {
                    q.posted.erase(it);
                    if (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP)
                        note_key(static_cast<UINT>(msg->wParam), msg->message == WM_KEYDOWN);
                }
                return Found::message;
            }
            // Quit is a flag looked at after the posted messages, so matching ones still queued
            // come out first. It ignores the window filter and the range.
            if (q.quit) {
                *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0, static_cast<DWORD>(now_ms()), {}};
                if (remove & PM_REMOVE) q.quit = false;
                return Found::quit;
            }
        }
        // WM_PAINT is made here from the update regions instead of being queued, so several
        // invalidations of a window merge into one message.
        bool paint_wanted = (min == 0 && max == 0) || (WM_PAINT >= min && WM_PAINT <= max);
        if (paint_wanted) {
            if (HWND h = find_paint_window(filter)) {
                *msg = MSG{h, WM_PAINT, 0, 0, static_cast<DWORD>(now_ms()), {}};
                return Found::message;
            }
        }
        bool timer_wanted = (min == 0 && max == 0) || (WM_TIMER >= min && WM_TIMER <= max);
        if (timer_wanted && take_due_timer(q, filter, msg)) return Found::message;
        // Nothing queued: the display back end may bring input (or a script step).
        if (backend_idle(wait)) continue;
        if (!wait) return Found::nothing;
        // Taken before the lock below, because ms_to_next_timer locks the same mutex.
        std::uint64_t next = ms_to_next_timer(q);
        std::unique_lock lock(q.mutex);
        auto ready = [&] { return !q.posted.empty() || !q.sent.empty() || q.quit; };
        // At most 10 ms, so the back end is polled again soon. New update regions are not part of
        // ready either, and are found on the next round.
        std::uint64_t slice = std::min<std::uint64_t>(next, 10);
        q.wake.wait_for(lock, std::chrono::milliseconds(slice), ready);
    }
}

}  // namespace
}  // namespace detail

using namespace detail;

// A call on the window's own thread bypasses the queue; one from another thread blocks until the
// target has answered. An invalid window gives 0, which looks the same as a procedure's own 0.
LRESULT send_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    Window* w = checked(hwnd);
    if (!w) return 0;
    if (w->thread == std::this_thread::get_id()) return call_proc(*w, msg, wp, lp);
    LRESULT result = 0;
    send_across(*w, msg, wp, lp, 0, &result);
    return result;
}

BOOL send_message_timeout(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT timeout_ms, LRESULT* result) noexcept {
    Window* w = checked(hwnd);
    if (!w) return 0;
    if (w->thread == std::this_thread::get_id()) {
        LRESULT r = call_proc(*w, msg, wp, lp);
        if (result) *result = r;
        return 1;
    }
    // A timeout of 0 is raised to 1, since send_across would read 0 as no limit. On a timeout the
    // caller's result is left unwritten.
    if (!send_across(*w, msg, wp, lp, std::max<UINT>(1, timeout_ms), result)) {
        set_last_error(kErrorTimeout);
        return 0;
    }
    return 1;
}

BOOL post_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    try {
        ThreadQueue* q;
        if (hwnd) {
            Window* w = checked(hwnd);
            if (!w) return 0;
            q = &queue_of(w->thread);
        } else {
            // Without a window the message goes to the calling thread's own queue and arrives with
            // a null hwnd.
            q = &own_queue();
        }
        {
            std::lock_guard lock(q->mutex);
            q->posted.push_back(MSG{hwnd, msg, wp, lp, static_cast<DWORD>(now_ms()), {}});
        }
        q->wake.notify_all();
        return 1;
    } catch (...) {
        set_last_error(kErrorNotEnoughMemory);
        return 0;
    }
}

// Only records the request: a second call before the quit is taken replaces the exit code and does
// not add another quit.
void post_quit_message(int exit_code) noexcept {
    ThreadQueue& q = own_queue();
    {
        std::lock_guard lock(q.mutex);
        q.quit = true;
        q.quit_code = exit_code;
    }
    q.wake.notify_all();
}

// Has three outcomes: 0 for quit, -1 for a null msg or bad filter, 1 for a message. A loop that
// tests only for non-zero would take the error for a message.
BOOL get_message(MSG* msg, HWND filter, UINT min, UINT max) noexcept {
    if (!msg) {
        set_last_error(kErrorInvalidParameter);
        return -1;
    }
    if (filter && !checked(filter)) return -1;
    return find_message(msg, filter, min, max, PM_REMOVE, true) == Found::quit ? 0 : 1;
}

BOOL peek_message(MSG* msg, HWND filter, UINT min, UINT max, UINT remove) noexcept {
    if (!msg) {
        set_last_error(kErrorInvalidParameter);
        return 0;
    }
    if (filter && !checked(filter)) return 0;
    // A pending quit counts as a message here and returns 1, so the caller must look for WM_QUIT
    // itself.
    return find_message(msg, filter, min, max, remove, false) == Found::nothing ? 0 : 1;
}

BOOL translate_message(const MSG* msg) noexcept {
    if (!msg || msg->message != WM_KEYDOWN) return 0;
    WPARAM ch = 0;
    switch (msg->wParam) {
        case VK_BACK: ch = 8; break;
        case VK_TAB: ch = 9; break;
        case VK_RETURN: ch = 13; break;
        case VK_ESCAPE: ch = 27; break;
        default: return 0;
    }
    // The character is posted behind whatever is already queued, so it arrives after the key
    // message it came from.
    return post_message(msg->hwnd, WM_CHAR, ch, msg->lParam);
}

LRESULT dispatch_message(const MSG* msg) noexcept {
    if (!msg) return 0;
    // A timer with a callback goes straight to it and skips the window procedure, so it also works
    // without a window.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!msg->hwnd) return 0;
    Window* w = find_window_object(msg->hwnd);
    if (!w) return 0;
    LRESULT r = call_proc(*w, msg->message, msg->wParam, msg->lParam);
    // The handle is looked up afresh after the call, since the procedure may have destroyed the
    // window and left w dangling.
    if (msg->message == WM_PAINT) {
        // A procedure that did not paint still leaves the window valid, or it would be
        // asked again forever.
        if (Window* still = find_window_object(msg->hwnd)) {
            std::lock_guard lock(state_mutex());
            still->update = {};
        }
    }
    return r;
}

namespace {
// The outermost dialog a message's window lies in (a frame's dialog view included).
HWND dialog_for(HWND hwnd) {
    HWND found = nullptr;
    // The climb goes on only through WS_CHILD windows, so it ends at the top-level window and does
    // not cross to an owner. Each later match replaces the earlier one, which leaves the
    // outermost.
    for (HWND h = hwnd; h; h = (get_window_long_ptr(h, GWL_STYLE) & WS_CHILD) ? get_parent(h) : nullptr)
        if (get_window_long_ptr(h, DWLP_DLGPROC) || get_class_name(h) == WC_DIALOG) found = h;
    return found;
}
}  // namespace

int run_message_loop() noexcept {
    MSG msg;
    for (;;) {
        BOOL got = get_message(&msg, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(msg.wParam);
        if (got < 0) return -1;
        if (msg.hwnd) {
            HWND dialog = dialog_for(msg.hwnd);
            // A message the dialog has used must not be dispatched again, or the control would get
            // it twice.
            if (dialog && is_dialog_message(dialog, &msg)) continue;
        }
        translate_message(&msg);
        dispatch_message(&msg);
    }
}

UINT_PTR set_timer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) noexcept {
    try {
        ThreadQueue* q = &own_queue();
        if (hwnd) {
            Window* w = checked(hwnd);
            if (!w) return 0;
            q = &queue_of(w->thread);
        }
        std::lock_guard lock(q->mutex);
        // A timer with neither window nor id needs a made-up id that the caller can later pass to
        // kill_timer; the first is 0x7F01.
        if (!hwnd && id == 0) {
            static UINT_PTR next_id = 0x7F00;
            id = ++next_id;
        }
        UINT elapse = std::max<UINT>(elapse_ms, USER_TIMER_MINIMUM);
        // Setting a timer that already exists changes its period and callback and restarts its
        // countdown, so no second entry appears.
        for (Timer& t : q->timers)
            if (t.hwnd == hwnd && t.id == id) {
                t.elapse = elapse;
                t.proc = proc;
                t.due = now_ms() + elapse;
                return id ? id : 1;
            }
        q->timers.push_back(Timer{hwnd, id, elapse, proc, now_ms() + elapse});
        q->wake.notify_all();
        // Id 0 on a window is reported as 1 so that it does not look like failure; the timer
        // itself keeps id 0, and kill_timer must be given 0.
        return id ? id : 1;
    } catch (...) {
        set_last_error(kErrorNotEnoughMemory);
        return 0;
    }
}

BOOL kill_timer(HWND hwnd, UINT_PTR id) noexcept {
    ThreadQueue* q = &own_queue();
    if (hwnd) {
        Window* w = checked(hwnd);
        if (!w) return 0;
        q = &queue_of(w->thread);
    }
    std::lock_guard lock(q->mutex);
    auto before = q->timers.size();
    // Timer messages are produced on demand from this list, so removing the entry leaves none
    // waiting in the posted queue.
    std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (q->timers.size() == before) {
        set_last_error(kErrorInvalidParameter);
        return 0;
    }
    return 1;
}

LRESULT def_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    Window* w = find_window_object(hwnd);
    if (!w) {
        set_last_error(kErrorInvalidWindowHandle);
        return 0;
    }
    switch (msg) {
        case WM_SETTEXT: {
            const char16_t* text = reinterpret_cast<const char16_t*>(lp);
            {
                std::lock_guard lock(state_mutex());
                w->text = text ? text : u"";
            }
            invalidate_rect(hwnd, nullptr, 1);
            // The text of a top-level window also concerns the back end, which is told once the
            // state lock is released.
            if (!(w->style & WS_CHILD)) backend_window_changed(hwnd);
            return 1;
        }
        case WM_GETTEXT: {
            char16_t* buffer = reinterpret_cast<char16_t*>(lp);
            if (!buffer || wp == 0) return 0;
            std::lock_guard lock(state_mutex());
            // wp is the buffer size including the terminator: ten characters of text with wp 5
            // copy four, add the zero and return 4.
            std::size_t n = std::min<std::size_t>(w->text.size(), wp - 1);
            std::copy_n(w->text.begin(), n, buffer);
            buffer[n] = u'\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: {
            std::lock_guard lock(state_mutex());
            return static_cast<LRESULT>(w->text.size());
        }
        // The empty begin and end pair still erases the background and clears the update region,
        // so the window counts as painted.
        case WM_PAINT: {
            PAINTSTRUCT ps;
            begin_paint(hwnd, &ps);
            end_paint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            // A negative background means there is none to fill; the 0 makes begin_paint report
            // through fErase that erasing is still to be done.
            if (w->background < 0) return 0;
            RECT r;
            get_client_rect(hwnd, &r);
            fill_rect(reinterpret_cast<HDC>(wp), r, get_sys_color(w->background));
            return 1;
        }
        case WM_CLOSE: destroy_window(hwnd); return 0;
        case WM_SYSCOMMAND:
            // Closing goes through WM_CLOSE and not straight to destroy_window, so the window's
            // procedure can refuse or ask first.
            if ((wp & 0xFFF0) == SC_CLOSE) send_message(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_NCHITTEST: return HTCLIENT;
        case WM_HELP:
        case WM_CONTEXTMENU:
            // Unhandled help and context menu requests climb one parent at a time, each parent's
            // procedure getting a chance, until a top-level window ends the climb.
            if ((w->style & WS_CHILD) && w->parent) return send_message(w->parent, msg, wp, lp);
            return 0;
        case WM_MOUSEWHEEL:
            if ((w->style & WS_CHILD) && w->parent) return send_message(w->parent, msg, wp, lp);
            return 0;
        case WM_MOUSEACTIVATE: return 1;
        default: return 0;
    }
}

}  // namespace host::win
