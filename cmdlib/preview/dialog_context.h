#pragma once
// What the two dialog procedures share: the session being shown and the modules it draws
// with. Each dialog keeps a pointer to its context in its DWLP_USER slot.
#include <optional>
#include <vector>

#include "cmdlib/command_library.h"
#include "cmdlib/preview/adjustment.h"
#include "cmdlib/preview/session.h"
#include "host/window/window.h"

namespace m3::cmd::preview {

// The window system's BOOL answers.
inline constexpr host::win::BOOL kYes = 1;
inline constexpr host::win::BOOL kNo = 0;

struct PreviewContext {
    PreviewSession session;
    host::ModuleHandle resources;
    host::ModuleHandle own_module;
    host::ModuleHandle image_library;
};

struct AdjustmentContext {
    PreviewContext& preview;
    Adjustment adjustment;
    host::win::HIMAGELIST vivid_icons = nullptr;
    host::win::HIMAGELIST effect_icons = nullptr;
    host::win::HBITMAP palette_bitmap = nullptr;
    host::win::WNDPROC palette_previous = nullptr;
    std::vector<host::win::HWND> tooltips;
};

host::win::INT_PTR preview_dialog_proc(host::win::HWND dialog, host::win::UINT msg, host::win::WPARAM wp,
                                       host::win::LPARAM lp);
host::win::INT_PTR adjustment_dialog_proc(host::win::HWND dialog, host::win::UINT msg, host::win::WPARAM wp,
                                          host::win::LPARAM lp);

// The owner-drawn combo items: 36 pixels high, the icon at (4, top + 2), the text at 40
// from the left and 12 below the top, highlight colours when selected.
inline constexpr int kComboItemHeight = 36;
void draw_combo_item(const host::win::DRAWITEMSTRUCT& item, host::win::HIMAGELIST icons);

// The palette control: drawn over its bitmap, a click picks a cell.
host::win::LRESULT palette_control_proc(host::win::HWND hwnd, host::win::UINT msg, host::win::WPARAM wp,
                                        host::win::LPARAM lp);
inline constexpr const char16_t* kPaletteContextProp = u"m3.preview.adjustment";
// What a palette click changed: the adjustment dialog redraws the adjusted preview.
inline constexpr host::win::UINT kPalettePicked = host::win::WM_APP + 1;

}  // namespace m3::cmd::preview
