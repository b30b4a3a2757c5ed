#pragma once
// Dialogs from templates, property sheets and message boxes.
//
// Creating a dialog, in this order: the dialog window (class WC_DIALOG, hidden); its
// controls in template order (each gets WM_CREATE); WM_INITDIALOG to the dialog
// procedure (wParam: the first WS_TABSTOP control, lParam: the caller's param); when
// that answers TRUE, the focus goes to that control; then the dialog is shown (a modal
// one always, a modeless one when its template has WS_VISIBLE).
//
// A modal dialog disables its owner, runs its own loop until end_dialog, re-enables the
// owner and returns end_dialog's result (-1 when it could not be made, last error set).
// A WM_QUIT met in that loop ends the dialog and is posted again for the outer loop.
//
// The keyboard in a dialog (is_dialog_message, which the modal loop calls): Tab and
// Shift+Tab move among WS_TABSTOP controls; arrows move among the controls of a group
// (a WS_GROUP control starts one) and select radio buttons; Space presses the focused
// button; Enter sends WM_COMMAND IDOK (or the default push button's id); Esc sends
// WM_COMMAND IDCANCEL; F1 sends WM_HELP (a HELPINFO for the focused control) to that
// control, which passes it up to the dialog. A control that asks for keys through WM_GETDLGCODE gets them.
//
// A dialog procedure returns TRUE for a message it handled; for WM_NOTIFY and other
// messages with a result it stores the result with
// set_window_long_ptr(dialog, DWLP_MSGRESULT, value).
#include <string>
#include <string_view>

#include "host/modules.h"
#include "host/window/resources.h"
#include "host/window/window.h"

namespace host::win {

HOST_WINDOW_API INT_PTR dialog_box_param(host::ModuleHandle module, int template_id, HWND owner, DLGPROC proc,
                                         LPARAM param) noexcept;
HOST_WINDOW_API INT_PTR dialog_box_indirect_param(const DialogTemplate& tmpl, HWND owner, DLGPROC proc,
                                                  LPARAM param) noexcept;
// Modeless; with a WS_CHILD template and a parent it becomes a child (a frame window's
// view, a property page). The caller's loop should pass messages to is_dialog_message.
HOST_WINDOW_API HWND create_dialog_param(host::ModuleHandle module, int template_id, HWND parent, DLGPROC proc,
                                         LPARAM param) noexcept;
HOST_WINDOW_API HWND create_dialog_indirect_param(const DialogTemplate& tmpl, HWND parent, DLGPROC proc,
                                                  LPARAM param) noexcept;
// Ends a modal dialog with `result` (the dialog is destroyed when its loop returns).
HOST_WINDOW_API BOOL end_dialog(HWND dialog, INT_PTR result) noexcept;
// Handles the keyboard of `dialog` for `msg` (see above); TRUE when it took the message.
HOST_WINDOW_API BOOL is_dialog_message(HWND dialog, MSG* msg) noexcept;
// The default processing of a dialog's messages, for custom dialog classes.
HOST_WINDOW_API LRESULT def_dlg_proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) noexcept;

HOST_WINDOW_API BOOL set_dlg_item_text(HWND dialog, int id, std::u16string_view text) noexcept;
HOST_WINDOW_API std::u16string get_dlg_item_text(HWND dialog, int id);
HOST_WINDOW_API BOOL set_dlg_item_int(HWND dialog, int id, int value, BOOL is_signed) noexcept;
HOST_WINDOW_API int get_dlg_item_int(HWND dialog, int id, BOOL* ok, BOOL is_signed) noexcept;
HOST_WINDOW_API BOOL check_dlg_button(HWND dialog, int id, UINT check) noexcept;
HOST_WINDOW_API UINT is_dlg_button_checked(HWND dialog, int id) noexcept;
HOST_WINDOW_API BOOL check_radio_button(HWND dialog, int first_id, int last_id, int check_id) noexcept;
HOST_WINDOW_API LRESULT send_dlg_item_message(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp) noexcept;
HOST_WINDOW_API HWND get_next_dlg_tab_item(HWND dialog, HWND control, BOOL previous) noexcept;
HOST_WINDOW_API HWND get_next_dlg_group_item(HWND dialog, HWND control, BOOL previous) noexcept;

// Property sheets. Each page is a WS_CHILD dialog from its template, made when first
// shown. Notifications reach a page's procedure as WM_NOTIFY with a PSHNOTIFY:
//   PSN_SETACTIVE when a page is shown; PSN_KILLACTIVE before it is left (a
//   DWLP_MSGRESULT of TRUE keeps it); on Apply and on OK: PSN_KILLACTIVE to the current
//   page, then PSN_APPLY to every page made so far (PSNRET_INVALID stops and shows that
//   page); on Cancel: PSN_RESET to every page made.
// PSM_CHANGED(page) enables Apply; PSM_UNCHANGED(page) clears that page's mark (Apply is
// disabled when no page is marked); a successful Apply clears every mark.
// PSM_QUERYSIBLINGS(wp, lp) is sent to every made page until one answers non-zero; the
// sheet returns that answer (0 when none does).
// The modal sheet returns 1 when settings were applied during its life (OK or Apply),
// 0 otherwise, -1 when it could not be made.
HOST_WINDOW_API HPROPSHEETPAGE create_property_sheet_page(const PROPSHEETPAGE* page) noexcept;
HOST_WINDOW_API BOOL destroy_property_sheet_page(HPROPSHEETPAGE page) noexcept;
HOST_WINDOW_API INT_PTR property_sheet(const PROPSHEETHEADER& header) noexcept;

// Message boxes (type: host::kMb* of host/message_box.h). Where someone can answer (the
// desktop back end, or the headless one with an input script) it is a modal dialog with
// the text, an icon for the type and its buttons, and returns the IDOK/IDCANCEL/...
// pressed. Elsewhere it goes to host::message_box: recorded, answered by its presenter.
HOST_WINDOW_API int message_box(HWND owner, std::u16string_view text, std::u16string_view caption,
                                UINT type) noexcept;

}  // namespace host::win
