// The program's own view, dialog 200 of its resources. Its texts (the title 100, the
// status messages 2000-2020 and the first button's 3000 and 3001) are the program's own
// too: status_texts.
#include "view_template.h"

namespace statusmon {
namespace {

using namespace host::win;

// The view was laid out in dialog units of a 9-point face, 7 by 15 pixels to 4 by 8 units.
constexpr int dx(int units) { return units * 7 / 4; }
constexpr int dy(int units) { return units * 15 / 8; }

constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED;
constexpr DWORD kSunkenLine = SS_ETCHEDFRAME;

constexpr DialogItemTemplate kStatusItems[] = {
    // class     text                 id          style                          x        y        cx        cy
    {WC_BUTTON,  u"",                 1003,       kButton,                       dx(122), dy(124), dx(70),  dy(14)},
    {WC_BUTTON,  u"&Retry",           1004,       kButton,                       dx(69),  dy(125), dx(50),  dy(14)},
    {WC_STATIC,  u"Document Name :",  IDC_STATIC, SS_LEFT,                       dx(7),   dy(7),   dx(60),  dy(8)},
    {WC_STATIC,  u"",                 1014,       SS_LEFT,                       dx(68),  dy(7),   dx(127), dy(8)},
    {WC_STATIC,  u"",                 IDC_STATIC, kSunkenLine,                   dx(7),   dy(23),  dx(185), 2},
    {WC_STATIC,  u"",                 IDC_STATIC, kSunkenLine,                   dx(7),   dy(118), dx(185), 2},
    {WC_STATIC,  u"",                 1029,       SS_LEFT | SS_SUNKEN | WS_GROUP, dx(7),  dy(24),  dx(185), dy(88)},
};
constexpr DialogTemplate kStatusDialog{WS_CHILD | WS_VISIBLE, u"", dx(199), dy(143), kStatusItems};

}  // namespace

const host::win::DialogTemplate& view_template() { return kStatusDialog; }

}  // namespace statusmon
