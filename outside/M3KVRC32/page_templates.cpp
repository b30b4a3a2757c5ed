// The settings pages' dialog templates with their coordinates (pixels of the page's
// client area). Compiled into the resource module, where they join its dialog table, and
// into the user-interface core stand-in, which derives each control's kind from them.
#include "page_templates.h"

#if defined(M3KVRC_REGISTER_PAGES)
#include "outside/M3KVRC32/registry.h"
#endif

namespace rc32 {
namespace {

using namespace host::win;

// Describes five fixed-size dialog pages as constant data and finds one by its number. Item arrays
// feed the DialogTemplate constants, kPages ties those to identifiers, and both
// page_dialog_template and the optional registration read kPages. Everything has static storage,
// so the pointers between the layers stay valid for the whole run. The order of items within an
// array matters, because Windows takes tab order, radio groups and automatic buddies from it.
// DS_CONTROL lets the Tab key move between a page and the dialog that holds it.
constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;
// For a drop-down list the item's height includes the opened list, so the 160 used with this style
// may overlap the rows below; the closed box is much lower.
constexpr DWORD kList = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS;
constexpr DWORD kCheck = WS_TABSTOP | BS_AUTOCHECKBOX;
// WS_GROUP begins a new group, and automatic radio buttons clear the others in their group. Each
// pair therefore starts with kRadioFirst and goes on with kRadio; without the second WS_GROUP,
// choosing Grey would clear Portrait and Landscape. The arrow keys move within a pair, so kRadio
// needs no tab stop.
constexpr DWORD kRadioFirst = WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
constexpr DWORD kSlider = WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS;
// Owner-drawn statics have their parent paint them. SS_NOTIFY makes them report clicks to it,
// which a static control otherwise does not do.
constexpr DWORD kDrawn = SS_OWNERDRAW | SS_NOTIFY;

// Paper, output paper and aspect ratio open both the Setup and the Layout page.
#define M3_PAPER_ITEMS                                                                   \
    {WC_STATIC, u"Paper size:", 1015, SS_LEFT, 8, 10, 104, 16},                          \
    {WC_COMBOBOX, u"", 1000, kList, 116, 8, 150, 160},                                   \
    {WC_STATIC, u"Output paper:", 10017, SS_LEFT, 8, 36, 104, 16},                       \
    {WC_COMBOBOX, u"", 1001, kList, 116, 34, 150, 160},                                  \
    {WC_STATIC, u"", 1019, SS_LEFT, 116, 58, 150, 14},                                   \
    {WC_BUTTON, u"Keep the aspect ratio", 1002, kCheck, 8, 74, 258, 18},                 \
    {WC_STATIC, u"", 3023, kDrawn, 276, 8, 124, 124},                                    \
    {WC_STATIC, u"", 3024, kDrawn, 276, 140, 124, 200}

// The up-down control 1008 has to follow the edit field 1007 directly: UDS_AUTOBUDDY takes the
// preceding control as its buddy, and UDS_SETBUDDYINT writes the number there. UDS_NOTHOUSANDS
// keeps separators out of that field. The icon statics come in pairs on one rectangle (1023 and
// 1024, 1029 and 1030, 1033 and 1034), so one of each pair has to be hidden for the other to be
// seen clearly.
constexpr DialogItemTemplate kSetupItems[] = {
    M3_PAPER_ITEMS,
    {WC_STATIC, u"Media type:", 1020, SS_LEFT, 8, 100, 104, 16},
    {WC_COMBOBOX, u"", 1003, kList, 116, 98, 150, 160},
    {WC_STATIC, u"Print quality:", 1021, SS_LEFT, 8, 126, 104, 16},
    {WC_COMBOBOX, u"", 1004, kList, 116, 124, 150, 160},
    {WC_BUTTON, u"Orientation", 1022, BS_GROUPBOX, 8, 152, 126, 82},
    {WC_STATIC, u"", 1023, SS_ICON | SS_CENTERIMAGE, 16, 172, 32, 32},
    {WC_STATIC, u"", 1024, SS_ICON | SS_CENTERIMAGE, 16, 172, 32, 32},
    {WC_STATIC, u"", 1025, SS_LEFT, 16, 208, 110, 14},
    {WC_BUTTON, u"Portrait", 1005, kRadioFirst, 50, 170, 83, 18},
    {WC_BUTTON, u"Landscape", 1006, kRadio, 50, 192, 83, 18},
    {WC_BUTTON, u"Colour", 1028, BS_GROUPBOX, 140, 152, 126, 82},
    {WC_STATIC, u"", 1029, SS_ICON | SS_CENTERIMAGE, 148, 172, 32, 32},
    {WC_STATIC, u"", 1030, SS_ICON | SS_CENTERIMAGE, 148, 172, 32, 32},
    {WC_STATIC, u"", 1031, SS_LEFT, 148, 208, 110, 14},
    {WC_BUTTON, u"Colour", 1011, kRadioFirst, 186, 170, 76, 18},
    {WC_BUTTON, u"Grey", 1012, kRadio, 186, 192, 76, 18},
    {WC_BUTTON, u"Border", 1032, BS_GROUPBOX, 8, 240, 126, 82},
    {WC_STATIC, u"", 1033, SS_ICON | SS_CENTERIMAGE, 16, 260, 32, 32},
    {WC_STATIC, u"", 1034, SS_ICON | SS_CENTERIMAGE, 16, 260, 32, 32},
    {WC_STATIC, u"", 1035, SS_LEFT, 16, 296, 110, 14},
    {WC_BUTTON, u"Border", 1013, kRadioFirst, 50, 258, 83, 18},
    {WC_BUTTON, u"Borderless", 1014, kRadio, 50, 280, 83, 18},
    {WC_BUTTON, u"Copies", 1026, BS_GROUPBOX, 140, 240, 126, 112},
    {WC_STATIC, u"Copies:", 1027, SS_LEFT, 148, 260, 50, 16},
    {WC_EDIT, u"1", 1007, WS_TABSTOP | ES_NUMBER | ES_RIGHT, 200, 258, 44, 20, WS_EX_CLIENTEDGE},
    {UPDOWN_CLASS, u"", 1008, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
     244, 258, 16, 20},
    {WC_BUTTON, u"Collate", 1009, kCheck, 148, 284, 110, 18},
    {WC_BUTTON, u"Last page first", 1010, kCheck, 148, 304, 110, 18},
    // The page orders lie on one another: the page shows the one that fits the copies,
    // collation and order chosen.
    {WC_STATIC, u"1 2 3", 1036, SS_CENTER, 148, 328, 110, 16},
    {WC_STATIC, u"3 2 1", 1037, SS_CENTER, 148, 328, 110, 16},
    {WC_STATIC, u"1 1 2 2 3 3", 1038, SS_CENTER, 148, 328, 110, 16},
    {WC_STATIC, u"3 3 2 2 1 1", 1039, SS_CENTER, 148, 328, 110, 16},
    {WC_STATIC, u"1 2 3 1 2 3", 1040, SS_CENTER, 148, 328, 110, 16},
    {WC_STATIC, u"3 2 1 3 2 1", 1041, SS_CENTER, 148, 328, 110, 16},
};

// The shared items use the same identifiers here as on the Setup page, so a lookup by identifier
// has to be made within one page. They fill the top down to y = 92 and the right column from x =
// 276; the rows added here start at 108 and end at x = 266, clear of both.
constexpr DialogItemTemplate kLayoutItems[] = {
    M3_PAPER_ITEMS,
    {WC_STATIC, u"Pages per sheet:", 2003, SS_LEFT, 8, 110, 104, 16},
    {WC_COMBOBOX, u"", 2000, kList, 116, 108, 150, 160},
    {WC_STATIC, u"Page order:", 2004, SS_LEFT, 8, 136, 104, 16},
    {WC_COMBOBOX, u"", 2001, kList, 116, 134, 150, 160},
    {WC_BUTTON, u"Draw a line round each page", 2002, kCheck, 8, 162, 258, 18},
};

#undef M3_PAPER_ITEMS

// Each slider row holds a caption, the trackbar and a right-aligned value, 30 pixels below the row
// before: 3001 has its value in 3012, 3002 in 3014, 3003 in 3016 and 3004 in 3018. The drawn items
// 3023 and 3024 have the numbers used on Setup and Layout, but other positions.
constexpr DialogItemTemplate kColorItems[] = {
    {WC_STATIC, u"Vivid tone:", 3010, SS_LEFT, 8, 10, 96, 16},
    {WC_COMBOBOX, u"", 3000, kList, 108, 8, 150, 160},
    {WC_STATIC, u"Brightness:", 3011, SS_LEFT, 8, 40, 96, 16},
    {TRACKBAR_CLASS, u"", 3001, kSlider, 108, 36, 120, 26},
    {WC_STATIC, u"0", 3012, SS_RIGHT, 230, 40, 28, 16},
    {WC_STATIC, u"Saturation:", 3013, SS_LEFT, 8, 70, 96, 16},
    {TRACKBAR_CLASS, u"", 3002, kSlider, 108, 66, 120, 26},
    {WC_STATIC, u"0", 3014, SS_RIGHT, 230, 70, 28, 16},
    {WC_STATIC, u"Contrast:", 3015, SS_LEFT, 8, 100, 96, 16},
    {TRACKBAR_CLASS, u"", 3003, kSlider, 108, 96, 120, 26},
    {WC_STATIC, u"0", 3016, SS_RIGHT, 230, 100, 28, 16},
    {WC_STATIC, u"Sharpness:", 3017, SS_LEFT, 8, 130, 96, 16},
    {TRACKBAR_CLASS, u"", 3004, kSlider, 108, 126, 120, 26},
    {WC_STATIC, u"0", 3018, SS_RIGHT, 230, 130, 28, 16},
    {WC_STATIC, u"Colour balance:", 3021, SS_LEFT, 8, 162, 96, 16},
    {WC_STATIC, u"", 3022, kDrawn, 108, 160, 150, 96},
    {WC_STATIC, u"Effect:", 3019, SS_LEFT, 8, 266, 96, 16},
    {WC_COMBOBOX, u"", 3005, kList, 108, 264, 150, 100},
    {WC_BUTTON, u"Auto white balance", 3006, kCheck, 8, 292, 250, 18},
    {WC_BUTTON, u"Noise reduction", 3007, kCheck, 8, 314, 250, 18},
    {WC_STATIC, u"Preview:", 3020, SS_LEFT, 276, 10, 60, 16},
    {WC_COMBOBOX, u"", 3008, kList, 276, 28, 124, 120},
    {WC_STATIC, u"", 3023, kDrawn, 276, 60, 124, 124},
    {WC_STATIC, u"", 3024, kDrawn, 276, 190, 124, 124},
    {WC_BUTTON, u"Defaults", 3009, WS_TABSTOP | BS_PUSHBUTTON, 8, 340, 90, 24},
};

// The statics beside the buttons have no text in the template, so it has to be set at run time.
constexpr DialogItemTemplate kUtilityItems[] = {
    {WC_BUTTON, u"Printer status", 4000, WS_TABSTOP | BS_PUSHBUTTON, 8, 10, 140, 26},
    {WC_STATIC, u"", 4004, SS_LEFT, 156, 14, 244, 40},
    {WC_BUTTON, u"Maintenance", 4001, WS_TABSTOP | BS_PUSHBUTTON, 8, 62, 140, 26},
    {WC_STATIC, u"", 4005, SS_LEFT, 156, 66, 244, 40},
    {WC_BUTTON, u"Home page", 4002, WS_TABSTOP | BS_PUSHBUTTON, 8, 114, 140, 26},
    {WC_STATIC, u"", 4006, SS_LEFT, 156, 118, 244, 40},
};

// The list view is in report style, which shows columns; a template cannot describe these, so they
// have to be added once the control exists.
constexpr DialogItemTemplate kAboutItems[] = {
    {WC_STATIC, u"", 5002, SS_LEFT, 8, 10, 392, 18},
    {WC_STATIC, u"", 5004, SS_LEFT, 8, 32, 392, 18},
    {WC_STATIC, u"", 5005, SS_LEFT, 8, 54, 392, 32},
    {WC_LISTVIEW, u"", 5006, WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 8, 94, 392, 266,
     WS_EX_CLIENTEDGE},
};

constexpr DialogTemplate kSetupPage{kPageStyle, u"Setup", kPageWidth, kPageHeight, kSetupItems};
constexpr DialogTemplate kLayoutPage{kPageStyle, u"Layout", kPageWidth, kPageHeight, kLayoutItems};
constexpr DialogTemplate kColorPage{kPageStyle, u"Color", kPageWidth, kPageHeight, kColorItems};
constexpr DialogTemplate kUtilityPage{kPageStyle, u"Utility", kPageWidth, kPageHeight, kUtilityItems};
constexpr DialogTemplate kAboutPage{kPageStyle, u"About", kPageWidth, kPageHeight, kAboutItems};

// The one table from identifier to page. A new page needs an entry here and, since the
// registration below names the entries by index, one more there as well.
constexpr ResourceDialog kPages[] = {
    {100, &kSetupPage}, {200, &kLayoutPage}, {300, &kColorPage}, {400, &kUtilityPage}, {500, &kAboutPage},
};

#if defined(M3KVRC_REGISTER_PAGES)
const m3kvrc::Registration kPageTemplates{
    {kPages[0], kPages[1], kPages[2], kPages[3], kPages[4]},
};
#endif

}  // namespace

// The result points into constant data that the caller must not free. An unknown identifier gives
// nullptr, so test it before use.
const host::win::DialogTemplate* page_dialog_template(int template_id) {
    for (const ResourceDialog& page : kPages) {
        if (page.id == template_id) return page.dialog;
    }
    return nullptr;
}

}  // namespace rc32
