// The owner-drawn parts of the adjustment dialog: the combo items with their icons, and
// the colour-balance palette.
#include "cmdlib/preview/dialog_context.h"
#include "cmdlib/preview/palette.h"
#include "host/window/controls.h"
#include "host/window/paint.h"
#include "host/window/resources.h"

namespace m3::cmd::preview {

using namespace host::win;

void draw_combo_item(const DRAWITEMSTRUCT& item, HIMAGELIST icons) {
    // This item number means the combo has no item to draw, as when its list is empty.
    if (item.itemID == 0xFFFFFFFFu) {
        return;
    }
    const RECT& r = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    // The background goes first and covers the whole item, because the icon and the text are drawn
    // transparently over it.
    fill_rect(item.hDC, r, get_sys_color(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    image_list_draw(icons, static_cast<int>(item.itemID), item.hDC, r.left + 4, r.top + 2, ILD_TRANSPARENT);
    const auto length = send_message(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
    if (length > 0) {
        // The reported length leaves out the terminator that CB_GETLBTEXT also writes, so the
        // buffer is one longer and is cut back afterwards. An empty text and a negative error
        // reply both skip this block.
        std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
        send_message(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        set_bk_mode(item.hDC, TRANSPARENT);
        // Disabled wins over selected, so a greyed item keeps its grey text on the highlight
        // colour.
        set_text_color(item.hDC, get_sys_color(disabled ? COLOR_GRAYTEXT
                                                        : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        text_out(item.hDC, r.left + 40, r.top + 12, text);
    }
    if ((item.itemState & ODS_FOCUS) != 0) {
        draw_focus_rect(item.hDC, {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2});
    }
}

namespace {

AdjustmentContext* palette_context(HWND hwnd) {
    return reinterpret_cast<AdjustmentContext*>(get_prop(hwnd, kPaletteContextProp));
}

// Rebuilt from the current client size at each use, so painting and hit testing agree on where the
// cells lie.
PaletteGrid grid_of(HWND hwnd) {
    RECT client;
    get_client_rect(hwnd, &client);
    return PaletteGrid(client.width(), client.height());
}

void paint_palette(HWND hwnd, const AdjustmentContext& ctx) {
    PAINTSTRUCT ps;
    HDC hdc = begin_paint(hwnd, &ps);
    RECT client;
    get_client_rect(hwnd, &client);
    fill_rect(hdc, client, get_sys_color(COLOR_3DFACE));
    const PaletteGrid grid = grid_of(hwnd);
    const Rect b = grid.bitmap();
    const bool enabled = is_window_enabled(hwnd) != kNo;
    if (ctx.palette_bitmap != nullptr) {
        if (enabled) {
            draw_bitmap(hdc, b.x, b.y, ctx.palette_bitmap);
        } else {
            draw_bitmap_disabled(hdc, b.x, b.y, ctx.palette_bitmap);
        }
    }
    // A disabled palette shows no chosen cell, even when the offsets match one.
    if (const auto cell = ctx.adjustment.selected_cell(); cell && enabled) {
        const Rect c = grid.cell(*cell);
        set_pen(hdc, PS_SOLID, 1, rgb(0, 0, 0));
        move_to(hdc, c.x, c.y, nullptr);
        // The 1 taken off keeps the outline inside its own cell: a cell 20 wide at x 0 has its
        // right line at 19, as 20 belongs to the next cell.
        line_to(hdc, c.x + c.width - 1, c.y);
        line_to(hdc, c.x + c.width - 1, c.y + c.height - 1);
        line_to(hdc, c.x, c.y + c.height - 1);
        line_to(hdc, c.x, c.y);
    }
    if (get_focus() == hwnd) {
        draw_focus_rect(hdc, {b.x - 2, b.y - 2, b.x + b.width + 2, b.y + b.height + 2});
    }
    end_paint(hwnd, &ps);
}

}  // namespace

// Stands in front of the control's former procedure, kept in palette_previous. Painting and left
// clicks are answered here and do not reach it; other messages are passed on, the three that ask
// for a redraw included. Until the context property is set, everything gets default handling.
LRESULT palette_control_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    AdjustmentContext* ctx = palette_context(hwnd);
    if (ctx == nullptr) {
        return def_window_proc(hwnd, msg, wp, lp);
    }
    switch (msg) {
        case WM_PAINT:
            paint_palette(hwnd, *ctx);
            return 0;
        case WM_LBUTTONDOWN: {
            // The focus is taken before the hit test, so a click beside the grid moves it too.
            set_focus(hwnd);
            const auto cell = grid_of(hwnd).hit(x_of(lp), y_of(lp));
            if (cell && ctx->adjustment.pick_cell(*cell)) {
                invalidate_rect(hwnd, nullptr, kNo);
                // The parent is told by a direct send, so it has handled the change before the
                // click returns, whereas the palette's own repaint waits for its WM_PAINT.
                send_message(get_parent(hwnd), kPalettePicked, 0, 0);
            } else if (cell) {
                invalidate_rect(hwnd, nullptr, kNo);  // the same offsets, perhaps another cell
            }
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            // Focus and enabled state change how the palette looks. No erase is asked for, since
            // paint_palette fills the whole client area itself.
            invalidate_rect(hwnd, nullptr, kNo);
            break;
    }
    return call_window_proc(ctx->palette_previous, hwnd, msg, wp, lp);
}

}  // namespace m3::cmd::preview
