// The status monitor's view (dialog 200) and its texts: the title (100), the status
// messages (2000-2020) and the two texts of its first button (3000, 3001).
#include "outside/M3KVRC32/registry.h"

namespace {

using namespace host::win;

// The view was laid out in dialog units of a 9-point face, 7 by 15 pixels to 4 by 8 units.
constexpr int dx(int units) { return units * 7 / 4; }
// Multiplies before dividing and drops the fraction: dy(7) is 105 / 8 = 13 pixels, and dx(7) is 49
// / 4 = 12. Dividing first would turn both factors into 1.
constexpr int dy(int units) { return units * 15 / 8; }

// Both buttons start disabled, so they take no input until something enables them.
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED;
constexpr DWORD kSunkenLine = SS_ETCHEDFRAME;

// The two etched lines give their height as 2 pixels directly; dy(2) would make it 3. Items that
// share IDC_STATIC cannot be told apart by id, so a text that has to change at run time needs an
// id of its own.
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
// The view comes to 348 by 268 pixels. The widest items start at 12 and are 323 wide, so they end
// at 335, and the lower button ends at 232 + 26 = 258. WS_CHILD means it needs a parent window.
constexpr DialogTemplate kStatusDialog{WS_CHILD | WS_VISIBLE, u"", dx(199), dy(143), kStatusItems};

// Constructing this object is what adds the records, during the module's static initialisation.
// The dialog is registered by address, so kStatusDialog must have static storage. Ids need not be
// contiguous: 2016 has no text here.
const m3kvrc::Registration kRegistration{
    {{200, &kStatusDialog}},
    {
        {100, "ZephPSM"},
        {2000, "A paper jam has occurred."},
        {2001, "Check the paper."},
        {2002, "Paper has been ejected behind the printer.\r\nCheck the paper."},
        {2003, "Cannot use this ink cassette.\r\nLoad a compatible ink cassette."},
        {2004, "Cannot use this paper cassette.\r\nLoad a compatible paper cassette."},
        {2005, "Load a new ink cassette."},
        {2006, "Load the ink cassette."},
        {2007, "Load paper."},
        {2008, "Load the paper cassette."},
        {2009, "Paper cassette and ink cassette sizes\r\ndo not match."},
        {2010, "The ink cassette does not match\r\nthe application settings."},
        {2011, "The paper cassette does not match\r\nthe application settings."},
        {2012, "Communication error."},
        {2013, "Unable to print."},
        {2014, "Please wait a moment."},
        {2015, "An error has occurred."},
        {2017, "Check connection and print again."},
        {2018, "Printing.."},
        {2019, "The printer is offline."},
        {2020, "Check the printer power and connection."},
        {3000, "&Close"},
        {3001, "&Cancel Printing"},
    },
};

}  // namespace
