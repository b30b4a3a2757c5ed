// Window classes, window objects and their states: creation and destruction, text,
// long slots and properties, geometry, show and enable states, focus, capture and
// activation.
#include <algorithm>
#include <atomic>
#include <chrono>

#include "core.h"
#include "handle_table.h"
#include "host/ascii_case.h"
#include "host/last_error.h"
#include "host/window/controls.h"
#include "host/window/dialog.h"

namespace host::win {
namespace detail {
namespace {

// wc.lpszClassName is kept null in the stored record, because the caller's string may not outlive
// the registration. The name member owns the text, in its original case.
struct ClassRecord {
    WNDCLASS wc;
    std::u16string name;
};

HandleTable<Window>& windows() {
    static HandleTable<Window> table(0x1);
    return table;
}

std::map<std::u16string, ClassRecord>& classes() {
    static std::map<std::u16string, ClassRecord> map;
    return map;
}

// Folds ASCII letters only, so class names match without regard to case while other characters
// must match exactly. "Button" and "BUTTON" both become "button".
std::u16string folded(std::u16string_view name) {
    std::u16string out(name);
    for (auto& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

// One instance serves the whole process, guarded by state_mutex(). A handle here can go stale, so
// the getters for focus, capture and active window clear one that no longer resolves.
struct InputState {
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND active = nullptr;
    // Source of z_order values: a larger number lies higher. Topmost windows add 1 << 40, so with
    // the counter at 7 a normal window gets 7 and a topmost one 7 + 2^40, which keeps the two
    // bands apart until the counter itself gets that far.
    std::uint64_t next_z = 1;
};
InputState& input() {
    static InputState state;
    return state;
}

// Guards the queue map alone; the contents of a ThreadQueue have their own mutex.
std::mutex& queues_mutex() {
    static std::mutex m;
    return m;
}
std::map<std::thread::id, std::unique_ptr<ThreadQueue>>& queues() {
    static std::map<std::thread::id, std::unique_ptr<ThreadQueue>> map;
    return map;
}

const std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();

}  // namespace

// Recursive because the functions here nest while holding it: visible_rect_in_root calls
// rect_in_root, and get_window_rect calls both rect_in_root and root_of.
std::recursive_mutex& state_mutex() {
    static std::recursive_mutex m;
    return m;
}

// Milliseconds since g_start was initialised. The steady clock keeps the value from jumping when
// the wall clock is changed.
std::uint64_t now_ms() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start).count());
}

Window* find_window_object(HWND hwnd) {
    Window* w = windows().find(reinterpret_cast<std::uintptr_t>(hwnd));
    return w;
}

// Lookup for public entry points: a handle that does not resolve also sets the last error.
// Internal walks use find_window_object so that an expected miss leaves the error alone.
Window* checked(HWND hwnd) {
    Window* w = find_window_object(hwnd);
    if (!w) set_last_error(kErrorInvalidWindowHandle);
    return w;
}

// Creates the queue on first use, even when the asking thread is not its owner. Entries are not
// erased and the queue is held by pointer, so the returned reference stays good after the lock is
// released.
ThreadQueue& queue_of(std::thread::id thread) {
    std::lock_guard lock(queues_mutex());
    auto& slot = queues()[thread];
    if (!slot) slot = std::make_unique<ThreadQueue>();
    return *slot;
}

ThreadQueue& own_queue() {
    // Caches the address per thread, so the map and its mutex are touched on the first call only.
    // This relies on queue_of keeping entries in place.
    thread_local ThreadQueue* mine = &queue_of(std::this_thread::get_id());
    return *mine;
}

// Ordered from lowest to highest, so callers that want the frontmost window first walk the result
// backwards. Windows already being destroyed are left out. The list is a snapshot, and its handles
// may be gone by the time they are used.
std::vector<HWND> top_level_windows() {
    std::lock_guard lock(state_mutex());
    std::vector<std::pair<std::uint64_t, HWND>> tops;
    windows().for_each([&](std::uintptr_t h, const Window& w) {
        if (!(w.style & WS_CHILD) && !w.destroying) tops.push_back({w.z_order, reinterpret_cast<HWND>(h)});
    });
    std::sort(tops.begin(), tops.end());
    std::vector<HWND> out;
    for (auto& [z, h] : tops) out.push_back(h);
    return out;
}

// Climbs parent links while the window is a child; owner links are not followed. An unknown handle
// gives null, and a parent that no longer resolves ends the climb at the last window found.
HWND root_of(HWND hwnd) {
    std::lock_guard lock(state_mutex());
    Window* w = find_window_object(hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) {
        Window* p = find_window_object(w->parent);
        if (!p) break;
        w = p;
    }
    return w ? w->handle : nullptr;
}

// Starts with the window's own size at the origin and adds the offset of each child level. A child
// at (10, 20) inside a panel at (5, 5) lands at (15, 25). The top-level window's screen position
// is not added, so a top-level window itself yields (0, 0, width, height).
RECT rect_in_root(HWND hwnd) {
    std::lock_guard lock(state_mutex());
    Window* w = find_window_object(hwnd);
    if (!w) return {};
    RECT r{0, 0, w->rect.width(), w->rect.height()};
    while (w && (w->style & WS_CHILD)) {
        r.left += w->rect.left;
        r.right += w->rect.left;
        r.top += w->rect.top;
        r.bottom += w->rect.top;
        w = find_window_object(w->parent);
    }
    return r;
}

RECT visible_rect_in_root(HWND hwnd) {
    std::lock_guard lock(state_mutex());
    RECT r = rect_in_root(hwnd);
    Window* w = find_window_object(hwnd);
    // Clips against each ancestor in turn. A child spanning 80 to 130 in a root 100 wide is cut to
    // 80 to 100.
    while (w && (w->style & WS_CHILD)) {
        Window* p = find_window_object(w->parent);
        if (!p) break;
        RECT pr = rect_in_root(p->handle);
        r.left = std::max(r.left, pr.left);
        r.top = std::max(r.top, pr.top);
        r.right = std::min(r.right, pr.right);
        r.bottom = std::min(r.bottom, pr.bottom);
        w = p;
    }
    // A window wholly outside an ancestor leaves the edges crossed; collapsing them gives an empty
    // rectangle instead of a negative size.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// True when the window and its ancestors up to the top-level one carry WS_VISIBLE. Owners do not
// count, so an owned window can be visible while its owner is hidden.
bool visible_chain(HWND hwnd) {
    std::lock_guard lock(state_mutex());
    for (Window* w = find_window_object(hwnd); w; w = (w->style & WS_CHILD) ? find_window_object(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE)) return false;
    // The loop does not run at all for an unknown handle, so existence is tested here to avoid
    // reporting it as visible.
    return find_window_object(hwnd) != nullptr;
}

// Same walk as visible_chain: one disabled ancestor disables everything below it, though the
// child's own style stays unchanged.
bool enabled_chain(HWND hwnd) {
    std::lock_guard lock(state_mutex());
    for (Window* w = find_window_object(hwnd); w; w = (w->style & WS_CHILD) ? find_window_object(w->parent) : nullptr)
        if (w->style & WS_DISABLED) return false;
    return find_window_object(hwnd) != nullptr;
}

void ensure_surface(Window& top) {
    // At least one pixel each way, so a window of zero width or height still has a non-empty
    // surface.
    int width = std::max(1, top.rect.width());
    int height = std::max(1, top.rect.height());
    // The pixels are reallocated and refilled only when the size differs; after that the earlier
    // drawing is gone and the window has to be painted again.
    if (top.surface_width != width || top.surface_height != height) {
        top.surface.assign(static_cast<std::size_t>(width) * height, 0x00F0F0F0u);
        top.surface_width = width;
        top.surface_height = height;
    }
}

void mark_dirty(HWND hwnd) {
    std::lock_guard lock(state_mutex());
    // Pixels belong to the top-level window, so a change in a child marks its root.
    if (Window* top = find_window_object(root_of(hwnd))) top->surface_dirty = true;
}

LRESULT call_proc(Window& w, UINT msg, WPARAM wp, LPARAM lp) {
    // Handle and procedure are read before the call, because the procedure may destroy the window
    // or replace its own procedure while it runs.
    WNDPROC proc = w.proc;
    HWND h = w.handle;
    return proc ? proc(h, msg, wp, lp) : def_window_proc(h, msg, wp, lp);
}

namespace {

void remove_from_parent(Window& w) {
    if (Window* p = find_window_object(w.parent)) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), w.handle), c.end());
    }
}

// Owned and child windows, deepest first, for destruction.
void destroy_tree(HWND hwnd);

}  // namespace
}  // namespace detail

using namespace detail;

// Returns 0 on failure. Both a non-empty name and a window procedure are required, and a second
// registration of a name that differs only in ASCII case is refused.
ATOM register_class(const WNDCLASS& wc) noexcept {
    try {
        if (!wc.lpszClassName || !*wc.lpszClassName || !wc.lpfnWndProc) {
            set_last_error(kErrorInvalidParameter);
            return 0;
        }
        std::lock_guard lock(state_mutex());
        auto key = folded(wc.lpszClassName);
        if (classes().count(key)) {
            set_last_error(kErrorClassAlreadyExists);
            return 0;
        }
        ClassRecord record{wc, wc.lpszClassName};
        // Drops the caller's pointer; get_class_info fills in the stored name when it hands the
        // record out.
        record.wc.lpszClassName = nullptr;
        classes()[key] = record;
        return static_cast<ATOM>(0xC000 + classes().size());
    } catch (...) {
        set_last_error(kErrorNotEnoughMemory);
        return 0;
    }
}

BOOL unregister_class(std::u16string_view name) noexcept {
    std::lock_guard lock(state_mutex());
    auto key = folded(name);
    bool in_use = false;
    // A window counts as a user of the class until its handle leaves the table, so unregistering
    // from inside its WM_DESTROY still fails. A class in use and an unknown class report the same
    // error.
    windows().for_each([&](std::uintptr_t, const Window& w) { in_use |= folded(w.class_name) == key; });
    if (in_use || !classes().erase(key)) {
        set_last_error(kErrorClassDoesNotExist);
        return 0;
    }
    return 1;
}

BOOL get_class_info(std::u16string_view name, WNDCLASS* out) noexcept {
    // Built-in classes are registered on demand, so a query works even before the first window has
    // been created.
    ensure_builtin_classes();
    std::lock_guard lock(state_mutex());
    auto it = classes().find(folded(name));
    if (it == classes().end()) {
        set_last_error(kErrorClassDoesNotExist);
        return 0;
    }
    // A null out turns the call into a plain existence test. The name pointer handed out refers to
    // the stored record, so it holds only while the class stays registered.
    if (out) {
        *out = it->second.wc;
        out->lpszClassName = it->second.name.c_str();
    }
    return 1;
}

std::u16string get_class_name(HWND hwnd) {
    std::lock_guard lock(state_mutex());
    Window* w = checked(hwnd);
    return w ? w->class_name : std::u16string{};
}

// Works in two phases. Under the state lock it checks the class and parent, fills the Window and
// links it into the table. With the lock released it sends WM_CREATE and then activates and
// invalidates a visible window. The handle already resolves during WM_CREATE, so the procedure can
// create children under it.
HWND create_window(DWORD ex_style, std::u16string_view class_name, std::u16string_view text, DWORD style, int x,
                   int y, int width, int height, HWND parent, int id, void* instance, void* param) noexcept {
    try {
        ensure_builtin_classes();
        std::u16string name(class_name);
        std::u16string caption(text);
        HWND handle = nullptr;
        {
            std::lock_guard lock(state_mutex());
            auto it = classes().find(folded(class_name));
            if (it == classes().end()) {
                set_last_error(kErrorClassDoesNotExist);
                return nullptr;
            }
            Window* parent_window = nullptr;
            if (parent) {
                parent_window = checked(parent);
                if (!parent_window) return nullptr;
            }
            // A child without a parent would have no root, and so no surface to draw on.
            if ((style & WS_CHILD) && !parent_window) {
                set_last_error(kErrorInvalidParameter);
                return nullptr;
            }
            auto w = std::make_unique<Window>();
            w->class_name = it->second.name;
            // The class values are copied into the window, so changing the procedure later affects
            // this window and not others of its class.
            w->proc = it->second.wc.lpfnWndProc;
            w->background = it->second.wc.background;
            w->class_style = it->second.wc.style;
            w->style = style;
            w->ex_style = ex_style;
            // Only children store the id, but WM_CREATE receives it through hMenu in both cases.
            w->id = (style & WS_CHILD) ? id : 0;
            // CW_USEDEFAULT in x replaces y too, giving (80, 60), and in width it replaces height,
            // giving 480 by 360. In y or height alone it has no such effect.
            if (x == CW_USEDEFAULT) x = 80, y = 60;
            if (width == CW_USEDEFAULT) width = 480, height = 360;
            w->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
            w->text = caption;
            w->instance = instance;
            w->thread = std::this_thread::get_id();
            // The whole client area starts out needing paint, background included.
            w->update = {0, 0, w->rect.width(), w->rect.height()};
            w->erase = true;
            Window* raw = w.get();
            handle = reinterpret_cast<HWND>(windows().add(std::move(w)));
            if (!handle) {
                set_last_error(kErrorNotEnoughMemory);
                return nullptr;
            }
            raw->handle = handle;
            if (style & WS_CHILD) {
                raw->parent = parent;
                parent_window->children.push_back(handle);
            } else {
                // The owner is raised to the root of the given window, so passing a button as
                // parent makes the dialog around it the owner.
                raw->owner = parent ? root_of(parent) : nullptr;
                raw->z_order = input().next_z++;
                if (ex_style & WS_EX_TOPMOST) raw->z_order += 1ull << 40;
                ensure_surface(*raw);
            }
        }
        CREATESTRUCT cs;
        cs.lpCreateParams = param;
        cs.hInstance = instance;
        cs.hMenu = static_cast<HMENU>(id);
        cs.hwndParent = parent;
        cs.x = x;
        cs.y = y;
        cs.cx = width;
        cs.cy = height;
        cs.style = static_cast<LONG_PTR>(style);
        // caption and name are local copies that provide the terminating null a string view need
        // not have. They last only for this call, so a procedure that needs the text later must
        // copy it.
        cs.lpszName = caption.c_str();
        cs.lpszClass = name.c_str();
        cs.dwExStyle = ex_style;
        Window* w = find_window_object(handle);
        // An answer of -1 refuses creation. The window is already linked at this point, so it goes
        // through the full destruction path.
        if (call_proc(*w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
            destroy_window(handle);
            set_last_error(kErrorInvalidParameter);
            return nullptr;
        }
        // The procedure may have destroyed its own window during WM_CREATE without returning -1.
        if (!is_window(handle)) return nullptr;
        if (style & WS_VISIBLE) {
            if (!(style & WS_CHILD)) {
                // Activation also gives the new window a fresh z_order, which puts it in front of
                // its band.
                set_active_window(handle);
                backend_window_changed(handle);
            }
            invalidate_rect(handle, nullptr, 1);
        }
        return handle;
    } catch (...) {
        set_last_error(kErrorNotEnoughMemory);
        return nullptr;
    }
}

namespace detail {
namespace {
// Takes down one window with everything that depends on it. The order is owned windows, focus and
// capture, WM_DESTROY, children, WM_NCDESTROY, then the handle. WM_DESTROY thus still sees live
// children, while WM_NCDESTROY comes after they are gone. Messages are sent with this function's
// lock released, and the window is looked up again after steps that run procedures.
void destroy_tree(HWND hwnd) {
    Window* w = find_window_object(hwnd);
    if (!w || w->destroying) return;
    // Set before any message goes out, so a handler that calls destroy_window on the same window
    // does not start a second pass.
    w->destroying = true;
    // Owned windows go first.
    std::vector<HWND> owned;
    {
        std::lock_guard lock(state_mutex());
        windows().for_each([&](std::uintptr_t h, const Window& o) {
            // Handles are collected first and destroyed after the loop, because destruction
            // removes entries from the table being walked.
            if (o.owner == hwnd && !(o.style & WS_CHILD)) owned.push_back(reinterpret_cast<HWND>(h));
        });
    }
    for (HWND o : owned) destroy_window(o);
    {
        std::lock_guard lock(state_mutex());
        // Must come before the children are destroyed, since is_child needs their parent links.
        // The fields are just cleared; no WM_KILLFOCUS or WM_CAPTURECHANGED is sent.
        if (input().focus && (input().focus == hwnd || is_child(hwnd, input().focus))) input().focus = nullptr;
        if (input().capture && (input().capture == hwnd || is_child(hwnd, input().capture))) input().capture = nullptr;
    }
    call_proc(*w, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        std::lock_guard lock(state_mutex());
        // Read after WM_DESTROY, whose handler may have created or destroyed children.
        if ((w = find_window_object(hwnd))) children = w->children;
    }
    for (HWND c : children) destroy_tree(c);
    if ((w = find_window_object(hwnd))) call_proc(*w, WM_NCDESTROY, 0, 0);
    bool was_top = false;
    {
        std::lock_guard lock(state_mutex());
        if ((w = find_window_object(hwnd))) {
            was_top = !(w->style & WS_CHILD);
            remove_from_parent(*w);
            ThreadQueue& q = queue_of(w->thread);
            // Lock order is state mutex first, then the queue's mutex. Code that takes both the
            // other way round could deadlock with this.
            std::lock_guard qlock(q.mutex);
            // Pending timers and posted messages go before the handle does, so the queue is not
            // left holding entries for a window that no longer exists.
            std::erase_if(q.timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
            std::erase_if(q.posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
        }
        if (input().active == hwnd) input().active = nullptr;
        windows().remove(reinterpret_cast<std::uintptr_t>(hwnd));
    }
    if (was_top) {
        backend_window_changed(hwnd);
        // Activation passes to the highest remaining visible top-level window.
        std::vector<HWND> tops = top_level_windows();
        // Walks from the highest window down and skips hidden or disabled ones. If the one found
        // is already active, set_active_window returns without sending messages.
        for (auto it = tops.rbegin(); it != tops.rend(); ++it)
            if (is_window_visible(*it) && is_window_enabled(*it)) {
                set_active_window(*it);
                break;
            }
    }
}
}  // namespace
}  // namespace detail

BOOL destroy_window(HWND hwnd) noexcept {
    try {
        Window* w = checked(hwnd);
        if (!w) return 0;
        // A window can be destroyed only from the thread that created it.
        if (w->thread != std::this_thread::get_id()) {
            set_last_error(kErrorWrongThread);
            return 0;
        }
        // A repeated call from within destruction reports success without doing anything.
        if (w->destroying) return 1;
        // Parent and rectangle are copied now because the window is gone once destroy_tree
        // returns. The parent then repaints the area that was covered.
        HWND parent = (w->style & WS_CHILD) ? w->parent : nullptr;
        RECT r = w->rect;
        detail::destroy_tree(hwnd);
        if (parent && is_window(parent)) invalidate_rect(parent, &r, 1);
        return 1;
    } catch (...) {
        set_last_error(kErrorNotEnoughMemory);
        return 0;
    }
}

BOOL is_window(HWND hwnd) noexcept { return find_window_object(hwnd) != nullptr; }

// True for indirect descendants as well, but a window is not its own child, so callers that mean
// "this window or below" compare the handles first.
BOOL is_child(HWND parent, HWND hwnd) noexcept {
    std::lock_guard lock(state_mutex());
    Window* w = find_window_object(hwnd);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) return 1;
        w = find_window_object(w->parent);
    }
    return 0;
}

HWND get_parent(HWND hwnd) noexcept {
    std::lock_guard lock(state_mutex());
    Window* w = checked(hwnd);
    if (!w) return nullptr;
    // A top-level window reports its owner here, so a non-null result does not prove that the
    // window is a child.
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND get_window(HWND hwnd, UINT relation) noexcept {
    std::lock_guard lock(state_mutex());
    Window* w = checked(hwnd);
    if (!w) return nullptr;
    switch (relation) {
        case GW_OWNER: return (w->style & WS_CHILD) ? nullptr : w->owner;
        case GW_CHILD: return w->children.empty() ? nullptr : w->children.front();
        // Siblings follow the parent's child list, which is in creation order. With children A, B,
        // C, the next of B is C and the previous is A; the ends give null. Top-level windows have
        // no such list and also give null.
        case GW_HWNDNEXT:
        case GW_HWNDPREV: {
            Window* p = (w->style & WS_CHILD) ? find_window_object(w->parent) : nullptr;
            if (!p) return nullptr;
            auto it = std::find(p->children.begin(), p->children.end(), hwnd);
            if (relation == GW_HWNDNEXT) return (it + 1 < p->children.end()) ? *(it + 1) : nullptr;
            return it == p->children.begin() ? nullptr : *(it - 1);
        }
        default: set_last_error(kErrorInvalidParameter); return nullptr;
    }
}

HWND get_ancestor_root(HWND hwnd) noexcept {
    if (!checked(hwnd)) return nullptr;
    return root_of(hwnd);
}

HWND get_dlg_item(HWND dialog, int id) noexcept {
    std::lock_guard lock(state_mutex());
    Window* w = checked(dialog);
    if (!w) return nullptr;
    // Looks at direct children only. When ids repeat, the child created first wins.
    for (HWND c : w->children)
        if (Window* cw = find_window_object(c); cw && cw->id == id) return c;
    set_last_error(kErrorInvalidWindowHandle);
    return nullptr;
}

int get_dlg_ctrl_id(HWND hwnd) noexcept {
    std::lock_guard lock(state_mutex());
    Window* w = checked(hwnd);
    return w ? w->id : 0;
}

// An empty class name or caption matches everything. The class compares without ASCII case, the
// caption exactly, and the highest matching window is returned. Finding nothing sets no error.
HWND find_window(std::u16string_view class_name, std::u16string_view caption) noexcept {
    try {
        auto key = folded(class_name);
        std::vector<HWND> tops = top_level_windows();
        std::lock_guard lock(state_mutex());
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            Window* w = find_window_object(*it);
            // The snapshot was taken before this lock, so a window may have gone in between.
            if (!w) continue;
            if (!class_name.empty() && folded(w->class_name) != key) continue;
            if (!caption.empty() && w->text != caption) continue;
            return *it;
        }
    } catch (...) {
    }
    return nullptr;
}

BOOL set_window_text(HWND hwnd, std::u16string_view text) noexcept {
    if (!checked(hwnd)) return 0;
    // The copy guarantees a terminating null, which the receiver of WM_SETTEXT needs because no
    // length is passed along.
    std::u16string copy(text);
    return send_message(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str())) ? 1 : 0;
}

std::u16string get_window_text(HWND hwnd) {
    if (!checked(hwnd)) return {};
    LRESULT length = send_message(hwnd, WM_GETTEXTLENGTH, 0, 0);
    // One extra unit leaves room for the terminator. For "Hello" the length is 5, the buffer holds
    // 6, and the answer 5 trims it back to the text alone.
    std::u16string out(static_cast<std::size_t>(std::max<LRESULT>(0, length)) + 1, u'\0');
    LRESULT got = send_message(hwnd, WM_GETTEXT, out.size(), reinterpret_cast<LPARAM>(out.data()));
    // The answer comes from a window procedure, so it is clamped to the buffer; a negative or
    // oversized count cannot stretch the string.
    out.resize(static_cast<std::size_t>(std::clamp<LRESULT>(got, 0, static_cast<LRESULT>(out.size()))));
    return out;
}

// Zero can be a stored value as well as a failure; the last error is set for a bad handle or
// index.
LONG_PTR get_window_long_ptr(HWND hwnd, int index) noexcept {
    std::lock_guard lock(state_mutex());
    Window* w = checked(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_ID: return w->id;
        case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->ex_style);
        case GWLP_USERDATA: return w->user_data;
        case DWLP_MSGRESULT: return w->dialog_slots[0];
        case DWLP_DLGPROC: return w->dialog_slots[1];
        case DWLP_USER: return w->dialog_slots[2];
        default: set_last_error(kErrorInvalidParameter); return 0;
    }
}

// Returns the value being replaced, which lets a caller chain to the earlier procedure or restore
// a slot. The new value is only stored: no message is sent and nothing is repainted.
LONG_PTR set_window_long_ptr(HWND hwnd, int index, LONG_PTR value) noexcept {
    std::lock_guard lock(state_mutex());
    Window* w = checked(hwnd);
    if (!w) return 0;
    LONG_PTR previous = 0;
    switch (index) {
        case GWLP_WNDPROC:
            // A null procedure is refused, so the one in place stays usable.
            if (!value) {
                set_last_error(kErrorInvalidParameter);
                return 0;
            }
            previous = reinterpret_cast<LONG_PTR>(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(value);
            return previous;
        case GWLP_ID: previous = w->id; w->id = static_cast<int>(value); return previous;
        case GWL_STYLE: {
            previous = static_cast<LONG_PTR>(w->style);
            // The child flag cannot change on a live window.
            DWORD keep = w->style & WS_CHILD;
            // Parent or owner links, z_order and the surface were set up according to this flag at
            // creation, so flipping it would leave them inconsistent.
            w->style = (static_cast<DWORD>(value) & ~WS_CHILD) | keep;
            return previous;
        }
        // Changing WS_EX_TOPMOST here does not move the window; its z_order is recomputed by the
        // next activation or z-order change.
        case GWL_EXSTYLE: previous = static_cast<LONG_PTR>(w->ex_style); w->ex_style = static_cast<DWORD>(value); return previous;
        case GWLP_USERDATA: previous = w->user_data; w->user_data = value; return previous;
        case DWLP_MSGRESULT: previous = w->dialog_slots[0]; w->dialog_slots[0] = value; return previous;
        case DWLP_DLGPROC: previous = w->dialog_slots[1]; w->dialog_slots[1] = value; return previous;
        case DWLP_USER: previous = w->dialog_slots[2]; w->dialog_slots[2] = value; return previous;
        default: set_last_error(kErrorInvalidParameter); return 0;
    }
}

// Meant for a procedure obtained from set_window_long_ptr: a replacement passes on what it does
// not handle through this call, without going back through the window's current procedure.
LRESULT call_window_proc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (!proc) {
        set_last_error(kErrorInvalidParameter);
        return 0;
    }
    return proc(hwnd, msg, wp, lp);
}

BOOL set_prop(HWND hwnd, std::u16string_view name, LONG_PTR value) noexcept {
    try {
        std::lock_guard lock(state_mutex());
        Window* w = checked(hwnd);
        if (!w) return 0;
        // An existing value under the same name is overwritten.
        w->props[std::u16string(name)] = value;
        return 1;
    } catch (...) {
        set_last_error(kErrorNotEnoughMemory);
        return 0;
    }
}

LONG_PTR get_prop(HWND hwnd, std::u16string_view name) noexcept {
    try {
        std::lock_guard lock(state_mutex());
        Window* w = checked(hwnd);
        if (!w) return 0;
        auto it = w->props.find(std::u16string(name));
        // A missing property and a stored zero look the same to the caller.
        return it == w->props.end() ? 0 : it->second;
    } catch (...) {
        return 0;
    }
}

LONG_PTR remove_prop(HWND hwnd, std::u16string_view name) noexcept {
    try {
        std::lock_guard lock(state_mutex());
        Window* w = checked(hwnd);
        if (!w) return 0;
        auto it = w->props.find(std::u16string(name));
        if (it == w->props.end()) return 0;
        // Hands the value back so the caller can release whatever it refers to; the window itself
        // does no cleanup of it.
        LONG_PTR value = it->second;
        w->props.erase(it);
        return value;
    } catch (...) {
        return 0;
    }
}

BOOL get_window_rect(HWND hwnd, RECT* out) noexcept {
    std::lock_guard lock(state_mutex());
    Window* w = checked(hwnd);
    if (!w || !out) return 0;
    RECT r = rect_in_root(hwnd);
    // rect_in_root stops short of the top-level position, so that is added here. With the root at
    // (100, 50), a child at (15, 25) within it starts at (115, 75) on screen.
    Window* top = find_window_object(root_of(hwnd));
    r.left += top->rect.left;
    r.right += top->rect.left;
    r.top += top->rect.top;
    r.bottom += top->rect.top;
    *out = r;
    return 1;
}

BOOL get_client_rect(HWND hwnd, RECT* out) noexcept {
    std::lock_guard lock(state_mutex());
    Window* w = checked(hwnd);
    if (!w || !out) return 0;
    *out = {0, 0, w->rect.width(), w->rect.height()};
    return 1;
}

// Updates geometry, z-order and surface under the lock, then releases it before showing, hiding
// and sending WM_MOVE or WM_SIZE. Those two go out only for an actual change, so repeating the
// same rectangle does not trigger them.
BOOL set_window_pos(HWND hwnd, HWND insert_after, int x, int y, int width, int height, UINT flags) noexcept {
    Window* w = checked(hwnd);
    if (!w) return 0;
    RECT old_rect;
    bool moved = false;
    bool sized = false;
    {
        std::lock_guard lock(state_mutex());
        old_rect = w->rect;
        RECT r = w->rect;
        if (!(flags & SWP_NOMOVE)) r = {x, y, x + r.width(), y + r.height()};
        // Negative sizes become zero. The edges are computed from r.left and r.top, so the new
        // size applies at the new position.
        if (!(flags & SWP_NOSIZE)) r.right = r.left + std::max(0, width), r.bottom = r.top + std::max(0, height);
        moved = r.left != old_rect.left || r.top != old_rect.top;
        sized = r.width() != old_rect.width() || r.height() != old_rect.height();
        w->rect = r;
        if (!(flags & SWP_NOZORDER) && !(w->style & WS_CHILD)) {
            if (insert_after == HWND_TOPMOST) w->ex_style |= WS_EX_TOPMOST;
            if (insert_after == HWND_NOTOPMOST) w->ex_style &= ~WS_EX_TOPMOST;
            // A fresh counter value places the window above the others in its band. The topmost
            // flag was updated just before, so it already decides which band that is.
            w->z_order = input().next_z++ + ((w->ex_style & WS_EX_TOPMOST) ? (1ull << 40) : 0);
        }
        // The surface matches the new size before WM_SIZE handlers run and may want to draw.
        if (!(w->style & WS_CHILD)) ensure_surface(*w);
    }
    if (flags & SWP_SHOWWINDOW) show_window(hwnd, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) show_window(hwnd, SW_HIDE);
    if (moved) send_message(hwnd, WM_MOVE, 0, make_lparam(w->rect.left, w->rect.top));
    if (sized) send_message(hwnd, WM_SIZE, 0, make_lparam(w->rect.width(), w->rect.height()));
    if (moved || sized) {
        // The parent repaints the old rectangle, where the child may have uncovered something.
        if ((w->style & WS_CHILD) && w->parent) invalidate_rect(w->parent, &old_rect, 1);
        invalidate_rect(hwnd, nullptr, 1);
    }
    if (!(w->style & WS_CHILD)) backend_window_changed(hwnd);
    return 1;
}

BOOL move_window(HWND hwnd, int x, int y, int width, int height, BOOL /*repaint*/) noexcept {
    return set_window_pos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL client_to_screen(HWND hwnd, POINT* p) noexcept {
    RECT r;
    // The client origin equals the window origin, so the window rectangle's top-left corner is the
    // whole conversion.
    if (!p || !get_window_rect(hwnd, &r)) return 0;
    p->x += r.left;
    p->y += r.top;
    return 1;
}

BOOL screen_to_client(HWND hwnd, POINT* p) noexcept {
    RECT r;
    if (!p || !get_window_rect(hwnd, &r)) return 0;
    p->x -= r.left;
    p->y -= r.top;
    return 1;
}

namespace {
// The deepest visible child of `hwnd` under the point (in hwnd's client coordinates)
// that does not answer HTTRANSPARENT.
HWND child_at(HWND hwnd, POINT p) {
    std::vector<HWND> children;
    {
        std::lock_guard lock(state_mutex());
        Window* w = find_window_object(hwnd);
        if (!w) return nullptr;
        // Works on a copy, because the WM_NCHITTEST handlers below may add or remove children.
        children = w->children;
    }
    // Later children lie above earlier ones, so the search runs from the back of the list.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Window* c = find_window_object(*it);
        if (!c || !(c->style & WS_VISIBLE) || !c->rect.contains(p)) continue;
        // Converts to the child's own coordinates: point (30, 40) over a child at (10, 20) becomes
        // (20, 20).
        POINT inner{p.x - c->rect.left, p.y - c->rect.top};
        // Descendants are tried before the child is asked, so a control inside a transparent
        // container can still be hit. A transparent child without a hit lets the search go on to
        // siblings beneath it.
        HWND deeper = child_at(*it, inner);
        if (deeper) return deeper;
        if (send_message(*it, WM_NCHITTEST, 0, make_lparam(inner.x, inner.y)) == HTTRANSPARENT) continue;
        return *it;
    }
    return nullptr;
}
}  // namespace

HWND window_from_point(POINT screen) noexcept {
    std::vector<HWND> tops = top_level_windows();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* w = find_window_object(*it);
        if (!w || !(w->style & WS_VISIBLE) || !w->rect.contains(screen)) continue;
        POINT p{screen.x - w->rect.left, screen.y - w->rect.top};
        HWND child = child_at(*it, p);
        // The top-level window is the fallback when no child takes the point; it is not asked with
        // WM_NCHITTEST itself.
        return child ? child : *it;
    }
    return nullptr;
}

RECT get_work_area() noexcept {
    // The fixed screen size less a strip of 40 pixels at the bottom: 1280 by 984.
    return {0, 0, get_system_metrics(SM_CXSCREEN), get_system_metrics(SM_CYSCREEN) - 40};
}

// Returns whether the window was visible before, not whether the call worked. Only the window's
// own flag counts, so a child in a hidden parent can still be shown or hidden.
BOOL show_window(HWND hwnd, int command) noexcept {
    Window* w = checked(hwnd);
    if (!w) return 0;
    bool was_visible = (w->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    // Nothing happens when the state already matches; showing a visible window neither activates
    // nor raises it.
    if (show == was_visible) return was_visible;
    // Sent before the flag changes, so the handler still sees the old visibility.
    send_message(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
    {
        std::lock_guard lock(state_mutex());
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
    }
    if (!show) {
        HWND focus = get_focus();
        // Focus must not stay in a subtree that is now hidden. It is dropped without WM_KILLFOCUS
        // and is not passed on.
        if (focus && (focus == hwnd || is_child(hwnd, focus))) {
            std::lock_guard lock(state_mutex());
            input().focus = nullptr;
        }
    }
    if (w->style & WS_CHILD) {
        RECT r = w->rect;
        // The parent repaints in both cases: on hiding, it has to fill the area the child leaves.
        if (w->parent) invalidate_rect(w->parent, &r, 1);
        if (show) invalidate_rect(hwnd, nullptr, 1);
    } else {
        if (show) {
            invalidate_rect(hwnd, nullptr, 1);
            // SW_SHOWNA shows the window without activating it. Hiding the active window just
            // leaves no window active.
            if (command != SW_SHOWNA) set_active_window(hwnd);
        } else if (get_active_window() == hwnd) {
            std::lock_guard lock(state_mutex());
            input().active = nullptr;
        }
        backend_window_changed(hwnd);
    }
    return was_visible;
}

BOOL is_window_visible(HWND hwnd) noexcept { return visible_chain(hwnd) ? 1 : 0; }

BOOL enable_window(HWND hwnd, BOOL enable) noexcept {
    Window* w = checked(hwnd);
    if (!w) return 0;
    bool was_disabled = (w->style & WS_DISABLED) != 0;
    // Returns early when nothing would change: for an enabled window, was_disabled is false and so
    // is !enable when enable is 1. The result is the previous disabled state, so 0 means it was
    // enabled.
    if (was_disabled == !enable) return was_disabled;
    {
        std::lock_guard lock(state_mutex());
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    if (!enable) {
        HWND focus = get_focus();
        // Disabling also takes the focus away from descendants, since input to them is blocked
        // through enabled_chain.
        if (focus == hwnd || is_child(hwnd, focus)) {
            std::lock_guard lock(state_mutex());
            input().focus = nullptr;
        }
    }
    send_message(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    invalidate_rect(hwnd, nullptr, 1);
    return was_disabled;
}

BOOL is_window_enabled(HWND hwnd) noexcept { return enabled_chain(hwnd) ? 1 : 0; }

// A null handle just removes the focus. Otherwise the target must be visible and enabled along its
// whole parent chain. The order is activation of the root, storing the new focus, WM_KILLFOCUS,
// then WM_SETFOCUS, so handlers already see the new state through get_focus.
HWND set_focus(HWND hwnd) noexcept {
    HWND previous;
    {
        std::lock_guard lock(state_mutex());
        previous = input().focus;
    }
    if (hwnd) {
        if (!checked(hwnd)) return nullptr;
        if (!is_window_enabled(hwnd) || !is_window_visible(hwnd)) {
            set_last_error(kErrorInvalidParameter);
            return nullptr;
        }
    }
    if (previous == hwnd) return previous;
    if (hwnd) {
        HWND top = root_of(hwnd);
        if (get_active_window() != top) set_active_window(top);
    }
    {
        std::lock_guard lock(state_mutex());
        input().focus = hwnd;
    }
    if (previous && is_window(previous)) send_message(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have destroyed the target or moved the focus again; in that
    // case it gets no WM_SETFOCUS.
    if (hwnd && is_window(hwnd) && get_focus() == hwnd)
        send_message(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return is_window(previous) ? previous : nullptr;
}

HWND get_focus() noexcept {
    std::lock_guard lock(state_mutex());
    if (input().focus && !find_window_object(input().focus)) input().focus = nullptr;
    return input().focus;
}

// Replaces the current holder and tells it through WM_CAPTURECHANGED, with the new window in
// lParam. Capturing again with the same window sends nothing.
HWND set_capture(HWND hwnd) noexcept {
    if (!checked(hwnd)) return nullptr;
    HWND previous;
    {
        std::lock_guard lock(state_mutex());
        previous = input().capture;
        input().capture = hwnd;
    }
    if (previous && previous != hwnd && is_window(previous))
        send_message(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return previous;
}

// Succeeds even when nothing holds the capture. The former holder gets WM_CAPTURECHANGED with 0,
// as there is no successor.
BOOL release_capture() noexcept {
    HWND previous;
    {
        std::lock_guard lock(state_mutex());
        previous = input().capture;
        input().capture = nullptr;
    }
    if (previous && is_window(previous)) send_message(previous, WM_CAPTURECHANGED, 0, 0);
    return 1;
}

HWND get_capture() noexcept {
    std::lock_guard lock(state_mutex());
    if (input().capture && !find_window_object(input().capture)) input().capture = nullptr;
    return input().capture;
}

HWND get_active_window() noexcept {
    std::lock_guard lock(state_mutex());
    if (input().active && !find_window_object(input().active)) input().active = nullptr;
    return input().active;
}

// Activates the root of the given window; null leaves no window active. State is stored before
// messages go out, and the old window hears WA_INACTIVE before the new one hears WA_ACTIVE.
HWND set_active_window(HWND hwnd) noexcept {
    if (hwnd && !checked(hwnd)) return nullptr;
    if (hwnd) hwnd = root_of(hwnd);
    HWND previous = get_active_window();
    if (previous == hwnd) return previous;
    {
        std::lock_guard lock(state_mutex());
        input().active = hwnd;
        // Activation raises the window, but only within its band: a normal window stays below the
        // topmost ones.
        if (Window* w = find_window_object(hwnd))
            w->z_order = input().next_z++ + ((w->ex_style & WS_EX_TOPMOST) ? (1ull << 40) : 0);
    }
    if (previous && is_window(previous)) send_message(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    if (hwnd) {
        send_message(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
        backend_window_changed(hwnd);
    }
    return previous;
}

BOOL set_foreground_window(HWND hwnd) noexcept {
    if (!checked(hwnd)) return 0;
    set_active_window(hwnd);
    return 1;
}

// Foreground and active window are the same thing here, as one InputState serves the process.
HWND get_foreground_window() noexcept { return get_active_window(); }

BOOL bring_window_to_top(HWND hwnd) noexcept {
    if (!checked(hwnd)) return 0;
    // A child brings its whole top-level window forward. Position and size are kept, and the
    // window is raised without being activated.
    return set_window_pos(root_of(hwnd), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

COLORREF get_sys_color(int index) noexcept {
    switch (index) {
        case COLOR_SCROLLBAR: return rgb(200, 200, 200);
        case COLOR_BACKGROUND: return rgb(58, 110, 165);
        case COLOR_ACTIVECAPTION: return rgb(0, 84, 166);
        case COLOR_WINDOW: return rgb(255, 255, 255);
        case COLOR_WINDOWFRAME: return rgb(100, 100, 100);
        case COLOR_WINDOWTEXT: return rgb(0, 0, 0);
        case COLOR_CAPTIONTEXT: return rgb(255, 255, 255);
        case COLOR_HIGHLIGHT: return rgb(0, 120, 215);
        case COLOR_HIGHLIGHTTEXT: return rgb(255, 255, 255);
        case COLOR_BTNFACE: return rgb(240, 240, 240);
        case COLOR_BTNSHADOW: return rgb(160, 160, 160);
        case COLOR_GRAYTEXT: return rgb(109, 109, 109);
        case COLOR_BTNTEXT: return rgb(0, 0, 0);
        case COLOR_BTNHIGHLIGHT: return rgb(255, 255, 255);
        case COLOR_3DDKSHADOW: return rgb(105, 105, 105);
        case COLOR_3DLIGHT: return rgb(227, 227, 227);
        case COLOR_INFOTEXT: return rgb(0, 0, 0);
        case COLOR_INFOBK: return rgb(255, 255, 225);
        // An unknown index gives black, which cannot be told apart from a real black entry such as
        // COLOR_WINDOWTEXT.
        default: return rgb(0, 0, 0);
    }
}

// Fixed values, so layout does not depend on a real display. An index not listed yields 0, with no
// error set.
int get_system_metrics(int index) noexcept {
    switch (index) {
        case SM_CXSCREEN: return 1280;
        case SM_CYSCREEN: return 1024;
        case SM_CXICON:
        case SM_CYICON: return 32;
        case SM_CYCAPTION: return 24;
        default: return 0;
    }
}

// The cast keeps just the low bits that fit a DWORD, so the value wraps in a long-running process;
// compare two times by their difference.
DWORD message_time_now() noexcept { return static_cast<DWORD>(now_ms()); }

}  // namespace host::win
