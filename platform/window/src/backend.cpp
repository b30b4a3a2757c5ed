// The display back ends' common part: which one runs, input injection, key state,
// rendering a window to pixels and PNG, and the input script.
#include "host/window/backend.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "control_util.h"
#include "host/codepage.h"
#include "dialog_internal.h"
#include "input.h"

namespace host::win {
namespace detail {
namespace {

// Turns mouse, key and text input into posted window messages, plays such input from a text
// script, and renders windows to PNG. backend_idle ties it together: an idle turn first presents
// and pumps the desktop, then tries the idle hook, then advances the script by one command. A
// script is parsed whole before it replaces the current one, and a failing command stops it and
// leaves its reason in the shared script state. Desktop work happens only after start_display has
// opened a desktop, and only on the thread that opened it.
std::atomic<Backend> g_backend{Backend::headless};
std::unique_ptr<Desktop> g_desktop;
std::thread::id g_desktop_thread;
// Indexed by virtual key. A held key is stored as 0x8000, which is negative as a short, so readers
// test for below zero. Only note_key writes here; inject_key just posts messages.
std::array<std::atomic<short>, 256> g_keys{};
// Screen coordinates. inject_mouse sets them before it looks for a target, so the cursor moves
// even when no window takes the event.
POINT g_cursor;
std::mutex g_cursor_mutex;

// ---- input script

struct Command {
    std::string verb;
    std::vector<std::string> args;
    std::string rest;  // the text after the first argument (type, expect-text)
    // Counted from 1 with blank and comment lines included, so errors match what an editor shows.
    int line = 0;
};

// One script with its progress. Loading or clearing assigns a whole new Script, which also resets
// the error, the snapshots and the window closed last.
struct Script {
    std::vector<Command> commands;
    std::size_t next = 0;
    bool loaded = false;
    bool stopped = false;
    std::string error;
    std::filesystem::path base;
    std::vector<std::filesystem::path> snapshots;
    // A time on the now_ms clock before which no further command runs; 0 means no wait is pending.
    std::uint64_t resume_at = 0;
    HWND closed = nullptr;  // the window auto-closed last, so it is closed once
};
std::recursive_mutex g_script_mutex;
Script g_script;

// Each verb with the fewest arguments it accepts. Extra words on a line are not refused.
const std::vector<std::pair<std::string, std::size_t>> kVerbs = {
    {"click", 1}, {"right-click", 1}, {"move", 1}, {"click-at", 2}, {"double-click", 1}, {"type", 1}, {"pick", 2}, {"drag", 2},
    {"key", 1},   {"check", 1},    {"snapshot", 1},     {"wait", 1}, {"expect-text", 1}, {"close", 0},
};

const std::vector<std::pair<std::string, UINT>> kKeys = {
    {"tab", VK_TAB},   {"space", VK_SPACE}, {"enter", VK_RETURN}, {"esc", VK_ESCAPE}, {"left", VK_LEFT},
    {"right", VK_RIGHT}, {"up", VK_UP},     {"down", VK_DOWN},    {"home", VK_HOME},  {"end", VK_END},
    {"pageup", VK_PRIOR}, {"pagedown", VK_NEXT}, {"f1", VK_F1},   {"f4", VK_F4},      {"backspace", VK_BACK},
    {"delete", VK_DELETE},
};

// Accepts a decimal number only when it fills the whole string, so "12x" fails. errno is cleared
// first because strtoll sets it on overflow but does not reset it on success. On failure out keeps
// its old value.
bool parse_int(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno || *end) return false;
    out = v;
    return true;
}

// Appends one Command per script line and stops at the first bad one. Everything that can be
// checked without a window is checked here, so run_command can convert arguments without testing
// them again.
host::Status parse_script(std::string_view text, std::vector<Command>& out) {
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline removes only the line feed, so a file with CRLF endings would otherwise keep a
        // carriage return in its text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::istringstream words(line.substr(start));
        Command c;
        c.line = number;
        words >> c.verb;
        std::string w;
        while (words >> w) c.args.push_back(w);
        auto verb = std::find_if(kVerbs.begin(), kVerbs.end(), [&](auto& v) { return v.first == c.verb; });
        auto fail = [&](const std::string& why) {
            return host::Status{host::Error{"input script line " + std::to_string(number) + ": " + why}};
        };
        if (verb == kVerbs.end()) return fail("unknown command \"" + c.verb + "\"");
        // The code below indexes args[0] and args[1] relying on this count.
        if (c.args.size() < verb->second) return fail("\"" + c.verb + "\" needs " + std::to_string(verb->second) + " argument(s)");
        if (c.verb == "type" || c.verb == "expect-text") {
            // The rest of the line after the id, one separating blank removed.
            std::size_t id_at = line.find(c.args[0], start + c.verb.size());
            std::size_t after = id_at + c.args[0].size();
            // Cut from the raw line rather than joined from the words, so inner blanks survive.
            // For "type 5  hi" the id ends at offset 6, the text starts at 7, and the second blank
            // stays in it: " hi".
            c.rest = after < line.size() ? line.substr(after + 1) : "";
            // expect-text may go without text; it then expects the control to be empty.
            if (c.verb == "type" && c.rest.empty()) return fail("\"type\" needs text");
        }
        // Only a place for parse_int to write to. The command keeps the words, and run_command
        // converts them again.
        long long v;
        // The word "window" is accepted in place of a number and means the active top-level window
        // itself.
        auto id_ok = [&](const std::string& s) { return s == "window" || parse_int(s, v); };
        if (c.verb == "click" || c.verb == "right-click" || c.verb == "move" || c.verb == "double-click" || c.verb == "type" || c.verb == "pick" ||
            c.verb == "drag" || c.verb == "check" || c.verb == "expect-text") {
            if (!id_ok(c.args[0])) return fail("bad control id \"" + c.args[0] + "\"");
        }
        if ((c.verb == "pick" || c.verb == "drag") && !parse_int(c.args[1], v)) return fail("bad number \"" + c.args[1] + "\"");
        if (c.verb == "click-at" && (!parse_int(c.args[0], v) || !parse_int(c.args[1], v))) return fail("bad point");
        if (c.verb == "wait" && (!parse_int(c.args[0], v) || v < 0 || v > 600000)) return fail("bad wait");
        if (c.verb == "key") {
            std::string k = c.args[0];
            // Only the check strips the prefix; the stored argument keeps it, so run_command can
            // tell that shift is wanted.
            if (k.rfind("shift+", 0) == 0) k = k.substr(6);
            if (std::none_of(kKeys.begin(), kKeys.end(), [&](auto& p) { return p.first == k; }))
                return fail("unknown key \"" + c.args[0] + "\"");
        }
        out.push_back(std::move(c));
    }
    return {};
}

// Looks the id up in parent first, then walks the children depth first in sibling order. With
// duplicate ids the first one met on that path is returned, and nullptr when the whole tree has
// none.
HWND find_control_deep(HWND parent, int id) {
    if (HWND h = find_dialog_control(parent, id)) return h;
    for (HWND c = get_window(parent, GW_CHILD); c; c = get_window(c, GW_HWNDNEXT)) {
        if (get_dlg_ctrl_id(c) == id) return c;
        if (HWND deeper = find_control_deep(c, id)) return deeper;
    }
    return nullptr;
}

// Keeps the first reason and ignores later ones. Stopping does not unload the script: script_step
// goes on to close the windows that still wait for input.
void stop_script(const std::string& why) {
    std::lock_guard lock(g_script_mutex);
    g_script.stopped = true;
    if (g_script.error.empty()) g_script.error = why;
}

// The result is relative to the root window, which is what inject_mouse expects. A control at left
// 10 with width 75 gives x = 10 + 37 = 47.
POINT centre_in_root(HWND control) {
    RECT r = rect_in_root(control);
    return {r.left + r.width() / 2, r.top + r.height() / 2};
}

// The move comes first so that the target sees the pointer arrive before the press. A double click
// is the full sequence down, up, double-click, up; the second press is replaced by the
// double-click message.
void click(HWND top, POINT p, bool twice) {
    inject_mouse(top, p, WM_MOUSEMOVE);
    inject_mouse(top, p, WM_LBUTTONDOWN);
    inject_mouse(top, p, WM_LBUTTONUP);
    if (twice) {
        inject_mouse(top, p, WM_LBUTTONDBLCLK);
        inject_mouse(top, p, WM_LBUTTONUP);
    }
}

// Runs one command against the active window; false when it stopped the script.
bool run_command(const Command& c) {
    // Looked up anew for each command, so a script follows dialogs as they open and close without
    // naming them.
    HWND top = get_active_window();
    auto where = "line " + std::to_string(c.line) + " (" + c.verb + "): ";
    if (!top && c.verb != "wait") {
        stop_script(where + "no active window");
        return false;
    }
    HWND control = nullptr;
    bool needs_control = c.verb == "click" || c.verb == "right-click" || c.verb == "move" || c.verb == "double-click" || c.verb == "type" || c.verb == "pick" ||
                         c.verb == "drag" || c.verb == "check" || c.verb == "expect-text";
    if (needs_control) {
        if (c.args[0] == "window") {
            control = top;
        } else {
            long long id = 0;
            // The result can be ignored, since parse_script has already refused ids that are not
            // numbers.
            parse_int(c.args[0], id);
            control = find_control_deep(top, static_cast<int>(id));
            if (!control) {
                stop_script(where + "no control " + c.args[0] + " in the active window");
                return false;
            }
        }
        // Input needs a control that a user could reach, while expect-text only reads and may look
        // at hidden or disabled ones.
        if (c.verb != "expect-text" && (!is_window_visible(control) || !is_window_enabled(control))) {
            stop_script(where + "control " + c.args[0] + " is " + (is_window_visible(control) ? "disabled" : "hidden"));
            return false;
        }
    }
    long long a = 0, b = 0;
    if (c.verb == "click" || c.verb == "check" || c.verb == "double-click") {
        click(top, centre_in_root(control), c.verb == "double-click");
    } else if (c.verb == "right-click") {
        POINT p = centre_in_root(control);
        inject_mouse(top, p, WM_RBUTTONDOWN);
        inject_mouse(top, p, WM_RBUTTONUP);
    } else if (c.verb == "move") {
        inject_mouse(top, centre_in_root(control), WM_MOUSEMOVE);
    } else if (c.verb == "click-at") {
        parse_int(c.args[0], a);
        parse_int(c.args[1], b);
        click(top, {static_cast<int>(a), static_cast<int>(b)}, false);
    } else if (c.verb == "type") {
        // inject_char posts to the focus window, so the focus must be on the control before the
        // first character.
        set_focus(control);
        std::u16string text = host::utf8_to_utf16(c.rest);
        for (char16_t ch : text) inject_char(ch);
    } else if (c.verb == "pick" || c.verb == "drag") {
        parse_int(c.args[1], a);
        std::u16string cls = get_class_name(control);
        if (c.verb == "pick") {
            // The item count comes from the message that fits the control's class; -1 marks a
            // class without items. Indexes start at 0, so with 3 items "pick" takes 0 to 2.
            LRESULT count = cls == WC_COMBOBOX ? send_message(control, CB_GETCOUNT, 0, 0)
                          : cls == WC_LISTBOX ? send_message(control, LB_GETCOUNT, 0, 0)
                          : cls == WC_LISTVIEW ? send_message(control, LVM_GETITEMCOUNT, 0, 0)
                          : cls == WC_TABCONTROL ? send_message(control, TCM_GETITEMCOUNT, 0, 0) : -1;
            if (count < 0 || a < 0 || a >= count) {
                stop_script(where + (count < 0 ? "control " + c.args[0] + " has no items" : "no item " + c.args[1]));
                return false;
            }
            set_focus(control);
            send_message(control, 0x03F1, static_cast<WPARAM>(a), 0);
        } else {
            if (cls != TRACKBAR_CLASS && cls != UPDOWN_CLASS) {
                stop_script(where + "control " + c.args[0] + " is not a slider or up-down control");
                return false;
            }
            if (cls == TRACKBAR_CLASS) {
                LRESULT lo = send_message(control, TBM_GETRANGEMIN, 0, 0), hi = send_message(control, TBM_GETRANGEMAX, 0, 0);
                // Both ends of the range are allowed. An up-down control skips this test and
                // receives the position as given.
                if (a < lo || a > hi) {
                    stop_script(where + "position " + c.args[1] + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
                    return false;
                }
            }
            // Going through intptr_t sign-extends a negative position to pointer width, so the
            // receiver can cast it back.
            send_message(control, 0x03F2, static_cast<WPARAM>(static_cast<std::intptr_t>(a)), 0);
        }
    } else if (c.verb == "key") {
        std::string k = c.args[0];
        bool shift = k.rfind("shift+", 0) == 0;
        if (shift) k = k.substr(6);
        // Dereferenced without a test against end() because parse_script accepts only names found
        // in kKeys.
        UINT vk = std::find_if(kKeys.begin(), kKeys.end(), [&](auto& p) { return p.first == k; })->second;
        // The shift press and release enclose the key's own pair, and posting keeps that order in
        // the queue.
        if (shift) inject_key(VK_SHIFT, true);
        inject_key(vk, true);
        inject_key(vk, false);
        if (shift) inject_key(VK_SHIFT, false);
    } else if (c.verb == "snapshot") {
        std::filesystem::path file = c.args[0];
        // Relative names are taken from the script's own directory, not from the directory the
        // program was started in.
        if (file.is_relative() && !g_script.base.empty()) file = g_script.base / file;
        host::Status st = render_window_png(top, file);
        if (!st) {
            stop_script(where + st.message());
            return false;
        }
        std::lock_guard lock(g_script_mutex);
        g_script.snapshots.push_back(file);
    } else if (c.verb == "wait") {
        parse_int(c.args[0], a);
        std::lock_guard lock(g_script_mutex);
        // Nothing blocks here. The deadline makes script_step report no work until it has passed,
        // so the message loop keeps running meanwhile.
        g_script.resume_at = now_ms() + static_cast<std::uint64_t>(a);
    } else if (c.verb == "expect-text") {
        std::string got = host::utf16_to_utf8(get_window_text(control));
        if (got != c.rest) {
            stop_script(where + "control " + c.args[0] + " shows \"" + got + "\", not \"" + c.rest + "\"");
            return false;
        }
    } else if (c.verb == "close") {
        // Posted rather than sent, so the window handles it from its own message loop after this
        // step has returned.
        post_message(top, WM_CLOSE, 0, 0);
    }
    return true;
}

// One step of the script when the thread is idle; true when it did something. Only a
// loop that would wait (not a peek) gets its window closed after the script.
bool script_step(bool loop_waits) {
    Command command;
    {
        std::lock_guard lock(g_script_mutex);
        // Without a loaded script no window is closed automatically either.
        if (!g_script.loaded) return false;
        if (g_script.resume_at && now_ms() < g_script.resume_at) return false;
        g_script.resume_at = 0;
        if (!g_script.stopped && g_script.next < g_script.commands.size()) {
            // next moves on before the command runs, so entering this function again during the
            // command takes the following one.
            command = g_script.commands[g_script.next++];
        } else {
            // Exhausted or stopped: close what still waits for input, once per window.
            if (!loop_waits) return false;
            HWND top = get_active_window();
            // A window that stays open after WM_CLOSE is not asked again while it was the last one
            // closed. If A answers by opening a confirmation B, B is closed next, and A is then
            // asked once more because closed now holds B.
            if (!top || top == g_script.closed) return false;
            g_script.closed = top;
            post_message(top, WM_CLOSE, 0, 0);
            return true;
        }
    }
    // Works on a copy with the lock released, so other threads can query the script meanwhile. The
    // result is not needed, because a failure is already recorded in g_script.stopped.
    run_command(command);
    return true;
}

// Returns true when it did something, which ends that idle turn before the script gets its chance.
std::function<bool()> g_idle_hook;

}  // namespace

// On a desktop a user can answer. Headless, it takes an idle hook or a running script with
// commands left; a finished or stopped script does not count, although script_step may still close
// the window.
bool display_can_ask() {
    if (g_backend == Backend::desktop) return true;
    std::lock_guard lock(g_script_mutex);
    return (g_script.loaded && !g_script.stopped && g_script.next < g_script.commands.size()) || g_idle_hook;
}

// point is relative to the top-left corner of top. The message may still go elsewhere: to the
// window holding the capture, or to whichever window lies at that screen point.
void inject_mouse(HWND top, POINT point, UINT msg) {
    Window* tw = find_window_object(top);
    if (!tw) return;
    POINT screen{tw->rect.left + point.x, tw->rect.top + point.y};
    {
        std::lock_guard lock(g_cursor_mutex);
        g_cursor = screen;
    }
    HWND target = get_capture();
    if (!target) target = window_from_point(screen);
    if (!target) return;
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) {
        HWND root = root_of(target);
        if (!is_window_enabled(root)) return;  // a modal dialog's owner takes no clicks
        // Only a press activates a window; moves and releases leave the active window as it is.
        if (get_active_window() != root) set_active_window(root);
    }
    // A disabled window gets no mouse input, except while a window holds the capture: the release
    // that ends a drag still has to reach it.
    if (!get_capture() && !is_window_enabled(target)) return;
    POINT p = screen;
    screen_to_client(target, &p);
    WPARAM keys = (g_keys[VK_SHIFT] < 0 ? MK_SHIFT : 0) | ((msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) ? MK_LBUTTON : 0);
    post_message(target, msg, keys, make_lparam(p.x, p.y));
    // A right click asks for the context menu (context help), at the screen point.
    if (msg == WM_RBUTTONUP) post_message(target, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), make_lparam(screen.x, screen.y));
}

// The mask keeps any key code inside the 256 entries of the table.
void note_key(UINT vk, bool down) { g_keys[vk & 0xFF] = down ? static_cast<short>(0x8000) : 0; }

// Goes to the focus window, or to the active window when nothing has the focus, and is dropped
// when there is neither. The last argument is the repeat count.
void inject_key(UINT vk, bool down) {
    HWND target = get_focus();
    if (!target) target = get_active_window();
    if (!target) return;
    post_message(target, down ? WM_KEYDOWN : WM_KEYUP, vk, 1);
}

// Takes the same route as a key, but posts the finished character, so script text needs no mapping
// to virtual keys.
void inject_char(char16_t ch) {
    HWND target = get_focus();
    if (!target) target = get_active_window();
    if (target) post_message(target, WM_CHAR, ch, 1);
}

// True means something happened and the caller should look for messages again before it sleeps.
// Each source that did work ends the turn, so a script command runs only when the desktop had no
// events and the hook had nothing to do.
bool backend_idle(bool loop_waits) {
    bool did = false;
    // A desktop is presented and pumped only by the thread that opened it; other threads go
    // straight to the hook and the script.
    if (g_desktop && std::this_thread::get_id() == g_desktop_thread) {
        g_desktop->present();
        did = g_desktop->pump();
        if (did) return true;
    }
    if (g_idle_hook) {
        // A copy is called, so a hook that replaces itself through set_idle_hook does not destroy
        // the function it is running in.
        auto hook = g_idle_hook;
        if (hook()) return true;
    }
    return script_step(loop_waits);
}

// Does nothing without a desktop; start_display announces the windows that exist by then.
void backend_window_changed(HWND top) {
    if (g_desktop) g_desktop->window_changed(top);
}

}  // namespace detail

using namespace detail;

void set_idle_hook(std::function<bool()> hook) { g_idle_hook = std::move(hook); }

// M3_DISPLAY wins when it is exactly "headless" or "desktop"; any other value falls back to
// detection. A forced desktop is not probed here, so a failure to open it shows up in
// start_display.
Backend preferred_backend() {
    const char* chosen = std::getenv("M3_DISPLAY");
    if (chosen && std::string_view(chosen) == "headless") return Backend::headless;
    if (chosen && std::string_view(chosen) == "desktop") return Backend::desktop;
    return desktop_available() ? Backend::desktop : Backend::headless;
}

bool desktop_available() {
    const char* display = std::getenv("DISPLAY");
    return display && *display && desktop_probe();
}

host::Status start_display(Backend backend) {
    if (backend == Backend::headless) {
        g_backend = Backend::headless;
        return {};
    }
    // A desktop that is already open is kept, so a repeated call succeeds without opening another.
    if (g_desktop) return {};
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return host::Error{"no desktop to show windows on: DISPLAY is not set"};
    std::string error;
    Desktop* d = make_desktop(&error);
    if (!d) return host::Error{"cannot open the desktop display " + std::string(display) + ": " + error};
    // make_desktop returns a raw pointer, and g_desktop owns it from here on.
    g_desktop.reset(d);
    g_desktop_thread = std::this_thread::get_id();
    g_backend = Backend::desktop;
    // Windows created before the desktop was opened are reported as changed, so that it learns of
    // them too.
    for (HWND top : top_level_windows()) g_desktop->window_changed(top);
    return {};
}

Backend current_backend() noexcept { return g_backend; }

short get_key_state(int virtual_key) noexcept { return g_keys[static_cast<std::size_t>(virtual_key) & 0xFF]; }

BOOL get_cursor_pos(POINT* out) noexcept {
    if (!out) return 0;
    std::lock_guard lock(g_cursor_mutex);
    *out = g_cursor;
    return 1;
}

host::Result<WindowPixels> capture_window(HWND hwnd) {
    Window* w = find_window_object(hwnd);
    if (!w || (w->style & WS_CHILD)) return host::Error{"not a top-level window"};
    // Only the window's own thread brings its painting up to date first. A caller on another
    // thread gets the pixels as they were last drawn.
    if (w->thread == std::this_thread::get_id()) update_window(hwnd);
    std::lock_guard lock(state_mutex());
    // Must come before the size is read, so that width, height and the copied pixels belong
    // together under one lock.
    ensure_surface(*w);
    WindowPixels out;
    out.width = w->surface_width;
    out.height = w->surface_height;
    out.pixels = w->surface;
    // Pixels drawn through the drawing layer carry an alpha byte; the colour is what counts.
    for (auto& p : out.pixels) p &= 0xFFFFFFu;
    return out;
}

namespace {

// A caption bar above the client area, as a desktop draws one.
WindowPixels with_caption(HWND hwnd, const WindowPixels& client) {
    DWORD style = static_cast<DWORD>(get_window_long_ptr(hwnd, GWL_STYLE));
    // WS_CAPTION consists of two style bits, so the whole mask is compared; a window with just a
    // border has one of them and gets no bar.
    if ((style & WS_CAPTION) != WS_CAPTION) return client;
    const int bar = get_system_metrics(SM_CYCAPTION);
    const int border = 1;
    WindowPixels out;
    // A 200 by 100 client with a 20 pixel bar becomes 202 by 122: one border pixel on each side,
    // plus the bar.
    out.width = client.width + 2 * border;
    out.height = client.height + bar + 2 * border;
    COLORREF cap = get_sys_color(COLOR_ACTIVECAPTION);
    // A COLORREF keeps red in its low byte while the pixels keep it in the high one, so the
    // channels are repacked.
    std::uint32_t cap_px = (static_cast<std::uint32_t>(red_of(cap)) << 16) | (green_of(cap) << 8) | blue_of(cap);
    // The fill colour remains visible as the border, since the bar and the client rows are copied
    // inside it.
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0x404040u);
    for (int y = border; y < border + bar; ++y)
        for (int x = border; x < out.width - border; ++x) out.pixels[static_cast<std::size_t>(y) * out.width + x] = cap_px;
    for (int y = 0; y < client.height; ++y)
        std::copy_n(client.pixels.begin() + static_cast<std::ptrdiff_t>(y) * client.width, client.width,
                    out.pixels.begin() + static_cast<std::ptrdiff_t>(y + bar + border) * out.width + border);
    // The caption text, drawn with the window system's own text.
    std::u16string title = get_window_text(hwnd);
    int pen = border + 8;
    // Sits slightly below the middle of the bar: with a 20 pixel bar it is 1 + 10 + 5 = 16.
    int baseline = border + bar / 2 + 5;
    for (char16_t ch : title) {
        const Glyph& g = glyph(ch, 13, true);
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx) {
                int x = pen + g.left + gx, y = baseline - g.top + gy;
                // Clips to the bar, so a long title is cut off instead of running into the border
                // or the client pixels.
                if (x < border || y < border || x >= out.width - border - 1 || y >= border + bar) continue;
                int a = g.coverage[static_cast<std::size_t>(gy) * g.width + gx];
                std::uint32_t& d = out.pixels[static_cast<std::size_t>(y) * out.width + x];
                // Blends by coverage: 0 keeps the background, 255 gives full white, and 128 over
                // black gives 255 * 128 / 255 = 128.
                auto mix = [a](std::uint32_t s, std::uint32_t t) { return (s * a + t * (255 - a)) / 255; };
                d = (mix(255, (d >> 16) & 0xFF) << 16) | (mix(255, (d >> 8) & 0xFF) << 8) | mix(255, d & 0xFF);
            }
        pen += g.advance;
    }
    return out;
}

}  // namespace

// Captures the window and adds the caption before the file is opened, so a window that cannot be
// captured leaves no file behind.
host::Status render_window_png(HWND hwnd, const std::filesystem::path& file) {
    auto captured = capture_window(hwnd);
    if (!captured) return captured.status();
    WindowPixels pixels = with_caption(hwnd, *captured);
    FILE* f = std::fopen(file.string().c_str(), "wb");
    if (!f) return host::Error{"cannot write " + file.string()};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return host::Error{"out of memory writing " + file.string()};
    }
    // Declared before setjmp so that a jump back from libpng does not skip its destructor.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(pixels.width) * 3);
    // libpng reports errors by jumping back to this point, so it has to be set before the first
    // call that writes. The branch then releases the PNG structures and the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return host::Error{"cannot write " + file.string()};
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width), static_cast<png_uint_32>(pixels.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            std::uint32_t p = pixels.at(x, y);
            // Three bytes per pixel in the order red, green, blue: 0x336699 is written as 33 66
            // 99.
            row[static_cast<std::size_t>(x) * 3] = static_cast<std::uint8_t>(p >> 16);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only now, so a full disk can first show up as a failed
    // close.
    if (std::fclose(f) != 0) return host::Error{"cannot write " + file.string()};
    return {};
}

// Parses into a local list first, so a script with an error leaves the current one and its
// progress untouched.
host::Status set_input_script(std::string_view text, const std::filesystem::path& base_dir) {
    std::vector<Command> commands;
    host::Status st = parse_script(text, commands);
    if (!st) return st;
    std::lock_guard lock(g_script_mutex);
    g_script = Script{};
    g_script.commands = std::move(commands);
    g_script.loaded = true;
    g_script.base = base_dir;
    return {};
}

host::Status load_input_script(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return host::Error{"cannot read the input script " + file.string()};
    std::ostringstream text;
    text << in.rdbuf();
    // The script's directory becomes the base for its relative snapshot names.
    host::Status st = set_input_script(text.str(), file.parent_path());
    if (!st) return host::Error{file.string() + ": " + st.message()};
    return {};
}

void clear_input_script() noexcept {
    std::lock_guard lock(g_script_mutex);
    g_script = Script{};
}

std::string script_error() {
    std::lock_guard lock(g_script_mutex);
    return g_script.error;
}

// False when no script is loaded. The last command counts as done once it has been taken, so a
// closing "wait" does not delay the answer.
bool script_finished() noexcept {
    std::lock_guard lock(g_script_mutex);
    return g_script.loaded && (g_script.stopped || g_script.next >= g_script.commands.size());
}

std::vector<std::filesystem::path> script_snapshots() {
    std::lock_guard lock(g_script_mutex);
    return g_script.snapshots;
}

// Loads the first script option and removes it from argv, so later argument parsing does not see
// it. Returns true also when there is none; false means a missing file name or a script that
// failed to load, with argv left unchanged.
bool take_script_option(int& argc, char** argv, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string file;
        int used = 0;
        if (arg == "--script") {
            if (i + 1 >= argc) {
                if (error) *error = "--script needs a file";
                return false;
            }
            file = argv[i + 1];
            used = 2;
        } else if (arg.rfind("--script=", 0) == 0) {
            file = std::string(arg.substr(9));
            used = 1;
        } else {
            continue;
        }
        host::Status st = load_input_script(file);
        if (!st) {
            if (error) *error = st.message();
            return false;
        }
        // Shifts the later arguments down and moves the closing null with them. For {app,
        // --script, f, x} with i = 1 and used = 2, argv[1] becomes x, argv[2] becomes null, and
        // argc drops to 2.
        for (int j = i; j + used <= argc; ++j) argv[j] = j + used < argc ? argv[j + used] : nullptr;
        argc -= used;
        return true;
    }
    return true;
}

}  // namespace host::win
