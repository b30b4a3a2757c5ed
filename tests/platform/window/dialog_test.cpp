// Dialogs: creation order, modal results and owners, the dialog keyboard, commands and
// notifications of the controls, owner-drawn combo boxes, sliders, up-down controls,
// property sheets, tooltips, list views and message boxes.
#include <string>

#include "host/message_box.h"
#include "window_fixture.h"

namespace wintest {
namespace {

using DialogTest = WindowTest;

// Builds one dialog holding many kinds of control and checks the messages, results and drawing it
// produces. Tests either create it modeless and send messages to its controls, or run it modally
// through run_with_script(), where an input script plays the user. In both cases test_proc logs
// each message and copies scroll, measure and draw data into globals, which the tests read
// afterwards. Those globals outlive a test, so a test that reads g_scrolls, g_measured or g_drawn
// clears it first.
constexpr int kEdit = 1001, kCheck = 1002, kRadio1 = 1003, kRadio2 = 1004, kRadio3 = 1005, kCombo = 1006,
              kSlider = 1007, kList = 1008, kOwnerCombo = 1009, kUpDown = 1010, kBuddy = 1011, kLabel = 1012;

// The order of the items is part of the tests. kEdit is the first tab stop and Cancel the last,
// which the focus and Shift+Tab cases rely on. WS_GROUP on kRadio1 opens the radio group and
// WS_GROUP on kCombo closes it. kUpDown follows kBuddy directly because UDS_AUTOBUDDY takes the
// control before it as the buddy.
const DialogItemTemplate kItems[] = {
    {WC_STATIC, u"&Name:", kLabel, SS_LEFT, 8, 8, 60, 16},
    {WC_EDIT, u"", kEdit, WS_TABSTOP | ES_AUTOHSCROLL, 70, 6, 120, 20, WS_EX_CLIENTEDGE},
    {WC_BUTTON, u"Check", kCheck, WS_TABSTOP | BS_AUTOCHECKBOX, 8, 32, 100, 18},
    {WC_BUTTON, u"One", kRadio1, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 8, 54, 60, 18},
    {WC_BUTTON, u"Two", kRadio2, BS_AUTORADIOBUTTON, 70, 54, 60, 18},
    {WC_BUTTON, u"Three", kRadio3, BS_AUTORADIOBUTTON, 132, 54, 60, 18},
    {WC_COMBOBOX, u"", kCombo, WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST, 8, 78, 120, 100},
    {TRACKBAR_CLASS, u"", kSlider, WS_TABSTOP | TBS_AUTOTICKS, 8, 106, 180, 28},
    {WC_LISTBOX, u"", kList, WS_TABSTOP | LBS_NOTIFY, 200, 8, 100, 80, WS_EX_CLIENTEDGE},
    {WC_EDIT, u"5", kBuddy, WS_TABSTOP | ES_NUMBER, 200, 100, 60, 20, WS_EX_CLIENTEDGE},
    {UPDOWN_CLASS, u"", kUpDown, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 16, 20},
    {WC_COMBOBOX, u"", kOwnerCombo, WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 8, 140, 180, 200},
    {WC_BUTTON, u"OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 150, 190, 70, 24},
    {WC_BUTTON, u"Cancel", IDCANCEL, WS_TABSTOP, 230, 190, 70, 24},
};
const DialogTemplate kDialog{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, u"Test dialog", 310, 222, kItems};

// A dialog procedure that logs, answers 36 to measure requests, draws owner-drawn items
// as the caller would, and fills its lists at WM_INITDIALOG.
std::vector<std::pair<int, int>> g_scrolls;  // (code, position) of the slider's WM_HSCROLL
// Each entry is copied before test_proc writes its answer, so it holds the request as it arrived.
std::vector<MEASUREITEMSTRUCT> g_measured;
// Null unless a test wants the ids. The test that sets it, and g_menus, points them at its own
// local vectors and must reset both before those go away.
std::vector<int>* g_help = nullptr;       // WM_HELP's control ids
std::vector<int>* g_menus = nullptr;      // WM_CONTEXTMENU's control ids
// Read only the ids, state and rectangle from these copies; the hDC in them is meant for use
// during the message itself.
std::vector<DRAWITEMSTRUCT> g_drawn;

// Records first and answers second, so the log also holds messages that fall through to the
// default and return 0.
INT_PTR test_proc(HWND d, UINT m, WPARAM w, LPARAM l) {
    record(d, m, w, l);
    switch (m) {
        case WM_HELP:
            if (g_help) g_help->push_back(reinterpret_cast<HELPINFO*>(l)->iCtrlId);
            return 1;
        case WM_CONTEXTMENU:
            if (g_menus) g_menus->push_back(get_dlg_ctrl_id(reinterpret_cast<HWND>(w)));
            return 1;
        case WM_HSCROLL:
            // The position is asked from the slider itself because the high word of wParam carries
            // it only for the thumb codes, not for line, page or end-of-track codes.
            if (get_dlg_ctrl_id(reinterpret_cast<HWND>(l)) == kSlider)
                g_scrolls.push_back({loword(w), static_cast<int>(send_message(reinterpret_cast<HWND>(l), TBM_GETPOS, 0, 0))});
            return 1;
        case WM_MEASUREITEM:
            g_measured.push_back(*reinterpret_cast<MEASUREITEMSTRUCT*>(l));
            reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = 36;
            return 1;
        case WM_DRAWITEM: {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
            g_drawn.push_back(*dis);
            // The selected state picks blue and everything else white, within the rectangle the
            // control passed in.
            fill_rect(dis->hDC, dis->rcItem, (dis->itemState & ODS_SELECTED) ? rgb(0, 0, 255) : rgb(255, 255, 255));
            return 1;
        }
        case WM_INITDIALOG:
            for (const char16_t* t : {u"alpha", u"beta", u"gamma"}) {
                send_dlg_item_message(d, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
                send_dlg_item_message(d, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
                send_dlg_item_message(d, kOwnerCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
            }
            // The range is packed as low word 0 and high word 255. The up-down control below takes
            // its two limits as separate parameters instead, and its position 5 agrees with the
            // "5" the buddy starts with.
            send_dlg_item_message(d, kSlider, TBM_SETRANGE, 1, make_lparam(0, 255));
            send_dlg_item_message(d, kUpDown, UDM_SETRANGE32, 0, 10);
            send_dlg_item_message(d, kUpDown, UDM_SETPOS32, 0, 5);
            // Returning 1 leaves the initial focus to the dialog manager, which gives it to the
            // control named in wParam.
            return 1;
        case WM_COMMAND:
            // The button's id becomes the modal result, so OK gives IDOK and Cancel or Esc gives
            // IDCANCEL.
            if (loword(w) == IDOK || loword(w) == IDCANCEL) end_dialog(d, loword(w));
            return 1;
        default: return 0;
    }
}

// Set by the idle hook in run_with_script(). It is still used after the dialog has closed, as the
// key for finding that dialog's entries in the log.
HWND g_dialog = nullptr;

// Runs the dialog modally with a script, and remembers its window.
INT_PTR run_with_script(const std::string& script) {
    // The script has to be in place before the modal call, which does not return until the dialog
    // ends. EXPECT is used because ASSERT needs a function returning void.
    EXPECT_TRUE(set_input_script(script));
    g_dialog = nullptr;
    // The caller never gets the window from a modal call, so the hook looks it up by class and
    // title while the dialog is up, and keeps the first one found.
    set_idle_hook([] {
        if (!g_dialog) g_dialog = find_window(WC_DIALOG, u"Test dialog");
        return false;
    });
    return dialog_box_indirect_param(kDialog, nullptr, test_proc, 0);
}

TEST_F(DialogTest, CreationSendsMeasureBeforeInitDialogAndFocusesTheFirstTabStop) {
    g_measured.clear();
    // The 99 is an arbitrary creation parameter that must come back as lParam of WM_INITDIALOG.
    HWND dialog = create_dialog_indirect_param(kDialog, nullptr, test_proc, 99);
    ASSERT_NE(dialog, nullptr);
    auto seen = messages_of(dialog, {WM_SETFONT, WM_MEASUREITEM, WM_INITDIALOG});
    // Both measure requests come from kOwnerCombo and arrive before WM_INITDIALOG, so before
    // test_proc has added any string. The three strings added later cause no further requests, as
    // a fixed-height combo box asks once for its rows.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_SETFONT, WM_MEASUREITEM, WM_MEASUREITEM, WM_INITDIALOG}));
    // The selection field is measured first (item -1), then the list's items.
    std::vector<UINT> items;
    for (const MEASUREITEMSTRUCT& m : g_measured) items.push_back(m.itemID);
    // itemID is unsigned, so item -1 reads as 0xFFFFFFFF.
    EXPECT_EQ(items, (std::vector<UINT>{0xFFFFFFFFu, 0u}));
    // The loop would check nothing if the message were absent, but the sequence compared above
    // already requires exactly one WM_INITDIALOG.
    for (const Logged& l : log())
        if (l.msg == WM_INITDIALOG) {
            EXPECT_EQ(reinterpret_cast<HWND>(l.wp), get_dlg_item(dialog, kEdit));
            EXPECT_EQ(l.lp, 99);
        }
    // A modeless dialog without WS_VISIBLE stays hidden until shown.
    EXPECT_FALSE(is_window_visible(dialog));
    EXPECT_EQ(send_dlg_item_message(dialog, kOwnerCombo, CB_GETITEMHEIGHT, 0, 0), 36);
    destroy_window(dialog);
}

TEST_F(DialogTest, AModalDialogDisablesItsOwnerAndReturnsTheEndResult) {
    HWND owner = make_top();
    bool owner_disabled_inside = false;
    // The modal call blocks the test, so the checks made while the dialog is open have to run from
    // the idle hook. It does nothing until the window exists, then reads the owner's state before
    // ending the dialog.
    set_idle_hook([&] {
        HWND d = find_window(WC_DIALOG, u"Test dialog");
        if (!d) return false;
        owner_disabled_inside = !is_window_enabled(owner);
        // 4321 is not the id of any button here, so getting it back shows that the result came
        // from this call.
        end_dialog(d, 4321);
        return true;
    });
    EXPECT_EQ(dialog_box_indirect_param(kDialog, owner, test_proc, 0), 4321);
    EXPECT_TRUE(owner_disabled_inside);
    EXPECT_TRUE(is_window_enabled(owner));
    EXPECT_EQ(find_window(WC_DIALOG, u"Test dialog"), nullptr);
}

TEST_F(DialogTest, AMissingTemplateOrModuleFailsWithMinusOne) {
    // Clearing the error first means a nonzero value afterwards was set by the failed call.
    host::set_last_error(0);
    EXPECT_EQ(dialog_box_param(nullptr, 600, nullptr, test_proc, 0), -1);
    EXPECT_NE(host::last_error(), 0u);
}

// One keyboard scenario: the script to play, the modal result it must give, and the clicks the
// dialog must have been told about.
struct KeyCase {
    const char* name;
    std::string script;
    INT_PTR result;
    std::vector<std::string> commands;  // "id:code" the dialog saw, in order
};

class DialogKeyboardTest : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeyboardTest, KeysActAsOnADesktop) {
    const KeyCase& c = GetParam();
    // Each script in the table ends with a key that closes the dialog, so the modal call returns
    // and the log can be examined.
    EXPECT_EQ(run_with_script(c.script), c.result) << script_error();
    EXPECT_EQ(script_error(), "");
    // Only the buttons' clicks matter here.
    std::vector<std::string> buttons;
    // Other controls, such as the edit field and the combo boxes, also send WM_COMMAND, so only
    // listed ids with code 0, a button click, are kept. Log order is preserved: the arrow case
    // must give 1003, 1004, 1005 and then 2 for Esc.
    for (const std::string& s : commands_seen(g_dialog))
        for (int id : {kCheck, kRadio1, kRadio2, kRadio3, IDOK, IDCANCEL})
            if (s == std::to_string(id) + ":0") buttons.push_back(s);
    EXPECT_EQ(buttons, c.commands);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeyboardTest,
    ::testing::Values(
        KeyCase{"EnterPressesTheDefaultButton", "key enter\n", IDOK, {"1:0"}},
        KeyCase{"EscCancels", "key esc\n", IDCANCEL, {"2:0"}},
        // Tab from the edit field reaches the check box; Space toggles it.
        KeyCase{"TabThenSpaceChecks", "key tab\nkey space\nexpect-text 1002 Check\nkey esc\n", IDCANCEL, {"1002:0", "2:0"}},
        // Shift+Tab from the edit field wraps to Cancel; Space presses it.
        KeyCase{"ShiftTabWrapsToCancel", "key shift+tab\nkey space\n", IDCANCEL, {"2:0"}},
        // Arrows move within the radio group and select as they go.
        KeyCase{"ArrowsSelectRadioButtons", "click 1003\nkey right\nkey right\nkey esc\n", IDCANCEL,
                {"1003:0", "1004:0", "1005:0", "2:0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, F1AndARightClickAskTheDialogForHelpOnTheControl) {
    std::vector<int> help_ids;
    std::vector<int> menu_ids;
    // The vectors are locals, so the pointers are reset right after the run. The check on the run
    // is an EXPECT, which does not leave the test early and skip that reset.
    g_help = &help_ids;
    g_menus = &menu_ids;
    // The click moves the focus to the check box, so F1 asks about 1002. The right click then
    // names the list box under the pointer.
    EXPECT_EQ(run_with_script("click 1002\nkey f1\nright-click 1008\nkey esc\n"), IDCANCEL) << script_error();
    g_help = nullptr;
    g_menus = nullptr;
    EXPECT_EQ(help_ids, (std::vector<int>{kCheck}));
    EXPECT_EQ(menu_ids, (std::vector<int>{kList}));
}

TEST_F(DialogTest, RadioButtonsOfAGroupExcludeEachOther) {
    HWND dialog = create_dialog_indirect_param(kDialog, nullptr, test_proc, 0);
    send_dlg_item_message(dialog, kRadio1, BM_CLICK, 0, 0);
    // The second click must clear the first button although the two are not neighbours: One, Two
    // and Three form a single group.
    send_dlg_item_message(dialog, kRadio3, BM_CLICK, 0, 0);
    EXPECT_EQ(is_dlg_button_checked(dialog, kRadio1), BST_UNCHECKED);
    EXPECT_EQ(is_dlg_button_checked(dialog, kRadio3), BST_CHECKED);
    EXPECT_EQ(is_dlg_button_checked(dialog, kCheck), BST_UNCHECKED);  // outside the group
    destroy_window(dialog);
}

TEST_F(DialogTest, TypingPickingAndClickingNotifyTheDialog) {
    // The closing click on control 1, which is IDOK, ends the modal loop and gives the result
    // checked here.
    EXPECT_EQ(run_with_script("type 1001 hi\npick 1006 2\npick 1008 1\nclick 1\n"), IDOK) << script_error();
    std::vector<std::string> seen = commands_seen(g_dialog);
    auto count = [&](const std::string& s) { return std::count(seen.begin(), seen.end(), s); };
    EXPECT_EQ(count("1001:" + std::to_string(EN_CHANGE)), 2);  // one per character
    EXPECT_EQ(count("1006:" + std::to_string(CBN_SELCHANGE)), 1);
    EXPECT_EQ(count("1008:" + std::to_string(LBN_SELCHANGE)), 1);
    EXPECT_EQ(count("1:0"), 1);
}

TEST_F(DialogTest, AClickOnADisabledControlStopsTheScriptWithAReason) {
    set_idle_hook([] {
        HWND d = find_window(WC_DIALOG, u"Test dialog");
        // The enabled test makes the hook act once the dialog is up and then leave the control
        // alone on later idle calls.
        if (d && is_window_enabled(get_dlg_item(d, kCheck))) enable_window(get_dlg_item(d, kCheck), 0);
        return false;
    });
    // Had the script gone on past the first line, the click on 1 would have ended the dialog with
    // IDOK. The IDCANCEL expected below therefore shows that it stopped.
    ASSERT_TRUE(set_input_script("click 1002\nclick 1\n"));
    // The script stops; the dialog is then closed (Cancel) rather than left waiting.
    EXPECT_EQ(dialog_box_indirect_param(kDialog, nullptr, test_proc, 0), IDCANCEL);
    EXPECT_NE(script_error().find("1002 is disabled"), std::string::npos) << script_error();
}

TEST_F(DialogTest, OwnerDrawnComboDrawsItsFieldAndItems) {
    HWND dialog = create_dialog_indirect_param(kDialog, nullptr, test_proc, 0);
    show_window(dialog, SW_SHOW);
    send_dlg_item_message(dialog, kOwnerCombo, CB_SETCURSEL, 1, 0);
    // Drops whatever was drawn while the dialog was created and shown, so that only the painting
    // forced by update_window() is examined.
    g_drawn.clear();
    update_window(dialog);
    bool field_drawn = false;
    for (const DRAWITEMSTRUCT& d : g_drawn) {
        {
            const DRAWITEMSTRUCT* dis = &d;
            EXPECT_EQ(dis->CtlType, ODT_COMBOBOX);
            // ODS_COMBOBOXEDIT marks the selection field, as opposed to a row of the drop-down
            // list. The field must show item 1, the current selection.
            if (dis->CtlID == kOwnerCombo && (dis->itemState & ODS_COMBOBOXEDIT)) {
                field_drawn = true;
                EXPECT_EQ(dis->itemID, 1u);
                EXPECT_EQ(dis->rcItem.height(), 36);
            }
        }
    }
    EXPECT_TRUE(field_drawn);
    // Opening the list draws each item at 36 pixels a row.
    g_drawn.clear();
    send_dlg_item_message(dialog, kOwnerCombo, CB_SHOWDROPDOWN, 1, 0);
    update_window(dialog);
    std::vector<UINT> items;
    for (const DRAWITEMSTRUCT& d : g_drawn) {
        {
            const DRAWITEMSTRUCT* dis = &d;
            // The field may be redrawn while the list opens, so it is filtered out; otherwise item
            // 1 could be counted twice.
            if (!(dis->itemState & ODS_COMBOBOXEDIT)) {
                items.push_back(dis->itemID);
                EXPECT_EQ(dis->rcItem.height(), 36);
            }
        }
    }
    EXPECT_EQ(items, (std::vector<UINT>{0, 1, 2}));
    destroy_window(dialog);
}

// Returns a copy, so a result already held is not affected when g_scrolls is cleared. The window
// argument is not used, since test_proc records only kSlider.
std::vector<std::pair<int, int>> slider_events(HWND) { return g_scrolls; }

TEST_F(DialogTest, SliderPositionsAndNotifications) {
    HWND dialog = create_dialog_indirect_param(kDialog, nullptr, test_proc, 0);
    show_window(dialog, SW_SHOW);
    HWND slider = get_dlg_item(dialog, kSlider);
    EXPECT_EQ(send_message(slider, TBM_GETRANGEMAX, 0, 0), 255);
    // 255 / 5 = 51, which is also the step the channel click below must make.
    EXPECT_EQ(send_message(slider, TBM_GETPAGESIZE, 0, 0), 51);  // a fifth of the range
    g_scrolls.clear();
    // Setting a position from code notifies nobody; out-of-range values are clamped.
    send_message(slider, TBM_SETPOS, 1, 300);
    EXPECT_EQ(send_message(slider, TBM_GETPOS, 0, 0), 255);
    // Puts the slider back to 0, the starting point for the key checks.
    send_message(slider, TBM_SETPOS, 1, 0);
    EXPECT_TRUE(slider_events(dialog).empty());
    // Keys: a line step each, the end of tracking on release.
    set_focus(slider);
    // Keys go to the window with the focus, hence set_focus() first. Right moves 0 to 1 and End
    // jumps to 255, each followed by TB_ENDTRACK with the same position.
    ASSERT_TRUE(set_input_script("key right\nkey end\n"));
    // Waits for the script to be used up, then handles any messages its last step left behind, so
    // the events are complete when compared.
    pump_until([] { return script_finished(); });
    pump_pending();
    EXPECT_EQ(slider_events(dialog), (std::vector<std::pair<int, int>>{{TB_LINEDOWN, 1}, {TB_ENDTRACK, 1}, {TB_BOTTOM, 255}, {TB_ENDTRACK, 255}}));
    // A drag reports tracking, the final position and the end.
    g_scrolls.clear();
    send_message(slider, 0x03F2, 128, 0);
    auto events = slider_events(dialog);
    // An ASSERT, because the lines below index the vector.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].first, TB_THUMBTRACK);
    EXPECT_EQ(events[1], (std::pair<int, int>{TB_THUMBPOSITION, 128}));
    EXPECT_EQ(events[2].first, TB_ENDTRACK);
    // A press in the channel right of the thumb pages down.
    g_scrolls.clear();
    RECT sr, dr;
    get_window_rect(slider, &sr);
    get_window_rect(dialog, &dr);
    // The script wants a point relative to the dialog's window, so the dialog's origin is
    // subtracted from the screen rectangle. The point is 12 pixels inside the slider's right edge
    // and 14 down, half of its 28-pixel height, well right of a thumb at 128.
    std::string at = "click-at " + std::to_string(sr.right - dr.left - 12) + " " + std::to_string(sr.top - dr.top + 14) + "\n";
    ASSERT_TRUE(set_input_script(at));
    pump_until([] { return script_finished(); });
    pump_pending();
    // One page on from where the drag ended: 128 + 51 = 179.
    EXPECT_EQ(slider_events(dialog), (std::vector<std::pair<int, int>>{{TB_PAGEDOWN, 179}, {TB_ENDTRACK, 179}}));
    // 0 to 255 inclusive is 256 positions.
    EXPECT_EQ(send_message(slider, TBM_GETNUMTICS, 0, 0), 256);  // a tick per position, both ends included
    if (is_window(dialog)) destroy_window(dialog);
}

}  // namespace
}  // namespace wintest
