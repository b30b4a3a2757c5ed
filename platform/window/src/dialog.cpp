// Dialogs from templates: creation, the modal loop, the dialog keyboard and the
// dialog-item helpers.
#include "host/window/dialog.h"

#include <algorithm>
#include <string>

#include "core.h"
#include "host/last_error.h"
#include "host/window/controls.h"
#include "dialog_internal.h"

namespace host::win {
namespace detail {
namespace {

// Builds dialogs from templates and runs them, modal or modeless. make_dialog creates a hidden
// window with its controls, sends WM_INITDIALOG and then shows it; for a modal one, run_modal
// pumps messages until end_dialog sets the ended flag kept here. The class procedure offers
// messages to the caller's dialog procedure first and falls back to def_dlg_proc. Keys go through
// is_dialog_message, which moves the focus with the tab and group searches or sends WM_COMMAND.
// The state belongs to the Window object and dies with it, so it is looked up again after calls
// that may destroy the dialog.
struct DialogState : ControlState {
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    HWND saved_focus = nullptr;
};

// Carries the dialog procedure through create_window to WM_CREATE. It lives on make_dialog's
// stack, so the pointer must not be kept after creation.
struct DialogCreate {
    DLGPROC proc;
};

// The cast gives nullptr for a window whose control state is of another class, so a handle to an
// ordinary control is told apart from a dialog.
DialogState* state_of(HWND dialog) {
    Window* w = find_window_object(dialog);
    return w ? dynamic_cast<DialogState*>(w->control.get()) : nullptr;
}

// For these messages the dialog procedure's return value is itself the answer. For others a
// nonzero return only means "handled", and the answer is read from DWLP_MSGRESULT.
bool returns_directly(UINT msg) {
    return msg == WM_INITDIALOG || msg == WM_CTLCOLORSTATIC || msg == WM_GETDLGCODE || msg == WM_NCHITTEST;
}

LRESULT dialog_class_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CREATE) {
        Window* w = find_window_object(hwnd);
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
        if (w && !w->control) w->control = std::make_unique<DialogState>();
        // Storing the procedure here lets it see messages from after WM_CREATE on; until then the
        // slot is 0 and messages take the default path.
        if (cs && cs->lpCreateParams)
            set_window_long_ptr(hwnd, DWLP_DLGPROC,
                                reinterpret_cast<LONG_PTR>(static_cast<DialogCreate*>(cs->lpCreateParams)->proc));
        return 0;
    }
    auto proc = reinterpret_cast<DLGPROC>(get_window_long_ptr(hwnd, DWLP_DLGPROC));
    if (proc) {
        // Cleared before each call, so that a handled message whose procedure sets no result
        // answers 0 and not the value left by an earlier message.
        set_window_long_ptr(hwnd, DWLP_MSGRESULT, 0);
        INT_PTR r = proc(hwnd, msg, wp, lp);
        // The procedure may have destroyed the dialog, and then there is no slot left to read.
        if (!is_window(hwnd)) return 0;
        if (r) return returns_directly(msg) ? r : get_window_long_ptr(hwnd, DWLP_MSGRESULT);
        // A zero return from WM_INITDIALOG is an answer too: it tells make_dialog to leave the
        // focus alone.
        if (msg == WM_INITDIALOG) return 0;
    }
    return def_dlg_proc(hwnd, msg, wp, lp);
}

// Visibility and enabling as the dialog sees them: the control's own state, so that a
// dialog still hidden while it is made (or a hidden page) has its order all the same.
bool own_visible(HWND h) { return (get_window_long_ptr(h, GWL_STYLE) & WS_VISIBLE) != 0; }
bool own_enabled(HWND h) { return !(get_window_long_ptr(h, GWL_STYLE) & WS_DISABLED); }

bool is_tab_candidate(HWND h) {
    LONG_PTR style = get_window_long_ptr(h, GWL_STYLE);
    return (style & WS_TABSTOP) && own_visible(h) && own_enabled(h);
}

// Every control of the dialog in tab order; nested WS_EX_CONTROLPARENT windows (pages,
// child dialogs) contribute their own controls.
void collect_controls(HWND parent, std::vector<HWND>& out) {
    for (HWND c = get_window(parent, GW_CHILD); c; c = get_window(c, GW_HWNDNEXT)) {
        // A hidden page is skipped with its whole subtree, so its controls take no part in tab
        // order, id search or default-button search.
        if (!own_visible(c)) continue;
        if (get_window_long_ptr(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
            collect_controls(c, out);
        else
            out.push_back(c);
    }
}

// Stops at a window whose parent is the dialog or a WS_EX_CONTROLPARENT page. That is the level
// collect_controls lists, so the result can be found in the tab order.
HWND control_of(HWND dialog, HWND h) {
    // The focus may be inside a control (a combo's list, say): climb to the control.
    while (h && get_parent(h) && !(get_window_long_ptr(get_parent(h), GWL_EXSTYLE) & WS_EX_CONTROLPARENT) &&
           get_parent(h) != dialog && (get_window_long_ptr(h, GWL_STYLE) & WS_CHILD))
        h = get_parent(h);
    return h;
}

HWND default_button(HWND dialog) {
    std::vector<HWND> all;
    collect_controls(dialog, all);
    for (HWND h : all)
        if (get_class_name(h) == WC_BUTTON && (get_window_long_ptr(h, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return h;
    return nullptr;
}

// Searches nested pages as well, but only what collect_controls lists: hidden controls are not
// found, and with duplicate ids the first in tab order wins.
HWND find_control(HWND dialog, int id) {
    std::vector<HWND> all;
    collect_controls(dialog, all);
    for (HWND h : all)
        if (get_dlg_ctrl_id(h) == id) return h;
    return nullptr;
}

// Looks to the dialog procedure like a button click. The control may be null, when a key stands
// for a button the dialog does not have.
void send_command(HWND dialog, int id, HWND control) {
    send_message(dialog, WM_COMMAND, make_wparam(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

void focus_first(HWND dialog) {
    std::vector<HWND> all;
    collect_controls(dialog, all);
    for (HWND h : all)
        if (is_tab_candidate(h)) {
            set_focus(h);
            return;
        }
}

HWND make_dialog(const DialogTemplate& tmpl, HWND parent, DLGPROC proc, LPARAM param, bool modal) {
    DWORD style = tmpl.style;
    bool child = (style & WS_CHILD) != 0;
    if (child && !parent) {
        set_last_error(kErrorInvalidParameter);
        return nullptr;
    }
    int x = 0, y = 0;
    if (!child) {
        RECT area = get_work_area();
        RECT owner_rect = area;
        if (parent) get_window_rect(root_of(parent), &owner_rect);
        // Centres over the owner's top-level window, or the work area without one. An owner at
        // left 100, 800 wide, and a dialog 300 wide give 100 + (800 - 300) / 2 = 350.
        x = owner_rect.left + (owner_rect.width() - tmpl.cx) / 2;
        y = owner_rect.top + (owner_rect.height() - tmpl.cy) / 2;
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires. A 1200 wide dialog in a work area from 0 to 1000 gets bounds 0 and max(0,
        // -200) = 0, so its left edge stays on screen.
        x = std::clamp(x, area.left, std::max(area.left, area.right - tmpl.cx));
        y = std::clamp(y, area.top, std::max(area.top, area.bottom - tmpl.cy));
    }
    DialogCreate create{proc};
    DWORD ex = child ? WS_EX_CONTROLPARENT : 0;
    // Created without WS_VISIBLE even if the template asks for it, so that nothing shows before
    // the controls exist and WM_INITDIALOG has filled them.
    HWND dialog = create_window(ex, WC_DIALOG, tmpl.caption ? tmpl.caption : u"", style & ~WS_VISIBLE, x, y, tmpl.cx,
                                tmpl.cy, parent, 0, nullptr, &create);
    if (!dialog) return nullptr;
    // Must be set before WM_INITDIALOG, since the procedure may already call end_dialog there,
    // which acts on this flag.
    if (DialogState* s = state_of(dialog)) s->modal = modal;
    send_message(dialog, WM_SETFONT, 0, 0);
    for (const DialogItemTemplate& item : tmpl.items) {
        if (!item.class_name) continue;
        HWND control = create_window(item.ex_style, item.class_name, item.text ? item.text : u"",
                                     (item.style | WS_CHILD | WS_VISIBLE), item.x, item.y, item.cx, item.cy, dialog,
                                     item.id, nullptr, nullptr);
        if (!control) {
            // Saved across destroy_window, which may change last error, so that the caller sees
            // why the control could not be made.
            DWORD error = host::last_error();
            destroy_window(dialog);
            set_last_error(error);
            return nullptr;
        }
    }
    std::vector<HWND> all;
    collect_controls(dialog, all);
    HWND first = nullptr;
    for (HWND h : all)
        if (is_tab_candidate(h)) {
            first = h;
            break;
        }
    // The procedure gets the first tab stop in wp and returns nonzero to have the focus put there,
    // or zero if it has placed the focus itself.
    LRESULT wants_focus = send_message(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!is_window(dialog)) return nullptr;
    DialogState* s = state_of(dialog);
    // end_dialog called during WM_INITDIALOG leaves the window alive but flagged. It is then
    // neither shown nor focused, and run_modal returns its result before waiting for a message.
    bool ended = s && s->ended;
    if (!ended && (modal || (style & WS_VISIBLE))) show_window(dialog, SW_SHOW);
    if (!ended && wants_focus && first && is_window(first) && (modal || (style & WS_VISIBLE)) && !child) set_focus(first);
    if (!ended && wants_focus && child && first && is_window_visible(dialog)) {
        // A child dialog (a page, a view) takes the focus only when its top-level window is active.
        if (get_active_window() == root_of(dialog)) set_focus(first);
    }
    return dialog;
}

// Returns the end_dialog result, -1 if the dialog was destroyed without one, or IDCANCEL if the
// message loop stopped first.
INT_PTR run_modal(HWND dialog, HWND owner) {
    HWND owner_root = owner ? root_of(owner) : nullptr;
    // Only an owner that was enabled is disabled and later enabled again. With nested modal
    // dialogs, a window already disabled by an outer loop therefore stays disabled when the inner
    // one ends.
    bool disabled_owner = owner_root && is_window_enabled(owner_root);
    if (disabled_owner) enable_window(owner_root, 0);
    INT_PTR result = -1;
    bool quit = false;
    int quit_code = 0;
    MSG msg;
    for (;;) {
        // Fetched on each turn because a dispatched message may have destroyed the dialog and its
        // state with it.
        DialogState* s = state_of(dialog);
        if (!s) break;
        if (s->ended) {
            result = s->result;
            break;
        }
        BOOL got = get_message(&msg, nullptr, 0, 0);
        if (got <= 0) {
            quit = got == 0;
            // On quit, wParam holds the exit code. It is kept so that the quit can be posted again
            // below.
            quit_code = static_cast<int>(msg.wParam);
            if (DialogState* st = state_of(dialog)) result = st->ended ? st->result : IDCANCEL;
            break;
        }
        if (!is_dialog_message(dialog, &msg)) {
            translate_message(&msg);
            dispatch_message(&msg);
        }
    }
    // The owner is enabled before the dialog goes away, so it can take input by the time it is
    // made active.
    if (disabled_owner && is_window(owner_root)) enable_window(owner_root, 1);
    if (is_window(dialog)) destroy_window(dialog);
    if (owner_root && is_window(owner_root)) set_active_window(owner_root);
    // This loop has consumed the quit message, so it is posted again for the loop that called the
    // dialog; otherwise the program would go on running.
    if (quit) post_quit_message(quit_code);
    return result;
}

}  // namespace

void register_dialog_class() {
    WNDCLASS wc;
    wc.lpfnWndProc = dialog_class_proc;
    wc.background = COLOR_BTNFACE;
    wc.lpszClassName = WC_DIALOG;
    register_class(wc);
}

std::vector<HWND> dialog_controls(HWND dialog) {
    std::vector<HWND> all;
    collect_controls(dialog, all);
    return all;
}

HWND find_dialog_control(HWND dialog, int id) { return find_control(dialog, id); }

}  // namespace detail

using namespace detail;

// Blocks until the dialog ends. Exceptions are turned into -1 here because the function is
// noexcept and one that escaped would terminate the process.
INT_PTR dialog_box_indirect_param(const DialogTemplate& tmpl, HWND owner, DLGPROC proc, LPARAM param) noexcept {
    try {
        if (owner && !checked(owner)) return -1;
        HWND dialog = make_dialog(tmpl, owner, proc, param, true);
        if (!dialog) return -1;
        return run_modal(dialog, owner);
    } catch (...) {
        set_last_error(kErrorNotEnoughMemory);
        return -1;
    }
}

INT_PTR dialog_box_param(host::ModuleHandle module, int template_id, HWND owner, DLGPROC proc, LPARAM param) noexcept {
    const DialogTemplate* tmpl = find_dialog_template(module, template_id);
    if (!tmpl) return -1;
    return dialog_box_indirect_param(*tmpl, owner, proc, param);
}

HWND create_dialog_indirect_param(const DialogTemplate& tmpl, HWND parent, DLGPROC proc, LPARAM param) noexcept {
    try {
        if (parent && !checked(parent)) return nullptr;
        return make_dialog(tmpl, parent, proc, param, false);
    } catch (...) {
        set_last_error(kErrorNotEnoughMemory);
        return nullptr;
    }
}

HWND create_dialog_param(host::ModuleHandle module, int template_id, HWND parent, DLGPROC proc, LPARAM param) noexcept {
    const DialogTemplate* tmpl = find_dialog_template(module, template_id);
    if (!tmpl) return nullptr;
    return create_dialog_indirect_param(*tmpl, parent, proc, param);
}

// Only records the result. A modal dialog is destroyed later by run_modal, while a modeless one
// stays on screen until its creator destroys it.
BOOL end_dialog(HWND dialog, INT_PTR result) noexcept {
    if (!checked(dialog)) return 0;
    DialogState* s = state_of(dialog);
    if (!s) {
        set_last_error(kErrorInvalidWindowHandle);
        return 0;
    }
    s->ended = true;
    s->result = result;
    if (s->modal) {
        // Hidden at once; destroyed when its loop returns.
        show_window(dialog, SW_HIDE);
        // run_modal may be waiting in get_message; this empty message wakes it so that it looks at
        // the ended flag.
        post_message(dialog, WM_NULL, 0, 0);
    }
    return 1;
}

// A return of 1 means the message is dealt with, translation and dispatch included, so the caller
// must not dispatch it again. With 0 the caller has to.
BOOL is_dialog_message(HWND dialog, MSG* msg) noexcept {
    if (!msg || !dialog || !is_window(dialog)) return 0;
    if (msg->hwnd != dialog && !is_child(dialog, msg->hwnd)) return 0;
    if (msg->message == WM_KEYDOWN) {
        // Asks the window receiving the key which keys it wants for itself. If it claims this one,
        // the case breaks out of the switch and the key is dispatched like an ordinary message.
        LRESULT code = send_message(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        HWND focus = get_focus();
        HWND control = focus ? control_of(dialog, focus) : nullptr;
        switch (msg->wParam) {
            case VK_TAB:
                if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
                if (HWND next = get_next_dlg_tab_item(dialog, control, get_key_state(VK_SHIFT) < 0)) {
                    set_focus(next);
                    // Start 0 and end -1 select the whole text, so that typing replaces what the
                    // edit control holds.
                    if (get_class_name(next) == WC_EDIT) send_message(next, EM_SETSEL, 0, -1);
                }
                return 1;
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN:
                if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) break;
                if (control) {
                    bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                    HWND next = get_next_dlg_group_item(dialog, control, back);
                    if (next && next != control) {
                        set_focus(next);
                        // Moving onto a radio button also clicks it, so that arrow keys change the
                        // choice and not just the focus.
                        if (send_message(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) send_message(next, BM_CLICK, 0, 0);
                    }
                }
                return 1;
            case VK_RETURN: {
                if (code & DLGC_WANTALLKEYS) break;
                HWND button = nullptr;
                // A focused push button wins over the default button, even one not drawn as the
                // default: Enter on a focused Cancel presses Cancel.
                if (control && (send_message(control, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                    button = control;
                if (!button) button = default_button(dialog);
                // The id is settled before the fallback search below. Without a focused or default
                // button the command is IDOK, and the search only supplies its control, which may
                // not exist.
                int id = button ? get_dlg_ctrl_id(button) : IDOK;
                if (!button) button = find_control(dialog, IDOK);
                // A disabled button swallows the key: no command is sent, and the key is not
                // passed on.
                if (button && !is_window_enabled(button)) return 1;
                send_command(dialog, id, button);
                return 1;
            }
            case VK_F1: {
                // Help for the focused control; the default procedure passes it up to the dialog.
                HWND about = control ? control : dialog;
                HELPINFO info;
                info.iCtrlId = get_dlg_ctrl_id(about);
                info.hItemHandle = about;
                get_cursor_pos(&info.MousePos);
                send_message(about, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
                return 1;
            }
            case VK_ESCAPE: {
                if (code & DLGC_WANTALLKEYS) break;
                // The command is sent even when the dialog has no Cancel control. Only a disabled
                // one blocks Escape.
                HWND cancel = find_control(dialog, IDCANCEL);
                if (cancel && !is_window_enabled(cancel)) return 1;
                send_command(dialog, IDCANCEL, cancel);
                return 1;
            }
            default: break;
        }
    }
    translate_message(msg);
    dispatch_message(msg);
    return 1;
}

LRESULT def_dlg_proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
        // Closing is reported as Cancel and destroys nothing here; the dialog procedure decides
        // whether to end the dialog.
        case WM_CLOSE: send_command(dialog, IDCANCEL, find_control(dialog, IDCANCEL)); return 0;
        case WM_SETFOCUS: {
            DialogState* s = state_of(dialog);
            // The remembered control may have been destroyed, hidden or disabled since, and then
            // the first tab stop takes the focus.
            if (s && s->saved_focus && is_window(s->saved_focus) && is_tab_candidate(s->saved_focus))
                set_focus(s->saved_focus);
            else
                focus_first(dialog);
            return 0;
        }
        case WM_ACTIVATE:
            if (wp == WA_INACTIVE) {
                if (DialogState* s = state_of(dialog)) {
                    HWND f = get_focus();
                    // Remembered on deactivation, so that returning to the dialog puts the focus
                    // back on the same control.
                    if (f && is_child(dialog, f)) s->saved_focus = f;
                }
            } else if (!get_focus() || !is_child(dialog, get_focus())) {
                DialogState* s = state_of(dialog);
                if (s && s->saved_focus && is_window(s->saved_focus) && is_tab_candidate(s->saved_focus))
                    set_focus(s->saved_focus);
            }
            return 0;
        case WM_NEXTDLGCTL: {
            // The meaning of wp depends on lp: with lp nonzero it is the window to focus,
            // otherwise a flag that is nonzero for the previous tab stop.
            HWND target = lp ? reinterpret_cast<HWND>(wp) : get_next_dlg_tab_item(dialog, get_focus(), wp != 0);
            if (target) set_focus(target);
            return 0;
        }
        case WM_GETDLGCODE: return 0;
        default: return def_window_proc(dialog, msg, wp, lp);
    }
}

HWND get_next_dlg_tab_item(HWND dialog, HWND control, BOOL previous) noexcept {
    if (!checked(dialog)) return nullptr;
    std::vector<HWND> all;
    collect_controls(dialog, all);
    std::vector<HWND> stops;
    for (HWND h : all)
        if (is_tab_candidate(h) || h == control) stops.push_back(h);
    if (stops.empty()) return nullptr;
    auto it = std::find(stops.begin(), stops.end(), control);
    std::size_t n = stops.size();
    // With no starting control, the start is chosen so that the first step lands on an end. Among
    // 4 stops, forward gives (3 + 1) % 4 = 0, the first, and backward gives (0 + 4 - 1) % 4 = 3,
    // the last.
    std::size_t start = it == stops.end() ? (previous ? 0 : n - 1) : static_cast<std::size_t>(it - stops.begin());
    // Runs to n inclusive, so that the search can come back to the starting control when it is the
    // only tab stop.
    for (std::size_t step = 1; step <= n; ++step) {
        std::size_t i = previous ? (start + n - step) % n : (start + step) % n;
        if (is_tab_candidate(stops[i])) {
            // In a group of radio buttons, Tab lands on the checked one.
            HWND h = stops[i];
            if (send_message(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
                for (HWND g = h;;) {
                    if (send_message(g, BM_GETCHECK, 0, 0) == BST_CHECKED) return g;
                    g = get_next_dlg_group_item(dialog, g, 0);
                    if (!g || g == h) break;
                }
            }
            return h;
        }
    }
    return nullptr;
}

// Wraps within the group and skips hidden, disabled and static controls. It returns the control
// itself when no other qualifies, so callers compare the result with what they passed.
HWND get_next_dlg_group_item(HWND dialog, HWND control, BOOL previous) noexcept {
    if (!checked(dialog) || !checked(control)) return nullptr;
    HWND parent = get_parent(control);
    std::vector<HWND> siblings;
    for (HWND c = get_window(parent, GW_CHILD); c; c = get_window(c, GW_HWNDNEXT)) siblings.push_back(c);
    auto it = std::find(siblings.begin(), siblings.end(), control);
    if (it == siblings.end()) return control;
    // The group: from the last WS_GROUP control at or before this one to the next WS_GROUP.
    auto begin = it;
    while (begin != siblings.begin() && !(get_window_long_ptr(*begin, GWL_STYLE) & WS_GROUP)) --begin;
    // Starts one past the control, since its own WS_GROUP opens the group and must not end it. For
    // A (WS_GROUP), B, C, D (WS_GROUP), the group of C is A, B, C, and the next after C is (2 + 1)
    // % 3 = 0, A.
    auto end = it + 1;
    while (end != siblings.end() && !(get_window_long_ptr(*end, GWL_STYLE) & WS_GROUP)) ++end;
    std::vector<HWND> group(begin, end);
    std::size_t n = group.size();
    std::size_t at = static_cast<std::size_t>(std::find(group.begin(), group.end(), control) - group.begin());
    for (std::size_t step = 1; step < n; ++step) {
        std::size_t i = previous ? (at + n - step) % n : (at + step) % n;
        HWND h = group[i];
        if (own_visible(h) && own_enabled(h) && !(send_message(h, WM_GETDLGCODE, 0, 0) & DLGC_STATIC))
            return h;
    }
    return control;
}

BOOL set_dlg_item_text(HWND dialog, int id, std::u16string_view text) noexcept {
    HWND item = get_dlg_item(dialog, id);
    return item ? set_window_text(item, text) : 0;
}

std::u16string get_dlg_item_text(HWND dialog, int id) {
    HWND item = get_dlg_item(dialog, id);
    return item ? get_window_text(item) : std::u16string{};
}

BOOL set_dlg_item_int(HWND dialog, int id, int value, BOOL is_signed) noexcept {
    // Unsigned output reads the same bits differently: -1 becomes "4294967295".
    std::string digits = is_signed ? std::to_string(value) : std::to_string(static_cast<unsigned>(value));
    return set_dlg_item_text(dialog, id, std::u16string(digits.begin(), digits.end()));
}

// A return of 0 can be a real value or a failure; only ok tells them apart. Spaces around the
// number are accepted, so " -42 " gives -42 when signed, while "12a" and "- 5" fail.
int get_dlg_item_int(HWND dialog, int id, BOOL* ok, BOOL is_signed) noexcept {
    if (ok) *ok = 0;
    std::u16string text;
    try {
        text = get_dlg_item_text(dialog, id);
    } catch (...) {
        return 0;
    }
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    if (is_signed && i < text.size() && text[i] == u'-') negative = true, ++i;
    long long value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
        value = value * 10 + (text[i] - u'0');
        // Checked after each digit, which keeps the value far below the long long limit however
        // long the text is.
        if (value > 0xFFFFFFFFll) return 0;
    }
    while (i < text.size() && text[i] == u' ') ++i;
    if (digits == 0 || i != text.size()) return 0;
    if (negative) value = -value;
    // In signed mode 3000000000 is refused. In unsigned mode it passes, and the caller has to cast
    // the int back to unsigned to read it.
    if (is_signed && (value < INT32_MIN || value > INT32_MAX)) return 0;
    if (ok) *ok = 1;
    return static_cast<int>(value);
}

BOOL check_dlg_button(HWND dialog, int id, UINT check) noexcept {
    HWND item = get_dlg_item(dialog, id);
    if (!item) return 0;
    send_message(item, BM_SETCHECK, check, 0);
    return 1;
}

UINT is_dlg_button_checked(HWND dialog, int id) noexcept {
    HWND item = get_dlg_item(dialog, id);
    return item ? static_cast<UINT>(send_message(item, BM_GETCHECK, 0, 0)) : 0;
}

// Ids in the range without a control are skipped. A check_id outside the range clears the whole
// group.
BOOL check_radio_button(HWND dialog, int first_id, int last_id, int check_id) noexcept {
    if (!checked(dialog)) return 0;
    for (int id = first_id; id <= last_id; ++id)
        if (HWND item = get_dlg_item(dialog, id)) send_message(item, BM_SETCHECK, id == check_id ? BST_CHECKED : BST_UNCHECKED, 0);
    return 1;
}

LRESULT send_dlg_item_message(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    HWND item = get_dlg_item(dialog, id);
    return item ? send_message(item, msg, wp, lp) : 0;
}

}  // namespace host::win
