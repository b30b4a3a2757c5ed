// Up-down controls with a buddy, property sheets, tooltips, list views, the tab control
// and message boxes.
#include <string>

#include "host/message_box.h"
#include "host/modules.h"
#include "support/temp_root.h"
#include "window_fixture.h"

namespace wintest {
namespace {

using ControlsTest = WindowTest;

// The rectangle gives edges in the parent's client area, while create_window wants a size: {10,
// 10, 80, 30} becomes 70 wide and 20 high.
HWND make_child(HWND parent, const char16_t* cls, DWORD style, int id, RECT r, DWORD ex = 0) {
    return create_window(ex, cls, u"", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.width(), r.height(), parent, id,
                         nullptr, nullptr);
}

// What updown_parent answers to UDN_DELTAPOS; anything but zero refuses the step. It is a global
// because a window procedure has no access to the test object, so a test has to set it before each
// use.
int g_refuse_delta = 0;
// Records the message before answering it, so a refused step is in the log too.
LRESULT updown_parent(HWND h, UINT m, WPARAM w, LPARAM l) {
    record(h, m, w, l);
    if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == UDN_DELTAPOS) return g_refuse_delta;
    return def_window_proc(h, m, w, l);
}

TEST_F(ControlsTest, UpDownStepsItsBuddyAndCanBeRefused) {
    WNDCLASS wc;
    wc.lpfnWndProc = updown_parent;
    wc.lpszClassName = u"UpDownParent";
    register_class(wc);
    HWND top = create_window(0, u"UpDownParent", u"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100, nullptr, 0, nullptr, nullptr);
    // Has to exist before the up-down control: UDS_AUTOBUDDY adopts the window that precedes it in
    // the z-order.
    HWND buddy = make_child(top, WC_EDIT, 0, 10, {10, 10, 80, 30});
    HWND updown = make_child(top, UPDOWN_CLASS, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 11, {0, 0, 16, 20});
    EXPECT_EQ(reinterpret_cast<HWND>(send_message(updown, UDM_GETBUDDY, 0, 0)), buddy);
    // The lower bound goes in wParam and the upper in lParam, so the range is 0 to 3 and the
    // position of 2 set next leaves one step to the top.
    send_message(updown, UDM_SETRANGE32, 0, 3);
    send_message(updown, UDM_SETPOS32, 0, 2);
    EXPECT_EQ(get_window_text(buddy), u"2");
    // Clicks on the upper half: the notification, then the scroll message; clamped at the top.
    RECT ur, tr;
    // UDS_ALIGNRIGHT moves the control to its buddy's edge, so the rectangle passed at creation no
    // longer tells where it is. The click point is worked out from the real position, relative to
    // the top window, and lies 3 below the control's upper edge, within its upper half.
    get_window_rect(updown, &ur);
    get_window_rect(top, &tr);
    int x = ur.left - tr.left + 4, y_up = ur.top - tr.top + 3;
    std::string script = "click-at " + std::to_string(x) + " " + std::to_string(y_up) + "\n";
    // Drops the messages from creation and set-up, which would otherwise be in the sequence
    // compared below.
    log().clear();
    g_refuse_delta = 0;
    // The script is doubled to click twice. The first click takes the position from 2 to 3, the
    // second meets the upper bound.
    ASSERT_TRUE(set_input_script(script + script));
    pump_until([] { return script_finished(); });
    pump_pending();
    EXPECT_EQ(get_window_text(buddy), u"3");
    EXPECT_EQ(send_message(updown, UDM_GETPOS32, 0, 0), 3);
    std::vector<UINT> seen = messages_of(top, {WM_NOTIFY, WM_VSCROLL});
    // The second click is still notified but moves nothing past the range.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_NOTIFY, WM_VSCROLL, WM_VSCROLL, WM_NOTIFY}));
    // A parent that refuses the step keeps the position.
    g_refuse_delta = 1;
    send_message(updown, 0x03F2, 0, 0);
    EXPECT_EQ(send_message(updown, UDM_GETPOS32, 0, 0), 3);
    // A number typed into the buddy is the position.
    g_refuse_delta = 0;
    set_window_text(buddy, u"1");
    EXPECT_EQ(send_message(updown, UDM_GETPOS32, 0, 0), 1);
}

// ---- property sheets

struct PageLog {
    std::vector<std::string> events;  // "page:notification"
    // No page has index -1, so by default every page accepts.
    int refuse_apply_on = -1;
};
// Shared between the tests and page_proc, which is a plain callback. SheetTest::SetUp clears it,
// so a test that wants a refusal sets it after that.
PageLog g_pages;

// A null result makes page_proc leave the notification unrecorded and unhandled, so the expected
// event lists contain just these five codes and "init".
const char* name_of(UINT code) {
    if (code == PSN_SETACTIVE) return "setactive";
    if (code == PSN_KILLACTIVE) return "killactive";
    if (code == PSN_APPLY) return "apply";
    if (code == PSN_RESET) return "reset";
    if (code == PSN_QUERYCANCEL) return "querycancel";
    return nullptr;
}

// Serves both pages of a sheet and tells them apart by an index, which it writes in front of each
// event it logs.
INT_PTR page_proc(HWND d, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_INITDIALOG) {
        auto* page = reinterpret_cast<PROPSHEETPAGE*>(l);
        // The page structure comes with this message alone, so its index is stored on the dialog,
        // where later messages can find it.
        set_window_long_ptr(d, GWLP_USERDATA, page->lParam);
        g_pages.events.push_back(std::to_string(page->lParam) + ":init");
        return 1;
    }
    int index = static_cast<int>(get_window_long_ptr(d, GWLP_USERDATA));
    if (m == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(l);
        if (const char* n = name_of(hdr->code)) {
            g_pages.events.push_back(std::to_string(index) + ":" + n);
            // Zero is the agreeable answer to these notifications: the page may be left, the sheet
            // cancelled, the changes applied. Just the chosen page's PSN_APPLY gets a refusal.
            LONG_PTR result = hdr->code == PSN_APPLY && index == g_pages.refuse_apply_on ? PSNRET_INVALID : 0;
            // The return value of a dialog procedure says merely that the message was handled. The
            // sheet reads the actual answer from DWLP_MSGRESULT, so both are needed.
            set_window_long_ptr(d, DWLP_MSGRESULT, result);
            return 1;
        }
    }
    if (m == PSM_QUERYSIBLINGS) {
        // Page 1 answers 55; page 0 stays silent.
        set_window_long_ptr(d, DWLP_MSGRESULT, index == 1 ? 55 : 0);
        return 1;
    }
    // Button 500 stands for an edit on the page: it tells the sheet that this page has changed,
    // which enables Apply.
    if (m == WM_COMMAND && loword(w) == 500 && hiword(w) == BN_CLICKED) {
        send_message(get_parent(d), PSM_CHANGED, reinterpret_cast<WPARAM>(d), 0);
        return 1;
    }
    return 0;
}

// Runs real property sheets with dialog templates from a test module, driven by an input script.
// run blocks until the sheet closes, so what a test wants to see while the sheet is up goes into
// its at_start callback.
class SheetTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_pages = {};
        // The module has to be in the temporary root before it can be loaded from there.
        root_.install_module("WINTESTRC.DLL");
        module_ = host::load_module(u"WINTESTRC.DLL");
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        WindowTest::TearDown();
        host::free_module(module_);
    }
    m3test::TempRoot root_;
    // Runs a sheet of two pages with a script; the sheet's result.
    INT_PTR run(const std::string& script, std::function<void(HWND)> at_start = {}) {
        HPROPSHEETPAGE pages[2];
        for (int i = 0; i < 2; ++i) {
            PROPSHEETPAGE p;
            p.hInstance = module_;
            p.pszTemplate = i == 0 ? 100 : 200;
            p.pfnDlgProc = page_proc;
            // Comes back in WM_INITDIALOG, and is the number that starts each event in g_pages.
            p.lParam = i;
            p.dwFlags = PSP_USETITLE;
            p.pszTitle = i == 0 ? u"First" : u"Second";
            pages[i] = create_property_sheet_page(&p);
            EXPECT_NE(pages[i], nullptr);
        }
        PROPSHEETHEADER h;
        h.pszCaption = u"Sheet";
        h.nPages = 2;
        h.phpage = pages;
        // Has to be set beforehand, because property_sheet does not return until the script has
        // closed the sheet.
        EXPECT_TRUE(set_input_script(script));
        // A test may run two sheets; without this the hook would keep the first one's handle and
        // not look for the second.
        sheet_ = nullptr;
        // Looks for the sheet by its caption whenever the message loop is idle. Once it is found,
        // sheet_ is set and the condition stays false, so at_start is called a single time.
        set_idle_hook([this, at_start] {
            if (!sheet_ && (sheet_ = find_window(WC_DIALOG, u"Sheet")) && at_start) at_start(sheet_);
            return false;
        });
        INT_PTR r = property_sheet(h);
        for (auto p : pages) destroy_property_sheet_page(p);
        return r;
    }
    host::ModuleHandle module_ = nullptr;
    HWND sheet_ = nullptr;
};

TEST_F(SheetTest, OkAppliesEveryMadePageAfterLeavingTheCurrentOne) {
    EXPECT_EQ(run("pick 12320 1\nclick 1\n"), 1) << script_error();
    // Page 1 is made when it is first shown, hence its "init" comes after page 0 has been left. OK
    // first leaves the current page, and then applies both in page order.
    EXPECT_EQ(g_pages.events, (std::vector<std::string>{"0:init", "0:setactive", "0:killactive", "1:init", "1:setactive",
                                                        "1:killactive", "0:apply", "1:apply"}));
}

TEST_F(SheetTest, CancelResetsAndReportsNothingApplied) {
    EXPECT_EQ(run("click 2\n"), 0) << script_error();
    // Page 1 was not shown, so it was not made and has nothing to reset. Cancelling asks the
    // current page and does not send it "killactive".
    EXPECT_EQ(g_pages.events, (std::vector<std::string>{"0:init", "0:setactive", "0:querycancel", "0:reset"}));
}

TEST_F(SheetTest, ApplyIsEnabledByChangesAndARefusedApplyKeepsTheSheetOpen) {
    g_pages.refuse_apply_on = 0;
    bool apply_was_disabled = false;
    // The three clicks change the page, press Apply and cancel. As page 0 refuses, nothing was
    // applied and the sheet returns 0. The callback may capture by reference, because it runs
    // while run is still active.
    EXPECT_EQ(run("click 500\nclick 12321\nclick 2\n",
                  [&](HWND sheet) { apply_was_disabled = !is_window_enabled(get_dlg_item(sheet, ID_APPLY_NOW)); }),
              0)
        << script_error();
    EXPECT_TRUE(apply_was_disabled);
    // Apply: the current page left, then page 0 refuses; the sheet stays until Cancel.
    EXPECT_EQ(g_pages.events, (std::vector<std::string>{"0:init", "0:setactive", "0:killactive", "0:apply",
                                                        "0:querycancel", "0:reset"}));
}

TEST_F(SheetTest, ChangedUnchangedAndQuerySiblings) {
    // These start as the opposite of what is expected, so the test fails if the hook below does
    // not get to send its messages.
    LRESULT sibling_answer = -1;
    bool enabled_after_changed = false, enabled_after_unchanged = true;
    run("pick 12320 1\nclick 2\n", [&](HWND) {});
    // Drive the messages from inside a fresh sheet, once both pages exist.
    g_pages = {};
    run("pick 12320 1\npick 12320 0\nclose\n", [&](HWND sheet) {
        set_idle_hook([&, sheet] {
            HWND page0 = reinterpret_cast<HWND>(send_message(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            // The sixth event is "1:killactive", after init, setactive and killactive for page 0
            // and init and setactive for page 1. By then both pages exist and the second pick is
            // under way. The last condition keeps the messages from being sent twice.
            if (!page0 || g_pages.events.size() < 6 || sibling_answer != -1) return false;
            send_message(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page0), 0);
            enabled_after_changed = is_window_enabled(get_dlg_item(sheet, ID_APPLY_NOW));
            send_message(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page0), 0);
            enabled_after_unchanged = is_window_enabled(get_dlg_item(sheet, ID_APPLY_NOW));
            sibling_answer = send_message(sheet, PSM_QUERYSIBLINGS, 3, 0);
            return false;
        });
    });
    EXPECT_TRUE(enabled_after_changed);
    EXPECT_FALSE(enabled_after_unchanged);
    EXPECT_EQ(sibling_answer, 55);
}

// ---- tooltips

TEST_F(ControlsTest, ATooltipKeepsLongTextWholeAndShowsAfterTheDelay) {
    HWND top = make_top(300, 200);
    HWND button = make_child(top, WC_BUTTON, 0, 5, {10, 10, 110, 40});
    HWND tip = create_window(0, TOOLTIPS_CLASS, u"", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, top, 0, nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
    // The mark at the very end would be lost if the control shortened the text.
    std::u16string text(200, u'x');
    text.back() = u'!';
    TOOLINFO ti;
    // TTF_IDISHWND makes uId a window handle instead of a number. TTF_SUBCLASS lets the tooltip
    // watch that window's mouse messages itself, so the test need not relay them.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = top;
    ti.uId = reinterpret_cast<UINT_PTR>(button);
    ti.lpszText = text.data();
    ASSERT_TRUE(send_message(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    // Room for the 200 characters and their terminator; the comparison below stops at the
    // terminator.
    std::u16string back(256, u'\0');
    // The owner window and the id together identify the tool, so the query repeats both.
    TOOLINFO query;
    query.hwnd = top;
    query.uId = ti.uId;
    query.lpszText = back.data();
    EXPECT_EQ(send_message(tip, TTM_GETTEXTW, 0, reinterpret_cast<LPARAM>(&query)), 200);
    EXPECT_EQ(std::u16string(back.c_str()), text);
    // Resting on the button shows the tip; a press hides it, and the button still works:
    // the tooltip's subclass chains to the button's procedure.
    send_message(tip, TTM_SETDELAYTIME, 0, 20);
    // The pointer rests for 100, well over the delay of 20 set above.
    ASSERT_TRUE(set_input_script("move 5\nwait 100\n"));
    EXPECT_TRUE(pump_until([&] { return is_window_visible(tip); }));
    ASSERT_TRUE(set_input_script("click 5\n"));
    EXPECT_TRUE(pump_until([&] { return !is_window_visible(tip) && script_finished(); }));
    pump_pending();
    // One command means the press got through the tooltip to the button, and that it did so once.
    EXPECT_EQ(messages_of(top, {WM_COMMAND}).size(), 1u);
}

// ---- list views and the tab control

TEST_F(ControlsTest, AListViewInReportViewKeepsColumnsRowsAndSelection) {
    HWND top = make_top(300, 200);
    HWND lv = make_child(top, WC_LISTVIEW, LVS_REPORT | LVS_SINGLESEL, 9, {0, 0, 300, 200});
    for (auto [i, title] : {std::pair{0, u"Document"}, std::pair{1, u"Status"}}) {
        LVCOLUMN c;
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        c.cx = 140;
        c.pszText = title;
        // The message returns the index of the new column, which is also the proof that it
        // succeeded.
        EXPECT_EQ(send_message(lv, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c)), i);
    }
    for (int row = 0; row < 3; ++row) {
        std::u16string name = u"job" + std::u16string(1, static_cast<char16_t>(u'0' + row));
        LVITEM item;
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = row;
        item.pszText = name.data();
        item.lParam = 100 + row;
        // Inserting fills column 0. The text of column 1 needs a message of its own, with the row
        // in wParam and the column in iSubItem.
        send_message(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        LVITEM sub;
        sub.iSubItem = 1;
        sub.pszText = const_cast<char16_t*>(u"Printing");
        send_message(lv, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
    }
    EXPECT_EQ(send_message(lv, LVM_GETITEMCOUNT, 0, 0), 3);
    char16_t buffer[32];
    LVITEM get;
    get.iSubItem = 1;
    get.pszText = buffer;
    get.cchTextMax = 32;
    send_message(lv, LVM_GETITEMTEXTW, 2, reinterpret_cast<LPARAM>(&get));
    EXPECT_EQ(std::u16string(buffer), u"Printing");
    ASSERT_TRUE(set_input_script("pick 9 2\npick 9 1\n"));
    // Cleared before any input is processed, so that notifications from filling the list are not
    // counted below.
    log().clear();
    pump_until([] { return script_finished(); });
    pump_pending();
    // Starting from -1 makes the search include row 0. With LVS_SINGLESEL the second pick replaces
    // the first, which leaves row 1.
    EXPECT_EQ(send_message(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    int changed = 0;
    for (const Logged& l : log())
        if (l.hwnd == top && l.msg == WM_NOTIFY && l.notify.code == LVN_ITEMCHANGED) ++changed;
    EXPECT_EQ(changed, 3);  // row 2 selected; then row 2 cleared and row 1 selected
}

// A result other than zero for TCN_SELCHANGING forbids the change. The selection has not moved yet
// at that moment, so asking for it gives the page about to be left.
LRESULT tab_parent(HWND h, UINT m, WPARAM w, LPARAM l) {
    record(h, m, w, l);
    if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == TCN_SELCHANGING)
        return send_message(reinterpret_cast<NMHDR*>(l)->hwndFrom, TCM_GETCURSEL, 0, 0) == 1;  // page 1 cannot be left
    return def_window_proc(h, m, w, l);
}

TEST_F(ControlsTest, TheTabControlAsksBeforeChanging) {
    WNDCLASS wc;
    wc.lpfnWndProc = tab_parent;
    wc.lpszClassName = u"TabParent";
    register_class(wc);
    HWND top = create_window(0, u"TabParent", u"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0, nullptr, nullptr);
    HWND tab = make_child(top, WC_TABCONTROL, 0, 3, {0, 0, 300, 200});
    for (const char16_t* t : {u"One", u"Two", u"Three"}) {
        TCITEM item;
        item.mask = TCIF_TEXT;
        item.pszText = t;
        // The index 99 lies past the end, so each tab is appended and the order is that of the
        // list above.
        send_message(tab, TCM_INSERTITEMW, 99, reinterpret_cast<LPARAM>(&item));
    }
    // Leaving page 0 for page 1 is allowed. The step from 1 to 2 is refused by tab_parent, so the
    // selection ends at 1.
    ASSERT_TRUE(set_input_script("pick 3 1\npick 3 2\n"));
    pump_until([] { return script_finished(); });
    pump_pending();
    EXPECT_EQ(send_message(tab, TCM_GETCURSEL, 0, 0), 1);
}

// ---- message boxes

TEST_F(ControlsTest, AMessageBoxWithADisplayIsADialogThatAnswers) {
    // The box waits for an answer, so the click on button 2, which is IDCANCEL, is scripted before
    // it opens.
    ASSERT_TRUE(set_input_script("click 2\n"));
    EXPECT_EQ(host::win::message_box(static_cast<HWND>(nullptr), u"Load a new ink cassette.", u"Printer", host::kMbOkCancel | host::kMbIconWarning), IDCANCEL);
}

TEST_F(ControlsTest, AMessageBoxWithoutADisplayIsRecorded) {
    // Boxes recorded by earlier tests would spoil the count below.
    host::clear_shown_message_boxes();
    EXPECT_EQ(host::win::message_box(static_cast<HWND>(nullptr), u"No display", u"Caption", host::kMbOk), IDOK);
    auto shown = host::shown_message_boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"No display");
}

}  // namespace
}  // namespace wintest

