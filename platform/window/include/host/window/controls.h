/*
 * Supplies the numbers and records through which callers and controls talk, and holds no logic or
 * state of its own. A caller creates a window by class name, ORs style bits into its creation
 * style, and then drives it with messages whose larger arguments travel as pointers to the records
 * below. Answers come back as WM_COMMAND codes for the simple controls and as WM_NOTIFY records,
 * headed by an NMHDR, for the others. Many values repeat between families, so a number has meaning
 * only together with the class, record or message it belongs to.
 */
#pragma once
// The standard and common controls: class names, styles, messages, notifications and
// the records they carry, by the names and values desktop code uses.
#include "host/window/messages.h"

namespace host::win {

// Class names (match without regard to case).
inline constexpr const char16_t* WC_BUTTON = u"Button";
// Compare class names by content, not by pointer: an equal literal written elsewhere need not have
// the same address.
inline constexpr const char16_t* WC_STATIC = u"Static";
inline constexpr const char16_t* WC_EDIT = u"Edit";
inline constexpr const char16_t* WC_COMBOBOX = u"ComboBox";
inline constexpr const char16_t* WC_LISTBOX = u"ListBox";
inline constexpr const char16_t* UPDOWN_CLASS = u"msctls_updown32";
inline constexpr const char16_t* TRACKBAR_CLASS = u"msctls_trackbar32";
inline constexpr const char16_t* WC_LISTVIEW = u"SysListView32";
inline constexpr const char16_t* WC_TABCONTROL = u"SysTabControl32";
inline constexpr const char16_t* TOOLTIPS_CLASS = u"tooltips_class32";
// The class of dialogs made from templates.
inline constexpr const char16_t* WC_DIALOG = u"#32770";

// ---- Buttons
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
// The button kinds up to BS_OWNERDRAW are numbers, not independent bits. BS_AUTORADIOBUTTON (0x9)
// also contains the bit of BS_DEFPUSHBUTTON (0x1), so testing with a plain & picks the wrong kind.
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_3STATE = 0x5;
inline constexpr DWORD BS_AUTO3STATE = 0x6;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
inline constexpr DWORD BS_OWNERDRAW = 0xB;
// Mask first, then compare: a style of 0x50010003 & 0xF gives 0x3, which is BS_AUTOCHECKBOX.
inline constexpr DWORD BS_TYPEMASK = 0xF;
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;
inline constexpr WPARAM BST_INDETERMINATE = 2;
// From here the states are bits added to the check value in the low two bits. A BM_GETSTATE answer
// of 9 is BST_CHECKED (1) plus BST_FOCUS (8), so mask with 3 before comparing with a check value.
inline constexpr WPARAM BST_PUSHED = 4;
inline constexpr WPARAM BST_FOCUS = 8;
// Zero in the high word of WM_COMMAND's WPARAM leaves just the control id, so a click from control
// 5 arrives as plain 5. STN_CLICKED is zero too, so the code alone does not tell a button from a
// static.
inline constexpr WORD BN_CLICKED = 0;

// ---- Statics
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD SS_ICON = 0x3;
inline constexpr DWORD SS_BLACKRECT = 0x4;
inline constexpr DWORD SS_BLACKFRAME = 0x7;
inline constexpr DWORD SS_ETCHEDFRAME = 0x12;
inline constexpr DWORD SS_OWNERDRAW = 0xD;
inline constexpr DWORD SS_BITMAP = 0xE;
// Five bits wide, unlike the button mask, because SS_ETCHEDFRAME (0x12) needs the fifth; a mask of
// 0xF would turn it into 0x2, SS_RIGHT. The flags that follow start above the mask: SS_BITMAP |
// SS_CENTERIMAGE is 0x20E, and & 0x1F gives back 0xE.
inline constexpr DWORD SS_TYPEMASK = 0x1F;
inline constexpr DWORD SS_NOTIFY = 0x100;
inline constexpr DWORD SS_CENTERIMAGE = 0x200;
inline constexpr DWORD SS_SUNKEN = 0x1000;
inline constexpr UINT STM_SETICON = 0x0170;
inline constexpr UINT STM_GETICON = 0x0171;
inline constexpr UINT STM_SETIMAGE = 0x0172;
inline constexpr UINT STM_GETIMAGE = 0x0173;
inline constexpr WPARAM IMAGE_BITMAP = 0;
inline constexpr WPARAM IMAGE_ICON = 1;
inline constexpr WORD STN_CLICKED = 0;

// ---- Edit fields
inline constexpr DWORD ES_LEFT = 0x0;
// ES_LEFT is zero and cannot be tested with &; left alignment is the absence of both ES_CENTER and
// ES_RIGHT.
inline constexpr DWORD ES_CENTER = 0x1;
inline constexpr DWORD ES_RIGHT = 0x2;
inline constexpr DWORD ES_MULTILINE = 0x4;
inline constexpr DWORD ES_AUTOHSCROLL = 0x80;
inline constexpr DWORD ES_READONLY = 0x800;
inline constexpr DWORD ES_NUMBER = 0x2000;
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
// The focus codes differ from those of combo boxes (CBN_SETFOCUS is 3), so a handler serving both
// kinds has to check for both values.
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_UPDATE = 0x0400;
inline constexpr WORD EN_MAXTEXT = 0x0501;

// ---- Combo boxes
inline constexpr DWORD CBS_SIMPLE = 0x1;
inline constexpr DWORD CBS_DROPDOWN = 0x2;
// Holds the bits of both CBS_SIMPLE and CBS_DROPDOWN (0x1 | 0x2). To tell the three kinds apart,
// compare style & 0x3 with the full value; style & CBS_DROPDOWN is non-zero for a drop-down list
// as well.
inline constexpr DWORD CBS_DROPDOWNLIST = 0x3;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x10;
inline constexpr DWORD CBS_HASSTRINGS = 0x200;
inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_SETITEMHEIGHT = 0x0153;
inline constexpr UINT CB_GETITEMHEIGHT = 0x0154;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
// Index 0 is a valid item, so failure has to be tested against CB_ERR and not against zero. Keep
// the answer in a signed type, or the -1 turns into a huge index.
inline constexpr LRESULT CB_ERR = -1;
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_SETFOCUS = 3;
inline constexpr WORD CBN_KILLFOCUS = 4;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
inline constexpr WORD CBN_SELENDOK = 9;
inline constexpr WORD CBN_SELENDCANCEL = 10;

// ---- List boxes
inline constexpr DWORD LBS_NOTIFY = 0x1;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x10;
// Not interchangeable with CBS_HASSTRINGS (0x200), although the owner-draw bit next to it is 0x10
// in both families.
inline constexpr DWORD LBS_HASSTRINGS = 0x40;
inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr LRESULT LB_ERR = -1;
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;

// ---- Common notification header codes (WM_NOTIFY)
inline constexpr UINT NM_CLICK = static_cast<UINT>(-2);
inline constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
inline constexpr UINT NM_SETFOCUS = static_cast<UINT>(-7);
inline constexpr UINT NM_KILLFOCUS = static_cast<UINT>(-8);

// ---- Up-down controls
inline constexpr DWORD UDS_WRAP = 0x1;
inline constexpr DWORD UDS_SETBUDDYINT = 0x2;
inline constexpr DWORD UDS_ALIGNRIGHT = 0x4;
inline constexpr DWORD UDS_AUTOBUDDY = 0x10;
inline constexpr DWORD UDS_ARROWKEYS = 0x20;
inline constexpr DWORD UDS_NOTHOUSANDS = 0x80;
// Numbers from 0x0400 up are private to a window class and are reused. This one is 0x465, the same
// as PSM_SETCURSEL, and TBM_SETRANGEMIN equals TTM_RELAYEVENT (0x407). Sent to a window of another
// class, such a message is taken for something else.
inline constexpr UINT UDM_SETRANGE = 0x0400 + 101;
inline constexpr UINT UDM_GETRANGE = 0x0400 + 102;
inline constexpr UINT UDM_SETPOS = 0x0400 + 103;
inline constexpr UINT UDM_GETPOS = 0x0400 + 104;
inline constexpr UINT UDM_SETBUDDY = 0x0400 + 105;
inline constexpr UINT UDM_GETBUDDY = 0x0400 + 106;
// The older range message packs both limits into one LPARAM as 16-bit halves, so limits beyond
// 32767 need this form, which carries them in WPARAM and LPARAM.
inline constexpr UINT UDM_SETRANGE32 = 0x0400 + 111;
inline constexpr UINT UDM_GETRANGE32 = 0x0400 + 112;
inline constexpr UINT UDM_SETPOS32 = 0x0400 + 113;
inline constexpr UINT UDM_GETPOS32 = 0x0400 + 114;
inline constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);
// The header must stay the first member: a WM_NOTIFY handler reads LPARAM as an NMHDR, looks at
// its code, and only then casts the same pointer to the full record. The same holds for NMLISTVIEW
// and PSHNOTIFY.
struct NMUPDOWN {
    NMHDR hdr;
    // The position before the change; iPos + iDelta is the one proposed, so 5 with a delta of -1
    // asks for 4.
    int iPos = 0;
    int iDelta = 0;
};

// ---- Trackbars (sliders)
inline constexpr DWORD TBS_AUTOTICKS = 0x1;
inline constexpr DWORD TBS_VERT = 0x2;
// Zero, so a horizontal slider is recognized by the absence of TBS_VERT.
inline constexpr DWORD TBS_HORZ = 0x0;
inline constexpr DWORD TBS_NOTICKS = 0x10;
inline constexpr UINT TBM_GETPOS = 0x0400;
inline constexpr UINT TBM_GETRANGEMIN = 0x0400 + 1;
inline constexpr UINT TBM_GETRANGEMAX = 0x0400 + 2;
inline constexpr UINT TBM_SETTIC = 0x0400 + 4;
inline constexpr UINT TBM_SETPOS = 0x0400 + 5;
inline constexpr UINT TBM_SETRANGE = 0x0400 + 6;
inline constexpr UINT TBM_SETRANGEMIN = 0x0400 + 7;
inline constexpr UINT TBM_SETRANGEMAX = 0x0400 + 8;
inline constexpr UINT TBM_CLEARTICS = 0x0400 + 9;
inline constexpr UINT TBM_GETNUMTICS = 0x0400 + 16;
inline constexpr UINT TBM_SETTICFREQ = 0x0400 + 20;
inline constexpr UINT TBM_SETPAGESIZE = 0x0400 + 21;
inline constexpr UINT TBM_GETPAGESIZE = 0x0400 + 22;
inline constexpr UINT TBM_SETLINESIZE = 0x0400 + 23;
inline constexpr UINT TBM_GETLINESIZE = 0x0400 + 24;
// Scroll codes in the low word of WM_HSCROLL/WM_VSCROLL's WPARAM (TB_ names for sliders).
inline constexpr WORD TB_LINEUP = 0;
inline constexpr WORD TB_LINEDOWN = 1;
inline constexpr WORD TB_PAGEUP = 2;
inline constexpr WORD TB_PAGEDOWN = 3;
// With this code and TB_THUMBTRACK the high word of WPARAM carries the position: 0x001E0005 is a
// thumb being dragged at 30. For the other codes, ask with TBM_GETPOS.
inline constexpr WORD TB_THUMBPOSITION = 4;
inline constexpr WORD TB_THUMBTRACK = 5;
inline constexpr WORD TB_TOP = 6;
inline constexpr WORD TB_BOTTOM = 7;
inline constexpr WORD TB_ENDTRACK = 8;
// The SB_ names repeat TB_ values, so one switch cannot list both names of a pair; the duplicate
// case labels would not compile.
inline constexpr WORD SB_LINEUP = 0;
inline constexpr WORD SB_LINEDOWN = 1;
inline constexpr WORD SB_THUMBPOSITION = 4;
inline constexpr WORD SB_ENDSCROLL = 8;

// ---- List views (report view)
inline constexpr DWORD LVS_REPORT = 0x1;
inline constexpr DWORD LVS_SINGLESEL = 0x4;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x8;
inline constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
// List view messages are offsets from this base, which keeps them clear of the 0x0400 range:
// LVM_GETITEMW is 0x1000 + 75, or 0x104B.
inline constexpr UINT LVM_FIRST = 0x1000;
inline constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
inline constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
inline constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
inline constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
inline constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
inline constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
inline constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
inline constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
inline constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
inline constexpr UINT LVM_GETITEMW = LVM_FIRST + 75;
inline constexpr UINT LVM_SETITEMW = LVM_FIRST + 76;
inline constexpr UINT LVM_INSERTITEMW = LVM_FIRST + 77;
inline constexpr UINT LVM_INSERTCOLUMNW = LVM_FIRST + 97;
inline constexpr UINT LVM_GETITEMTEXTW = LVM_FIRST + 115;
inline constexpr UINT LVM_SETITEMTEXTW = LVM_FIRST + 116;
// Extended styles are a separate set, passed with LVM_SETEXTENDEDLISTVIEWSTYLE. In the ordinary
// window style, LVS_EX_GRIDLINES (0x1) would read as LVS_REPORT.
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;
inline constexpr DWORD LVS_EX_GRIDLINES = 0x1;
inline constexpr UINT LVIF_TEXT = 0x1;
inline constexpr UINT LVIF_IMAGE = 0x2;
inline constexpr UINT LVIF_PARAM = 0x4;
inline constexpr UINT LVIF_STATE = 0x8;
inline constexpr UINT LVIS_FOCUSED = 0x1;
inline constexpr UINT LVIS_SELECTED = 0x2;
inline constexpr UINT LVNI_ALL = 0x0;
inline constexpr UINT LVNI_SELECTED = 0x2;
// Column bits are numbered differently from item bits: text is 0x4 here but 0x1 in LVIF_TEXT. Both
// are UINT, so a mix-up compiles, and LVIF_TEXT in a column's mask would mean LVCF_FMT.
inline constexpr UINT LVCF_FMT = 0x1;
inline constexpr UINT LVCF_WIDTH = 0x2;
inline constexpr UINT LVCF_TEXT = 0x4;
inline constexpr UINT LVCF_SUBITEM = 0x8;
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;
inline constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
struct LVCOLUMN {
    // Names the fields that count. It starts at 0, so a filled-in field without its LVCF_ bit has
    // no effect.
    UINT mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    const char16_t* pszText = nullptr;
    int cchTextMax = 0;
    int iSubItem = 0;
};
struct LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    // Limits which state bits change: the result is (old & ~stateMask) | (state & stateMask). With
    // old 0x3, state 0 and stateMask LVIS_SELECTED (0x2), the item keeps LVIS_FOCUSED (0x1) and
    // loses its selection.
    UINT stateMask = 0;
    // In: the text to set. Out (LVM_GETITEMTEXTW): a buffer of cchTextMax units.
    char16_t* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
};
struct NMLISTVIEW {
    NMHDR hdr;
    // Starts at -1 because 0 would name the first row; check for a negative value before using it
    // as an index.
    int iItem = -1;
    int iSubItem = 0;
    // Compare with uOldState to see what changed: uNewState & ~uOldState & LVIS_SELECTED is
    // non-zero only when the row has just become selected, as in 0x1 to 0x3.
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
};

// ---- Tab control
inline constexpr UINT TCM_FIRST = 0x1300;
inline constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
inline constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
inline constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
inline constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
inline constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
inline constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
inline constexpr UINT TCM_SETIMAGELIST = TCM_FIRST + 3;
inline constexpr UINT TCM_INSERTITEMW = TCM_FIRST + 62;
inline constexpr UINT TCIF_TEXT = 0x1;
inline constexpr UINT TCIF_IMAGE = 0x2;
// Differs from LVIF_PARAM (0x4), although the text and image bits are the same in both families.
inline constexpr UINT TCIF_PARAM = 0x8;
inline constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
inline constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);
struct TCITEM {
    UINT mask = 0;
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    const char16_t* pszText = nullptr;
    int cchTextMax = 0;
    // -1 stands for no image, since 0 is the first image of a list; LVITEM starts at 0 instead and
    // relies on its mask.
    int iImage = -1;
    LPARAM lParam = 0;
};

// ---- Tooltips
inline constexpr DWORD TTS_ALWAYSTIP = 0x1;
inline constexpr DWORD TTS_NOPREFIX = 0x2;
inline constexpr UINT TTM_ACTIVATE = 0x0400 + 1;
inline constexpr UINT TTM_SETDELAYTIME = 0x0400 + 3;
inline constexpr UINT TTM_RELAYEVENT = 0x0400 + 7;
inline constexpr UINT TTM_GETTOOLCOUNT = 0x0400 + 13;
inline constexpr UINT TTM_SETMAXTIPWIDTH = 0x0400 + 24;
inline constexpr UINT TTM_POP = 0x0400 + 28;
inline constexpr UINT TTM_ADDTOOLW = 0x0400 + 50;
inline constexpr UINT TTM_DELTOOLW = 0x0400 + 51;
inline constexpr UINT TTM_GETTEXTW = 0x0400 + 56;
inline constexpr UINT TTM_UPDATETIPTEXTW = 0x0400 + 57;
inline constexpr UINT TTF_IDISHWND = 0x1;
inline constexpr UINT TTF_CENTERTIP = 0x2;
inline constexpr UINT TTF_SUBCLASS = 0x10;
struct TOOLINFO {
    // Filled in by the initializer, so callers need not set it; zeroing the record with memset
    // would wipe it out.
    UINT cbSize = sizeof(TOOLINFO);
    UINT uFlags = 0;
    HWND hwnd = nullptr;  // the window that owns the tool
    UINT_PTR uId = 0;     // with TTF_IDISHWND: the tool's window
    RECT rect;
    void* hinst = nullptr;
    // In: the tip text (copied whole). Out (TTM_GETTEXTW): a buffer the caller owns.
    char16_t* lpszText = nullptr;
    LPARAM lParam = 0;
};
// How long the pointer rests on a tool before its tip shows, in milliseconds.
inline constexpr UINT kTooltipInitialDelay = 500;

// ---- Image lists
inline constexpr UINT ILC_MASK = 0x1;
// The color values equal the bit depth (0x18 is 24, 0x20 is 32). Choose one and OR in ILC_MASK if
// needed, as in 0x21; combining both depths gives 0x38, which is neither.
inline constexpr UINT ILC_COLOR24 = 0x18;
inline constexpr UINT ILC_COLOR32 = 0x20;
inline constexpr UINT ILD_NORMAL = 0x0;
inline constexpr UINT ILD_TRANSPARENT = 0x1;
inline constexpr UINT ILD_SELECTED = 0x4;

// ---- Property sheets
inline constexpr DWORD PSP_DEFAULT = 0x0;
inline constexpr DWORD PSP_DLGINDIRECT = 0x1;
inline constexpr DWORD PSP_USEHICON = 0x2;
inline constexpr DWORD PSP_USETITLE = 0x8;
inline constexpr DWORD PSP_USECALLBACK = 0x80;
inline constexpr DWORD PSH_DEFAULT = 0x0;
// Sheet flags and page flags overlap: 0x8 is PSP_USETITLE on a page, and 0x80 is PSP_USECALLBACK
// there but PSH_NOAPPLYNOW here. Keep each set in its own record's dwFlags.
inline constexpr DWORD PSH_PROPSHEETPAGE = 0x8;
inline constexpr DWORD PSH_NOAPPLYNOW = 0x80;
inline constexpr DWORD PSH_MODELESS = 0x400;
inline constexpr UINT PSM_SETCURSEL = 0x0400 + 101;
inline constexpr UINT PSM_REMOVEPAGE = 0x0400 + 102;
inline constexpr UINT PSM_ADDPAGE = 0x0400 + 103;
inline constexpr UINT PSM_CHANGED = 0x0400 + 104;
inline constexpr UINT PSM_PRESSBUTTON = 0x0400 + 113;
inline constexpr UINT PSM_UNCHANGED = 0x0400 + 109;
inline constexpr UINT PSM_QUERYSIBLINGS = 0x0400 + 108;
inline constexpr UINT PSM_APPLY = 0x0400 + 110;
inline constexpr UINT PSM_GETCURRENTPAGEHWND = 0x0400 + 118;
inline constexpr UINT PSM_GETTABCONTROL = 0x0400 + 116;
inline constexpr WPARAM PSBTN_OK = 1;
inline constexpr WPARAM PSBTN_APPLYNOW = 4;
inline constexpr WPARAM PSBTN_CANCEL = 5;
// The codes count downward from here in unsigned arithmetic: PSN_APPLY is 0xFFFFFF38 - 2 =
// 0xFFFFFF36, that is -202.
inline constexpr UINT PSN_FIRST = static_cast<UINT>(-200);
inline constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
inline constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
inline constexpr UINT PSN_APPLY = PSN_FIRST - 2;
inline constexpr UINT PSN_RESET = PSN_FIRST - 3;
inline constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;
// DWLP_MSGRESULT answers to PSN_APPLY and PSN_KILLACTIVE.
inline constexpr LONG_PTR PSNRET_NOERROR = 0;
// Equal to TRUE, so the same stored value refuses both PSN_APPLY and PSN_KILLACTIVE. Returning it
// from the dialog procedure only says that the message was handled.
inline constexpr LONG_PTR PSNRET_INVALID = 1;
// Page callback messages.
inline constexpr UINT PSPCB_ADDREF = 0;
inline constexpr UINT PSPCB_RELEASE = 1;
inline constexpr UINT PSPCB_CREATE = 2;
// Ids of the sheet's buttons.
inline constexpr int ID_APPLY_NOW = 0x3021;

// Declared ahead because the callback type takes a pointer to the record, and the record in turn
// holds a callback.
struct PROPSHEETPAGE;
using LPFNPSPCALLBACK = UINT (*)(HWND, UINT, PROPSHEETPAGE*);
struct PROPSHEETPAGE {
    DWORD dwSize = sizeof(PROPSHEETPAGE);
    // Optional fields count only with their flag: hIcon with PSP_USEHICON, pszTitle with
    // PSP_USETITLE, pfnCallback with PSP_USECALLBACK.
    DWORD dwFlags = 0;
    void* hInstance = nullptr;  // the resource module (host::ModuleHandle)
    int pszTemplate = 0;        // template id in hInstance
    HICON hIcon = nullptr;
    const char16_t* pszTitle = nullptr;
    DLGPROC pfnDlgProc = nullptr;
    // The caller's own value. As WM_INITDIALOG passes the whole record, the page's procedure reads
    // it through that pointer and not straight from the message's LPARAM.
    LPARAM lParam = 0;
    LPFNPSPCALLBACK pfnCallback = nullptr;
};
// WM_INITDIALOG of a page carries a pointer to its PROPSHEETPAGE (the copy the sheet keeps).
struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam = 0;
};
struct PROPSHEETHEADER {
    DWORD dwSize = sizeof(PROPSHEETHEADER);
    DWORD dwFlags = 0;
    HWND hwndParent = nullptr;
    void* hInstance = nullptr;
    const char16_t* pszCaption = nullptr;
    UINT nPages = 0;
    // Zero-based, so it must stay below nPages: with three pages, 2 opens the last one.
    UINT nStartPage = 0;
    // Points to the first of nPages handles made by create_property_sheet_page; nPages must match
    // the array's real length.
    HPROPSHEETPAGE* phpage = nullptr;
};

}  // namespace host::win
