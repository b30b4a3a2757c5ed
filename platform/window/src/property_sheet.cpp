// Property sheets: a modal dialog with a tab control, its pages as child dialogs, and
// the OK, Cancel and Apply buttons.
#include <algorithm>
#include <memory>

#include "control_util.h"
#include "handle_table.h"
#include "host/last_error.h"
#include "host/window/dialog.h"

namespace host::win {
namespace detail {
namespace {

// Runs a modal property sheet from page records that callers register first.
// create_property_sheet_page stores a copy of the caller's page in a process-wide handle table,
// and property_sheet resolves those handles, sizes a dialog around the largest page and runs it
// with sheet_proc. One Sheet, reached through DWLP_USER, holds the state for the dialog's life;
// its vectors share one index, which is also the tab index. Page windows are made the first time
// they are selected, so code walking the windows must skip null entries. Leaving, applying and
// cancelling are negotiated with pages through WM_NOTIFY codes.
struct PageRecord {
    PROPSHEETPAGE page;  // the copy a page's WM_INITDIALOG points at
    std::u16string title;
    bool callback_released = false;
};

// The table is built on first use and shared by every sheet in the process. A page handle is the
// table's key cast to a pointer type, so it must be looked up through record_of and never
// dereferenced.
HandleTable<PageRecord>& pages() {
    static HandleTable<PageRecord> table(0x6);
    return table;
}

constexpr int kTabId = 0x3020;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kGap = 7;

// handles, windows and changed always have the same length, set in property_sheet, and entry i of
// each describes the same page. current stays -1 until a first page has been selected.
struct Sheet {
    std::vector<HPROPSHEETPAGE> handles;
    std::vector<HWND> windows;   // nullptr until a page is first shown
    std::vector<bool> changed;
    int current = -1;
    bool applied = false;
    RECT page_area;
    DWORD flags = 0;
};

// Gives null until WM_INITDIALOG has stored the pointer, which is why sheet_proc ignores messages
// that arrive earlier.
Sheet* sheet_of(HWND dialog) { return reinterpret_cast<Sheet*>(get_window_long_ptr(dialog, DWLP_USER)); }

PageRecord* record_of(HPROPSHEETPAGE page) { return pages().find(reinterpret_cast<std::uintptr_t>(page)); }

// The notification lives on the stack, which works because the send is synchronous. The page's
// answer is the return value: nonzero refuses for PSN_KILLACTIVE and PSN_QUERYCANCEL, while
// PSN_APPLY is compared with PSNRET_NOERROR.
LRESULT notify_page(HWND sheet, HWND page, UINT code) {
    PSHNOTIFY nm;
    nm.hdr.hwndFrom = sheet;
    nm.hdr.idFrom = 0;
    nm.hdr.code = code;
    return send_message(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
}

// Apply is enabled while at least one page is marked changed. The button is absent when the sheet
// was opened with PSH_NOAPPLYNOW, hence the null test.
void update_apply(HWND dialog, Sheet& s) {
    HWND apply = get_dlg_item(dialog, ID_APPLY_NOW);
    if (apply) enable_window(apply, std::find(s.changed.begin(), s.changed.end(), true) != s.changed.end());
}

// Creates the page's window once and returns true at once on later calls. The index must already
// be in range. On failure the windows entry stays null, so a later selection tries again.
bool make_page(HWND dialog, Sheet& s, int index) {
    if (s.windows[static_cast<std::size_t>(index)]) return true;
    PageRecord* rec = record_of(s.handles[static_cast<std::size_t>(index)]);
    if (!rec) return false;
    const DialogTemplate* base = find_dialog_template(static_cast<host::ModuleHandle>(rec->page.hInstance), rec->page.pszTemplate);
    if (!base) return false;
    // A page with a callback can veto its own creation by returning zero here, before a window
    // exists.
    if ((rec->page.dwFlags & PSP_USECALLBACK) && rec->page.pfnCallback &&
        !rec->page.pfnCallback(nullptr, PSPCB_CREATE, &rec->page))
        return false;
    // The style is changed on a copy because the template belongs to the resource module. The page
    // must be a frameless child of the sheet, and dropping WS_VISIBLE keeps it hidden until the
    // selection code shows it.
    DialogTemplate tmpl = *base;
    tmpl.style = (tmpl.style & ~(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME | WS_SYSMENU)) | WS_CHILD;
    HWND page = create_dialog_indirect_param(tmpl, dialog, rec->page.pfnDlgProc, reinterpret_cast<LPARAM>(&rec->page));
    if (!page) return false;
    move_window(page, s.page_area.left, s.page_area.top, s.page_area.width(), s.page_area.height(), 1);
    s.windows[static_cast<std::size_t>(index)] = page;
    return true;
}

// Switches pages from code rather than from a tab click. It returns false for an index out of
// range, for the page already current, when the current page refuses to be left, or when the new
// page can't be made; in all these cases current is unchanged.
bool select_page(HWND dialog, Sheet& s, int index) {
    if (index < 0 || index >= static_cast<int>(s.handles.size()) || index == s.current) return false;
    if (s.current >= 0) {
        HWND old = s.windows[static_cast<std::size_t>(s.current)];
        if (old && notify_page(dialog, old, PSN_KILLACTIVE)) return false;
    }
    // The new page is created and told it is active before the old one is hidden, so a failed
    // creation leaves the old page on screen.
    if (!make_page(dialog, s, index)) return false;
    HWND next = s.windows[static_cast<std::size_t>(index)];
    notify_page(dialog, next, PSN_SETACTIVE);
    if (s.current >= 0 && s.windows[static_cast<std::size_t>(s.current)])
        show_window(s.windows[static_cast<std::size_t>(s.current)], SW_HIDE);
    s.current = index;
    show_window(next, SW_SHOW);
    send_dlg_item_message(dialog, kTabId, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    return true;
}

// Apply: the current page may refuse to be left; then every page made so far applies.
bool apply(HWND dialog, Sheet& s) {
    if (s.current >= 0 && s.windows[static_cast<std::size_t>(s.current)] &&
        notify_page(dialog, s.windows[static_cast<std::size_t>(s.current)], PSN_KILLACTIVE))
        return false;
    for (std::size_t i = 0; i < s.windows.size(); ++i) {
        if (!s.windows[i]) continue;
        if (notify_page(dialog, s.windows[i], PSN_APPLY) != PSNRET_NOERROR) {
            select_page(dialog, s, static_cast<int>(i));
            return false;
        }
    }
    std::fill(s.changed.begin(), s.changed.end(), false);
    s.applied = true;
    update_apply(dialog, s);
    return true;
}

int index_of(const Sheet& s, HWND page) {
    for (std::size_t i = 0; i < s.windows.size(); ++i)
        if (s.windows[i] == page) return static_cast<int>(i);
    return -1;
}

// Message results travel in two ways: the return value says whether the message was handled, and
// the answer for the sender goes into DWLP_MSGRESULT. The Sheet is owned by property_sheet, which
// outlives the modal dialog.
INT_PTR sheet_proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    Sheet* s = msg == WM_INITDIALOG ? reinterpret_cast<Sheet*>(lp) : sheet_of(dialog);
    if (!s) return 0;
    switch (msg) {
        case WM_INITDIALOG: {
            set_window_long_ptr(dialog, DWLP_USER, lp);
            HWND tab = get_dlg_item(dialog, kTabId);
            RECT area = client_of(tab);
            send_message(tab, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&area));
            // TCM_ADJUSTRECT gives the display area in the tab control's coordinates, but pages
            // are children of the dialog. The tab sits at (kGap, kGap), so each edge moves by 7: a
            // left edge of 4 becomes 11. Moving the tab in the layout means changing this too.
            s->page_area = {area.left + kGap, area.top + kGap, area.right + kGap, area.bottom + kGap};
            HIMAGELIST icons = image_list_create(16, 16, ILC_COLOR32, 0, 5);
            // The image list is kept as a window property so that WM_DESTROY can find and free it.
            set_prop(dialog, u"host.sheet.icons", reinterpret_cast<LONG_PTR>(icons));
            send_message(tab, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(icons));
            for (std::size_t i = 0; i < s->handles.size(); ++i) {
                PageRecord* rec = record_of(s->handles[i]);
                TCITEM item;
                item.mask = TCIF_TEXT;
                item.pszText = rec->title.c_str();
                if ((rec->page.dwFlags & PSP_USEHICON) && rec->page.hIcon) {
                    item.mask |= TCIF_IMAGE;
                    item.iImage = image_list_add_icon(icons, rec->page.hIcon);
                }
                // Tabs are inserted in handle order, so the tab index reported later can be used
                // directly as an index into the Sheet's vectors.
                send_message(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
            }
            update_apply(dialog, *s);
            return 1;
        }
        case WM_SHOWWINDOW:
            // The first page is chosen when the dialog is first shown; the test on current keeps
            // later shows from resetting it. The start index is capped at the last page, so 9 with
            // three pages gives 2.
            if (wp && s->current < 0) {
                select_page(dialog, *s, std::min<int>(static_cast<int>(get_window_long_ptr(dialog, GWLP_USERDATA)),
                                                      static_cast<int>(s->handles.size()) - 1));
                // If the requested page could not be selected, for instance because its callback
                // vetoed it, the first page is tried instead.
                if (s->current < 0) select_page(dialog, *s, 0);
            }
            return 0;
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(lp);
            if (hdr && hdr->idFrom == static_cast<UINT_PTR>(kTabId)) {
                // A click on a tab asks the current page before the selection moves; a result of 1
                // keeps the tab control where it is.
                if (hdr->code == TCN_SELCHANGING) {
                    bool refuse = s->current >= 0 && s->windows[static_cast<std::size_t>(s->current)] &&
                                  notify_page(dialog, s->windows[static_cast<std::size_t>(s->current)], PSN_KILLACTIVE);
                    set_window_long_ptr(dialog, DWLP_MSGRESULT, refuse ? 1 : 0);
                    return 1;
                }
                // select_page isn't used here because it would send PSN_KILLACTIVE a second time
                // and set a tab selection that has already moved.
                if (hdr->code == TCN_SELCHANGE) {
                    int next = static_cast<int>(send_message(hdr->hwndFrom, TCM_GETCURSEL, 0, 0));
                    // The old page has already agreed to be left.
                    int old = s->current;
                    if (make_page(dialog, *s, next)) {
                        notify_page(dialog, s->windows[static_cast<std::size_t>(next)], PSN_SETACTIVE);
                        if (old >= 0 && s->windows[static_cast<std::size_t>(old)]) show_window(s->windows[static_cast<std::size_t>(old)], SW_HIDE);
                        s->current = next;
                        show_window(s->windows[static_cast<std::size_t>(next)], SW_SHOW);
                    }
                    return 1;
                }
            }
            return 0;
        }
        case WM_COMMAND: {
            int id = loword(wp);
            if (id == IDOK) {
                if (apply(dialog, *s)) end_dialog(dialog, s->applied ? 1 : 0);
                return 1;
            }
            if (id == IDCANCEL) {
                // All pages are asked before any is reset. With a single loop, a late refusal
                // would leave the sheet open with earlier pages already reset.
                for (HWND page : s->windows)
                    if (page && notify_page(dialog, page, PSN_QUERYCANCEL)) return 1;
                for (HWND page : s->windows)
                    if (page) notify_page(dialog, page, PSN_RESET);
                // Cancelling after a successful Apply still returns 1, because changes have been
                // applied by then.
                end_dialog(dialog, s->applied ? 1 : 0);
                return 1;
            }
            if (id == ID_APPLY_NOW) {
                apply(dialog, *s);
                return 1;
            }
            return 0;
        }
        case PSM_CHANGED:
        case PSM_UNCHANGED: {
            // A window that isn't one of this sheet's pages gives -1 and changes no mark.
            int i = index_of(*s, reinterpret_cast<HWND>(wp));
            if (i >= 0) s->changed[static_cast<std::size_t>(i)] = msg == PSM_CHANGED;
            update_apply(dialog, *s);
            return 1;
        }
        case PSM_QUERYSIBLINGS: {
            LRESULT answer = 0;
            // The query goes to created pages in order and stops at the first nonzero answer, so
            // later pages don't see it.
            for (HWND page : s->windows)
                if (page && (answer = send_message(page, PSM_QUERYSIBLINGS, wp, lp)) != 0) break;
            set_window_long_ptr(dialog, DWLP_MSGRESULT, answer);
            return 1;
        }
        case PSM_SETCURSEL: {
            int index = static_cast<int>(wp);
            // A page handle in lp takes precedence over the index in wp; if no page matches the
            // handle, the index is used.
            if (lp)
                for (std::size_t i = 0; i < s->handles.size(); ++i)
                    if (reinterpret_cast<LPARAM>(s->handles[i]) == lp) index = static_cast<int>(i);
            set_window_long_ptr(dialog, DWLP_MSGRESULT, select_page(dialog, *s, index) ? 1 : 0);
            return 1;
        }
        case PSM_PRESSBUTTON: {
            // Buttons are pressed by sending WM_COMMAND, so code and user take the same path.
            // Other values map to 0 and do nothing.
            int id = wp == PSBTN_OK ? IDOK : wp == PSBTN_CANCEL ? IDCANCEL : wp == PSBTN_APPLYNOW ? ID_APPLY_NOW : 0;
            if (id) send_message(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0);
            return 1;
        }
        case PSM_APPLY: set_window_long_ptr(dialog, DWLP_MSGRESULT, apply(dialog, *s) ? 1 : 0); return 1;
        case PSM_GETCURRENTPAGEHWND:
            set_window_long_ptr(dialog, DWLP_MSGRESULT,
                                reinterpret_cast<LONG_PTR>(s->current >= 0 ? s->windows[static_cast<std::size_t>(s->current)] : nullptr));
            return 1;
        case PSM_GETTABCONTROL:
            set_window_long_ptr(dialog, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(get_dlg_item(dialog, kTabId)));
            return 1;
        case WM_DESTROY:
            if (auto icons = reinterpret_cast<HIMAGELIST>(remove_prop(dialog, u"host.sheet.icons"))) image_list_destroy(icons);
            return 0;
        default: return 0;
    }
}

}  // namespace
}  // namespace detail

using namespace detail;

HPROPSHEETPAGE create_property_sheet_page(const PROPSHEETPAGE* page) noexcept {
    try {
        if (!page || page->dwSize < sizeof(PROPSHEETPAGE) || !page->pfnDlgProc) {
            set_last_error(kErrorInvalidParameter);
            return nullptr;
        }
        // The template is looked up now both to reject a bad page early and to supply its caption
        // as the title when the page gives none.
        const DialogTemplate* tmpl = find_dialog_template(static_cast<host::ModuleHandle>(page->hInstance), page->pszTemplate);
        if (!tmpl) return nullptr;
        auto rec = std::make_unique<PageRecord>();
        rec->page = *page;
        rec->title = (page->dwFlags & PSP_USETITLE) && page->pszTitle ? page->pszTitle : (tmpl->caption ? tmpl->caption : u"");
        // The title was copied into the record, so the caller's pointer is dropped; the caller's
        // string need not outlive this call.
        rec->page.pszTitle = nullptr;
        return reinterpret_cast<HPROPSHEETPAGE>(pages().add(std::move(rec)));
    } catch (...) {
        set_last_error(kErrorNotEnoughMemory);
        return nullptr;
    }
}

BOOL destroy_property_sheet_page(HPROPSHEETPAGE page) noexcept {
    // Removing the record hands its ownership to this function, so the release callback still sees
    // a valid page and the record is freed on return. A handle destroyed twice fails with an
    // invalid handle error.
    auto rec = pages().remove(reinterpret_cast<std::uintptr_t>(page));
    if (!rec) {
        set_last_error(kErrorInvalidHandle);
        return 0;
    }
    if ((rec->page.dwFlags & PSP_USECALLBACK) && rec->page.pfnCallback && !rec->callback_released)
        rec->page.pfnCallback(nullptr, PSPCB_RELEASE, &rec->page);
    return 1;
}

// Returns -1 on failure, otherwise what sheet_proc passed to end_dialog: 1 if changes were
// applied, 0 if not. All handles and templates are checked before a dialog is created.
INT_PTR property_sheet(const PROPSHEETHEADER& header) noexcept {
    try {
        if (header.dwSize < sizeof(PROPSHEETHEADER) || header.nPages == 0 || !header.phpage) {
            set_last_error(kErrorInvalidParameter);
            return -1;
        }
        auto sheet = std::make_unique<Sheet>();
        sheet->flags = header.dwFlags;
        int page_w = 0, page_h = 0;
        for (UINT i = 0; i < header.nPages; ++i) {
            PageRecord* rec = record_of(header.phpage[i]);
            if (!rec) {
                set_last_error(kErrorInvalidHandle);
                return -1;
            }
            const DialogTemplate* t = find_dialog_template(static_cast<host::ModuleHandle>(rec->page.hInstance), rec->page.pszTemplate);
            if (!t) return -1;
            page_w = std::max(page_w, t->cx);
            page_h = std::max(page_h, t->cy);
            sheet->handles.push_back(header.phpage[i]);
        }
        sheet->windows.assign(sheet->handles.size(), nullptr);
        sheet->changed.assign(sheet->handles.size(), false);
        // The layout: the tab control around the largest page, the buttons below it.
        int tab_w = page_w + 8, tab_h = page_h + 24 + 8;
        // For a largest page of 300 by 200, the tab is 308 by 232 and the dialog 322 by 276. The
        // buttons start at y 246 and end at 269, leaving a 7 unit margin below.
        int width = tab_w + 2 * kGap, height = tab_h + kButtonHeight + 3 * kGap;
        int by = kGap + tab_h + kGap;
        bool apply_button = !(header.dwFlags & PSH_NOAPPLYNOW);
        int bx = width - kGap - kButtonWidth;
        std::vector<DialogItemTemplate> items;
        items.push_back({WC_TABCONTROL, u"", kTabId, WS_TABSTOP, kGap, kGap, tab_w, tab_h});
        // Buttons are placed from the right edge. With a width of 322, Apply is at 240, Cancel at
        // 158 and OK at 76; without Apply, the other two move right to 240 and 158.
        int x_apply = bx, x_cancel = apply_button ? bx - kButtonWidth - kGap : bx, x_ok = x_cancel - kButtonWidth - kGap;
        items.push_back({WC_BUTTON, u"OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, x_ok, by, kButtonWidth, kButtonHeight});
        items.push_back({WC_BUTTON, u"Cancel", IDCANCEL, WS_TABSTOP, x_cancel, by, kButtonWidth, kButtonHeight});
        if (apply_button)
            items.push_back({WC_BUTTON, u"&Apply", ID_APPLY_NOW, WS_TABSTOP | WS_DISABLED, x_apply, by, kButtonWidth, kButtonHeight});
        std::u16string caption = header.pszCaption ? header.pszCaption : u"Properties";
        DialogTemplate tmpl{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, caption.c_str(), width, height, items};
        // The first page shown: nStartPage, read by the sheet when it is first shown.
        struct StartPage {
            UINT index;
        };
        // Hook::proc is a static function of a local class and can't use this call's ordinary
        // locals, so the index passes through a thread-local. Each dialog copies it during
        // WM_INITDIALOG, so a sheet opened later on the same thread can overwrite it without harm.
        thread_local UINT start_page = 0;
        start_page = header.nStartPage;
        (void)sizeof(StartPage);
        INT_PTR result;
        {
            HWND owner = header.hwndParent;
            // The dialog reads its start page from GWLP_USERDATA, set in the create hook.
            struct Hook {
                static INT_PTR proc(HWND d, UINT m, WPARAM w, LPARAM l) {
                    if (m == WM_INITDIALOG) set_window_long_ptr(d, GWLP_USERDATA, static_cast<LONG_PTR>(start_page));
                    return sheet_proc(d, m, w, l);
                }
            };
            result = dialog_box_indirect_param(tmpl, owner, &Hook::proc, reinterpret_cast<LPARAM>(sheet.get()));
        }
        return result;
    } catch (...) {
        set_last_error(kErrorNotEnoughMemory);
        return -1;
    }
}

}  // namespace host::win
