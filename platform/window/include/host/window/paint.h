#pragma once
// Drawing on a window through its device context (HDC).
//
// A window's DC draws into the pixels of its top-level window (32-bit 0x00RRGGBB,
// top-down) with its origin at the window's client top-left and a clip rectangle: the
// window's visible part, and inside WM_PAINT also the update region. Coordinates are
// client coordinates. pixel_target() gives those pixels to another drawing layer.
//
// The calls are the few the controls and their owners draw with: rectangles, frames and
// 3-D edges, solid and dotted lines, text (FreeType, DejaVu Sans) in the DC's colour,
// icons with transparency, bitmaps, and device-independent bitmaps stretched.
#include <cstdint>
#include <span>
#include <string_view>

#include "host/window/types.h"

namespace host::win {

struct PixelTarget {
    std::uint32_t* pixels = nullptr;  // the top-level window's pixel (0, 0)
    int width = 0;
    int height = 0;
    int stride = 0;  // in pixels
    POINT origin;    // where the DC's (0, 0) lies in those pixels
    RECT clip;       // in those pixels' coordinates
};
HOST_WINDOW_API BOOL pixel_target(HDC hdc, PixelTarget* out) noexcept;
HOST_WINDOW_API HWND window_from_dc(HDC hdc) noexcept;

// Rectangles and frames.
HOST_WINDOW_API BOOL fill_rect(HDC hdc, const RECT& rect, COLORREF color) noexcept;
HOST_WINDOW_API BOOL frame_rect(HDC hdc, const RECT& rect, COLORREF color) noexcept;
HOST_WINDOW_API BOOL draw_focus_rect(HDC hdc, const RECT& rect) noexcept;  // dotted, inverting
inline constexpr UINT BDR_RAISEDOUTER = 0x1;
inline constexpr UINT BDR_SUNKENOUTER = 0x2;
inline constexpr UINT BDR_RAISEDINNER = 0x4;
inline constexpr UINT BDR_SUNKENINNER = 0x8;
inline constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
inline constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
inline constexpr UINT BF_LEFT = 0x1;
inline constexpr UINT BF_TOP = 0x2;
inline constexpr UINT BF_RIGHT = 0x4;
inline constexpr UINT BF_BOTTOM = 0x8;
inline constexpr UINT BF_RECT = 0xF;
inline constexpr UINT BF_ADJUST = 0x2000;  // shrinks *rect by the edge drawn
HOST_WINDOW_API BOOL draw_edge(HDC hdc, RECT* rect, UINT edge, UINT flags) noexcept;

// Lines: the current pen draws from the current position.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DOT = 2;  // one pixel on, one off
HOST_WINDOW_API BOOL set_pen(HDC hdc, int style, int width, COLORREF color) noexcept;
HOST_WINDOW_API BOOL move_to(HDC hdc, int x, int y, POINT* previous) noexcept;
HOST_WINDOW_API BOOL line_to(HDC hdc, int x, int y) noexcept;
HOST_WINDOW_API BOOL set_pixel(HDC hdc, int x, int y, COLORREF color) noexcept;
HOST_WINDOW_API COLORREF get_pixel(HDC hdc, int x, int y) noexcept;  // 0xFFFFFFFF outside

// Text.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
HOST_WINDOW_API COLORREF set_text_color(HDC hdc, COLORREF color) noexcept;  // the previous
HOST_WINDOW_API COLORREF set_bk_color(HDC hdc, COLORREF color) noexcept;
HOST_WINDOW_API int set_bk_mode(HDC hdc, int mode) noexcept;
// Text size in pixels (the em height) and weight (400 normal, 700 bold).
HOST_WINDOW_API BOOL set_font(HDC hdc, int pixel_height, int weight) noexcept;
inline constexpr UINT DT_LEFT = 0x0;
inline constexpr UINT DT_CENTER = 0x1;
inline constexpr UINT DT_RIGHT = 0x2;
inline constexpr UINT DT_VCENTER = 0x4;
inline constexpr UINT DT_BOTTOM = 0x8;
inline constexpr UINT DT_WORDBREAK = 0x10;
inline constexpr UINT DT_SINGLELINE = 0x20;
inline constexpr UINT DT_NOCLIP = 0x100;
inline constexpr UINT DT_CALCRECT = 0x400;
inline constexpr UINT DT_NOPREFIX = 0x800;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;
// Draws in rect (clipped to it unless DT_NOCLIP); returns the text's height. An '&'
// underlines the next character unless DT_NOPREFIX. DT_CALCRECT measures only.
HOST_WINDOW_API int draw_text(HDC hdc, std::u16string_view text, RECT* rect, UINT format) noexcept;
HOST_WINDOW_API BOOL text_out(HDC hdc, int x, int y, std::u16string_view text) noexcept;
HOST_WINDOW_API SIZE get_text_extent(HDC hdc, std::u16string_view text) noexcept;

// Images.
inline constexpr UINT DI_NORMAL = 0x3;
HOST_WINDOW_API BOOL draw_icon(HDC hdc, int x, int y, HICON icon) noexcept;
HOST_WINDOW_API BOOL draw_icon_ex(HDC hdc, int x, int y, HICON icon, int cx, int cy) noexcept;
HOST_WINDOW_API BOOL draw_bitmap(HDC hdc, int x, int y, HBITMAP bitmap) noexcept;
// Draws the bitmap's pixels with disabled-look (grey, embossed) for a disabled control.
HOST_WINDOW_API BOOL draw_bitmap_disabled(HDC hdc, int x, int y, HBITMAP bitmap) noexcept;

// Device-independent bitmaps: 24-bit (B, G, R) or 32-bit (B, G, R, x) rows, each padded
// to 4 bytes; a positive biHeight is bottom-up, a negative one top-down.
struct BITMAPINFOHEADER {
    DWORD biSize = sizeof(BITMAPINFOHEADER);
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    WORD biPlanes = 1;
    WORD biBitCount = 24;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
// Copies the source rectangle of the bits onto the destination rectangle, stretched
// (nearest pixel). Returns the number of rows copied, 0 on bad input (the bits must hold
// the header's whole image: bits.size() is checked).
HOST_WINDOW_API int stretch_dib_bits(HDC hdc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
                                     std::span<const std::uint8_t> bits, const BITMAPINFOHEADER& header) noexcept;

}  // namespace host::win
