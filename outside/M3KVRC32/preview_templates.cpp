// The preview's two dialogs: the page as it will print (600) and the adjustment of its
// image settings (700), with the texts of their lists and tooltips.
#include "outside/M3KVRC32/registry.h"

namespace {

using namespace host::win;

// Lays out two pop-up dialogs as constant tables and hands them to the resource module through one
// registration object. The item arrays feed the DialogTemplate constants, whose addresses the
// registration stores, so all of them need static storage. Items are created in array order, which
// is also the tab order. With owner-drawn lists the parent paints each row, while CBS_HASSTRINGS
// keeps the texts in the control, where painting code can fetch them.
constexpr DWORD kOwnerDrawnList = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_TABSTOP | WS_VSCROLL;
constexpr DWORD kSlider = TBS_HORZ | TBS_NOTICKS | WS_TABSTOP;  // 256 ticks would be a bar
// TBS_AUTOTICKS draws a tick for each step of the range, so this style suits a slider with few
// steps; here 3004 alone uses it.
constexpr DWORD kLevelSlider = TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP;

// IDOK and IDCANCEL are the identifiers Windows sends for Enter and Escape, so the keys work like
// the two buttons. BS_DEFPUSHBUTTON also marks Print as the button that Enter presses.
constexpr DialogItemTemplate kPreviewItems[] = {
    // class          text            id       style                                   x    y    cx   cy
    {WC_STATIC,       u"",            3023,    SS_OWNERDRAW,                           10,  10,  340, 430},
    {WC_BUTTON,       u"&Adjust...",  6000,    BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP,  10,  452, 110, 26},
    {WC_BUTTON,       u"&Print",      IDOK,    BS_DEFPUSHBUTTON | WS_TABSTOP,          170, 452, 85,  26},
    {WC_BUTTON,       u"Cancel",      IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP,            265, 452, 85,  26},
};
// The size follows from the items plus a margin of 10: the picture ends at 10 + 340 = 350 of 360,
// and the buttons at 452 + 26 = 478 of 488. Moving an outer item means changing these numbers too.
constexpr DialogTemplate kPreviewDialog{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                                        u"Print Preview", 360, 488, kPreviewItems};

// The adjustment controls have the same identifiers as on the Color page, but the value statics
// start empty here instead of with "0". 3023 lies under the caption Original and 3024 under
// Adjusted, so swapping them would mislabel the pictures. Both captions use IDC_STATIC and cannot
// be told apart by identifier. The colour-balance static has WS_TABSTOP so that the keyboard can
// reach it, and SS_NOTIFY so that it reports clicks.
constexpr DialogItemTemplate kAdjustItems[] = {
    {WC_STATIC,       u"Vivid tone:", 3010,    SS_LEFT,                                10,  14,  95,  18},
    {WC_COMBOBOX,     u"",            3000,    kOwnerDrawnList | WS_GROUP,             110, 8,   190, 220},
    {WC_STATIC,       u"Effect:",     3019,    SS_LEFT,                                10,  58,  95,  18},
    {WC_COMBOBOX,     u"",            3005,    kOwnerDrawnList,                        110, 52,  190, 300},
    {WC_STATIC,       u"Brightness",  3011,    SS_LEFT,                                10,  102, 88,  18},
    {TRACKBAR_CLASS,  u"",            3001,    kSlider,                                98,  96,  160, 28},
    {WC_STATIC,       u"",            3012,    SS_RIGHT,                               262, 102, 38,  18},
    {WC_STATIC,       u"Saturation",  3013,    SS_LEFT,                                10,  136, 88,  18},
    {TRACKBAR_CLASS,  u"",            3002,    kSlider,                                98,  130, 160, 28},
    {WC_STATIC,       u"",            3014,    SS_RIGHT,                               262, 136, 38,  18},
    {WC_STATIC,       u"Contrast",    3015,    SS_LEFT,                                10,  170, 88,  18},
    {TRACKBAR_CLASS,  u"",            3003,    kSlider,                                98,  164, 160, 28},
    {WC_STATIC,       u"",            3016,    SS_RIGHT,                               262, 170, 38,  18},
    {WC_STATIC,       u"Sharpness",   3017,    SS_LEFT,                                10,  204, 88,  18},
    {TRACKBAR_CLASS,  u"",            3004,    kLevelSlider,                                98,  198, 160, 28},
    {WC_STATIC,       u"",            3018,    SS_RIGHT,                               262, 204, 38,  18},
    {WC_STATIC,       u"Colour balance:", 3021, SS_LEFT,                               10,  236, 200, 18},
    {WC_STATIC,       u"",            3022,    SS_OWNERDRAW | SS_NOTIFY | WS_TABSTOP,  10,  256, 200, 140},
    {WC_BUTTON,       u"Automatic &white balance", 3006, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 404, 200, 22},
    {WC_BUTTON,       u"&Noise reduction", 3007, BS_AUTOCHECKBOX | WS_TABSTOP,         10,  430, 200, 22},
    {WC_BUTTON,       u"&Default",    3009,    BS_PUSHBUTTON | WS_TABSTOP,             220, 404, 80,  26},
    {WC_STATIC,       u"Original",    IDC_STATIC, SS_CENTER,                           312, 8,   165, 18},
    {WC_STATIC,       u"",            3023,    SS_OWNERDRAW,                           312, 28,  165, 220},
    {WC_STATIC,       u"Adjusted",    IDC_STATIC, SS_CENTER,                           485, 8,   165, 18},
    {WC_STATIC,       u"",            3024,    SS_OWNERDRAW,                           485, 28,  165, 220},
    {WC_BUTTON,       u"OK",          IDOK,    BS_DEFPUSHBUTTON | WS_TABSTOP,          480, 430, 80,  26},
    {WC_BUTTON,       u"Cancel",      IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP,            570, 430, 80,  26},
};
// Here too the margin is 10: the right picture ends at 485 + 165 = 650 of 660, and OK and Cancel
// at 430 + 26 = 456 of 466.
constexpr DialogTemplate kAdjustDialog{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                                       u"Adjust the Picture", 660, 466, kAdjustItems};

// The numbers 600 and 700 are the keys of the two dialogs and have to differ from those of the
// settings pages, 100 to 500.
const m3kvrc::Registration kRegistration{
    {{600, &kPreviewDialog}, {700, &kAdjustDialog}},
    // The vivid-tone and effect names and the tooltips (20020..20041, 21030..21040) are
    // shared with the Color page and registered with its texts (page_strings.cpp).
    {},
};

}  // namespace
