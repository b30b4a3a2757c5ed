/*
 * Runs the status window on a Win32-style window system: a frame whose client area is filled by a
 * dialog, the view. Setters, close requests and input lines become actions in a mutex-guarded
 * queue; a posted message makes the frame's procedure run them in order on the window thread. In
 * the other direction, button clicks and the frame's close command end in command(), which calls
 * the monitor. attach must come before that, as commands without a monitor are dropped.
 */
#include "status_window.h"

#include <cstdio>
#include <cstdlib>

#include "host/codepage.h"
#include "statusmon/status_texts.h"
#include "view_template.h"

namespace statusmon {

using namespace host::win;

namespace {

constexpr char16_t kClassName[] = u"ZephPrtSmon";
constexpr DWORD kFrameStyle = 0xC20000;   // caption and minimise box, no system menu
constexpr DWORD kFrameExStyle = 0x100;    // raised edge
constexpr UINT kRunQueued = WM_APP + 1;   // the window thread takes what was queued
constexpr int kCornerGap = 2;             // pixels between the frame and the work area's edges

std::string escaped(const std::u16string& text) {
    std::string out;
    for (const char c : host::utf16_to_utf8(text)) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

// Reads the window's own style bits, so a control in a hidden frame still reports its own
// visibility.
bool has_style(HWND hwnd, DWORD style) {
    return (static_cast<DWORD>(get_window_long_ptr(hwnd, GWL_STYLE)) & style) != 0;
}

// Null until WM_CREATE has stored the pointer, which is why frame_proc tests it before use.
StatusWindow* window_of(HWND hwnd) { return reinterpret_cast<StatusWindow*>(get_window_long_ptr(hwnd, GWLP_USERDATA)); }

}  // namespace

std::unique_ptr<StatusWindow> StatusWindow::create() {
    WNDCLASS wc;
    wc.lpfnWndProc = &StatusWindow::frame_proc;
    wc.background = COLOR_WINDOW;
    wc.lpszClassName = kClassName;
    WNDCLASS existing;
    // The class is registered once per process; a later window finds it and reuses it.
    if (!get_class_info(kClassName, &existing) && register_class(wc) == 0) return nullptr;

    std::unique_ptr<StatusWindow> window(new StatusWindow);
    const std::u16string title(load_string(IDS_TITLE));
    // WM_CREATE is handled inside this call and receives the object as its creation parameter, so
    // frame_ and view_ are set when it returns. place_in_work_area relies on both.
    const HWND frame = create_window(kFrameExStyle, kClassName, title, kFrameStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, nullptr, 0, nullptr, window.get());
    if (frame == nullptr) return nullptr;
    window->place_in_work_area();
    return window;
}

StatusWindow::~StatusWindow() {
    // The frame may be gone already, through a close request for example.
    if (is_window(frame_)) destroy_window(frame_);
}

// The frame's outer size follows the view's, one menu bar taller; its bottom-right corner
// sits just inside the work area's.
void StatusWindow::place_in_work_area() {
    RECT view{};
    get_client_rect(view_, &view);
    const int width = view.right - view.left;
    const int height = view.bottom - view.top + kMenuBarHeight;
    const RECT work = get_work_area();
    // A view of 348 by 268 in a work area ending at (1024, 738) gives a frame of 348 by 287 at x =
    // 1024 - 2 - 348 = 674, y = 738 - 2 - 287 = 449. The new size brings WM_SIZE, which stretches
    // the view over the client area.
    set_window_pos(frame_, nullptr, work.right - kCornerGap - width, work.bottom - kCornerGap - height, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT StatusWindow::frame_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    StatusWindow* self = window_of(hwnd);
    switch (msg) {
        case WM_CREATE: {
            self = static_cast<StatusWindow*>(reinterpret_cast<CREATESTRUCT*>(lp)->lpCreateParams);
            set_window_long_ptr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            self->frame_ = hwnd;
            self->view_ = create_dialog_indirect_param(view_template(), hwnd, &StatusWindow::view_proc,
                                                       reinterpret_cast<LPARAM>(self));
            // Returning -1 makes the window's creation fail, so create() returns nullptr when the
            // view cannot be made.
            return self->view_ == nullptr ? -1 : 0;
        }
        case WM_SIZE:
            // A size message can come before the view exists.
            if (self && self->view_) {
                RECT client{};
                get_client_rect(hwnd, &client);
                move_window(self->view_, 0, 0, client.right - client.left, client.bottom - client.top, 1);
            }
            return 0;
        case kRunQueued:
            if (self) self->run_queued();
            return 0;
        case WM_SYSCOMMAND:
            // The system uses the low four bits of a system command itself, so they are masked off
            // before comparing. Other commands, such as minimise, go on to the default procedure.
            if ((wp & 0xFFF0) == SC_CLOSE) {
                if (self) self->command(IDC_BUTTON);
                return 0;
            }
            break;
        case WM_CLOSE:
            // The close command cancels like the button; the window itself stays until the
            // writer closes it. Only a finished input script ends a headless run here.
            if (script_finished()) {
                destroy_window(hwnd);
            } else if (self) {
                self->command(IDC_BUTTON);
            }
            return 0;
        case WM_DESTROY:
            // Ends the message loop that main runs.
            post_quit_message(1);
            return 0;
        default:
            break;
    }
    return def_window_proc(hwnd, msg, wp, lp);
}

INT_PTR StatusWindow::view_proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG: {
            // The dialog keeps the StatusWindow pointer handed over at its creation, for the
            // clicks to come.
            set_window_long_ptr(dialog, DWLP_USER, lp);
            // Started by the job, the window comes to the front over whatever has the user.
            const HWND frame = get_parent(dialog);
            set_foreground_window(frame);
            bring_window_to_top(frame);
            // A nonzero result lets the system set the initial keyboard focus.
            return 1;
        }
        case WM_COMMAND:
            // The high word holds the notification and the low word the control's id;
            // notifications other than clicks are swallowed.
            if (host::win::hiword(wp) == BN_CLICKED) {
                auto* self = reinterpret_cast<StatusWindow*>(get_window_long_ptr(dialog, DWLP_USER));
                if (self) self->command(loword(wp));
            }
            return 1;
        default:
            return 0;
    }
}

// Common end of real clicks, "click" input lines and the close command. Ids other than the two
// buttons do nothing.
void StatusWindow::command(int id) {
    if (monitor_ == nullptr) return;
    if (id == IDC_BUTTON) monitor_->on_cancel();
    if (id == IDC_RETRY) monitor_->on_retry();
}

void StatusWindow::queue(std::function<void()> action) {
    {
        std::lock_guard lock(mutex_);
        queued_.push_back(std::move(action));
    }
    // Posted after the action is stored, so the window thread finds it. The message carries no
    // data: one run may empty the queue for several messages, and the later ones then find nothing
    // to do.
    post_message(frame_, kRunQueued, 0, 0);
}

// Takes one action at a time and runs it with the mutex released. An action that leads back to
// queue() would otherwise lock the same non-recursive mutex twice, and other threads would wait
// while it runs.
void StatusWindow::run_queued() {
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard lock(mutex_);
            if (queued_.empty()) return;
            action = std::move(queued_.front());
            queued_.pop_front();
        }
        action();
        if (!is_window(frame_)) return;  // closed by what it did
    }
}

void StatusWindow::set_title(const std::u16string& title) {
    // The text is captured by value, because the caller's string may be gone when the window
    // thread gets here.
    queue([this, title] { set_window_text(frame_, title); });
}

void StatusWindow::set_control_text(int id, const std::u16string& text) {
    queue([this, id, text] { set_dlg_item_text(view_, id, text); });
}

void StatusWindow::enable_control(int id, bool enabled) {
    queue([this, id, enabled] { enable_window(get_dlg_item(view_, id), enabled ? 1 : 0); });
}

void StatusWindow::show_control(int id, bool shown) {
    queue([this, id, shown] { show_window(get_dlg_item(view_, id), shown ? SW_SHOW : SW_HIDE); });
}

void StatusWindow::show_frame(bool shown) {
    queue([this, shown] {
        show_window(frame_, shown ? SW_SHOW : SW_HIDE);
        // Paints at once instead of waiting for the next paint message.
        if (shown) update_window(frame_);
    });
}

void StatusWindow::post_close() {
    // Destroys the frame directly, since WM_CLOSE would normally be turned into a cancel. Changes
    // queued earlier are carried out first.
    queue([this] { destroy_window(frame_); });
}

void StatusWindow::post_input(std::string line) {
    queue([this, line = std::move(line)] { run_input(line); });
}

void StatusWindow::run_input(const std::string& line) {
    if (line == "close") {
        destroy_window(frame_);
        return;
    }
    // Searching backwards from position 0 can match just there, so this is a prefix test. For
    // "click 7" atoi reads from offset 6 and gives 7; text without a number gives 0.
    if (line.rfind("click ", 0) == 0) {
        // The button's command, as its click sends it (the hidden Retry button included).
        const int id = std::atoi(line.c_str() + 6);
        // Sent rather than posted: view_proc and command() have finished when this returns.
        send_message(view_, WM_COMMAND, make_wparam(static_cast<WORD>(id), BN_CLICKED),
                     reinterpret_cast<LPARAM>(get_dlg_item(view_, id)));
    } else if (line == "state") {
        std::fputs(describe().c_str(), stdout);
    } else if (line.rfind("png ", 0) == 0) {
        const auto painted = render_window_png(frame_, line.substr(4));
        std::printf("%s\n", painted ? "painted" : painted.message().c_str());
    }
    // Standard output may be a pipe, which is buffered; without the flush a reader would wait for
    // its answer.
    std::fflush(stdout);
}

// Reads the live controls, so changes still waiting in the queue do not show.
std::string StatusWindow::describe() const {
    const auto text = [this](int id) { return escaped(get_dlg_item_text(view_, id)); };
    std::string out;
    out += "title=" + escaped(get_window_text(frame_)) + "\n";
    out += "document=" + text(IDC_DOCUMENT) + "\n";
    out += "message=" + text(IDC_MESSAGE) + "\n";
    out += "button=" + text(IDC_BUTTON) + "\n";
    out += std::string("button_enabled=") + (is_window_enabled(get_dlg_item(view_, IDC_BUTTON)) ? "1" : "0") + "\n";
    out += std::string("retry_shown=") + (has_style(get_dlg_item(view_, IDC_RETRY), WS_VISIBLE) ? "1" : "0") + "\n";
    out += std::string("frame_shown=") + (has_style(frame_, WS_VISIBLE) ? "1" : "0") + "\n";
    out += "end\n";
    return out;
}

}  // namespace statusmon
