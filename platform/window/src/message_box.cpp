// Message boxes as modal dialogs: the text, an icon drawn for the type, and buttons.
#include <algorithm>
#include <vector>

#include "control_util.h"
#include "host/codepage.h"
#include "host/message_box.h"
#include "host/window/backend.h"
#include "host/window/dialog.h"

namespace host::win {
namespace detail {

// Builds a message box as a dialog template sized around its text, runs it modally and returns the
// id of the button that ended it. message_box measures the wrapped text, lays out the items and
// passes the type as the dialog's init parameter; box_proc stores that value, picks the icon's
// look from it and ends the dialog on a button command. When the display cannot ask, the request
// goes to host::message_box instead.
bool display_can_ask();  // backend.cpp

namespace {

constexpr int kIconId = 0x0FF0;
constexpr int kTextId = 0x0FF1;

INT_PTR box_proc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG: set_window_long_ptr(d, DWLP_USER, lp); return 1;
        case WM_COMMAND: {
            int id = loword(wp);
            // The text and icon items have ids outside this range, so a click on the text is
            // swallowed and does not end the box.
            if (id >= IDOK && id <= IDNO) {
                // Esc or the close box in a box without Cancel answers its only button.
                if (id == IDCANCEL && !get_dlg_item(d, IDCANCEL)) id = get_dlg_item(d, IDNO) ? IDNO : IDOK;
                end_dialog(d, id);
            }
            return 1;
        }
        case WM_DRAWITEM: {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            if (!dis || dis->CtlID != kIconId) return 0;
            UINT type = static_cast<UINT>(get_window_long_ptr(d, DWLP_USER));
            COLORREF color = (type & 0xF0) == kMbIconError ? rgb(200, 30, 30)
                           : (type & 0xF0) == kMbIconWarning ? rgb(230, 170, 0) : rgb(30, 90, 200);
            // A disc of radius 15 around (15.5, 15.5): pixel (1, 15) gives 210.5 and is filled,
            // (0, 15) gives 240.5 and is not.
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    if ((x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) <= 225) set_pixel(dis->hDC, x, y, color);
            set_text_color(dis->hDC, rgb(255, 255, 255));
            set_font(dis->hDC, 20, 700);
            RECT r{0, 0, 32, 32};
            draw_text(dis->hDC, (type & 0xF0) == kMbIconInformation ? u"i" : u"!", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            return 1;
        }
        default: return 0;
    }
}

}  // namespace
}  // namespace detail

using namespace detail;

int message_box(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) noexcept {
    try {
        if (!display_can_ask()) return host::message_box(owner, text, caption, type);
        std::vector<std::pair<int, const char16_t*>> buttons;
        switch (type & 0xF) {
            case kMbOkCancel: buttons = {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}}; break;
            case kMbYesNo: buttons = {{IDYES, u"&Yes"}, {IDNO, u"&No"}}; break;
            default: buttons = {{IDOK, u"OK"}}; break;
        }
        // The title and text item hold pointers into these copies, so both must live until the
        // modal call returns.
        std::u16string body(text);
        std::u16string title(caption.empty() ? u"Message" : caption);
        // Size the text: wrap at 360 pixels.
        HWND measure_host = create_window(0, WC_STATIC, u"", WS_POPUP, 0, 0, 400, 100, nullptr, 0, nullptr, nullptr);
        RECT calc{0, 0, 360, 0};
        if (HDC hdc = get_dc(measure_host)) {
            draw_text(hdc, body, &calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            release_dc(measure_host, hdc);
        }
        destroy_window(measure_host);
        bool icon = (type & 0xF0) != 0;
        int text_x = icon ? 60 : 16;
        // With an icon, 200 pixels of text and two buttons the text needs 60 + 200 + 20 = 280 and
        // the buttons 2 * 85 + 30 = 200, so the box is 280 wide.
        int width = std::max(text_x + std::max<int>(calc.width(), 120) + 20, static_cast<int>(buttons.size()) * 85 + 30);
        int text_h = std::max<int>(calc.height(), icon ? 32 : 16);
        int height = 16 + text_h + 16 + 23 + 12;
        std::vector<DialogItemTemplate> items;
        if (icon) items.push_back({WC_STATIC, u"", kIconId, SS_OWNERDRAW, 16, 16, 32, 32});
        items.push_back({WC_STATIC, body.c_str(), kTextId, SS_LEFT | SS_NOTIFY, text_x, 16 + (text_h - calc.height()) / 2, width - text_x - 12, calc.height() + 2});
        // Buttons are 75 wide with 10 between them and no gap after the last: for width 280 and
        // two buttons, bx is (280 - 170 + 10) / 2 = 60.
        int bx = (width - static_cast<int>(buttons.size()) * 85 + 10) / 2;
        bool first = true;
        for (auto& [id, label] : buttons) {
            items.push_back({WC_BUTTON, label, id, WS_TABSTOP | (first ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), bx, height - 35, 75, 23});
            bx += 85;
            first = false;
        }
        DialogTemplate tmpl{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, title.c_str(), width, height, items};
        INT_PTR answer = dialog_box_indirect_param(tmpl, owner, box_proc, static_cast<LPARAM>(type));
        // A negative answer is no button id and becomes 0, the same value the exception path
        // returns.
        return answer < 0 ? 0 : static_cast<int>(answer);
    } catch (...) {
        return 0;
    }
}

}  // namespace host::win
