#pragma once
// The plain types of the window system: handles, the numeric types of a window
// procedure's arguments, and the records messages carry.
//
// Handles (HWND, HDC, HIMAGELIST, HPROPSHEETPAGE, HICON, HBITMAP) are opaque tokens,
// never pointers to memory: each carries a slot number and a generation, so a handle
// whose object was destroyed (stale), or that never came from this host (foreign), is
// refused by every call with last error kErrorInvalidWindowHandle / kErrorInvalidHandle.
#include <cstdint>

#if defined(M3_HOST_WINDOW_BUILDING)
#define HOST_WINDOW_API __attribute__((visibility("default")))
#else
#define HOST_WINDOW_API
#endif

namespace host::win {

using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ATOM = std::uint16_t;
// 0x00BBGGRR, as desktop code writes colours.
using COLORREF = std::uint32_t;

struct WindowToken;
struct DcToken;
struct ImageListToken;
struct PageToken;
struct IconToken;
struct BitmapToken;
using HWND = WindowToken*;
using HDC = DcToken*;
using HIMAGELIST = ImageListToken*;
using HPROPSHEETPAGE = PageToken*;
using HICON = IconToken*;
using HBITMAP = BitmapToken*;
using HMENU = UINT_PTR;  // a child window's control id travels in this slot

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
// A dialog procedure: TRUE when it handled the message (the result of WM_INITDIALOG
// says whether the dialog should set the default focus itself).
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

constexpr COLORREF rgb(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int red_of(COLORREF c) { return c & 0xFF; }
constexpr int green_of(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int blue_of(COLORREF c) { return (c >> 16) & 0xFF; }

constexpr WORD loword(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD hiword(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr DWORD make_long(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
constexpr WPARAM make_wparam(WORD lo, WORD hi) { return make_long(lo, hi); }
constexpr LPARAM make_lparam(int lo, int hi) {
    return static_cast<LPARAM>(make_long(static_cast<WORD>(lo), static_cast<WORD>(hi)));
}
// Signed coordinates of a mouse message's LPARAM.
constexpr int x_of(LPARAM lp) { return static_cast<std::int16_t>(loword(static_cast<std::uintptr_t>(lp))); }
constexpr int y_of(LPARAM lp) { return static_cast<std::int16_t>(hiword(static_cast<std::uintptr_t>(lp))); }

struct POINT {
    int x = 0;
    int y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};
struct SIZE {
    int cx = 0;
    int cy = 0;
};
struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    friend bool operator==(const RECT&, const RECT&) = default;
};

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

// WM_NOTIFY's LPARAM points at this header (or a record that begins with it).
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    void* hInstance = nullptr;
    HMENU hMenu = 0;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG_PTR style = 0;
    const char16_t* lpszName = nullptr;
    const char16_t* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = 0;
    RECT rcPaint;  // the update region's bounds, in client coordinates
};

struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;  // 0xFFFFFFFF: an empty list
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem;
    UINT_PTR itemData = 0;
};

struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    UINT_PTR itemData = 0;
};

// WM_WINDOWPOSCHANGED / SetWindowPos.
struct WINDOWPOS {
    HWND hwnd = nullptr;
    HWND hwndInsertAfter = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
};

// WM_HELP's LPARAM.
struct HELPINFO {
    UINT cbSize = sizeof(HELPINFO);
    int iContextType = 1;
    int iCtrlId = 0;
    HWND hItemHandle = nullptr;
    UINT_PTR dwContextId = 0;
    POINT MousePos;
};

}  // namespace host::win
