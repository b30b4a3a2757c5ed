#pragma once
// Window, control and property-sheet message numbers the pages handle, by the
// platform's values.
#include <cstdint>

namespace ui2k {

enum : std::uint32_t {
    WM_DESTROY = 0x0002,
    WM_PAINT = 0x000F,
    WM_DRAWITEM = 0x002B,
    WM_MEASUREITEM = 0x002C,
    WM_NOTIFY = 0x004E,
    WM_HELP = 0x0053,
    WM_CONTEXTMENU = 0x007B,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_HSCROLL = 0x0114,
    WM_LBUTTONDOWN = 0x0201,
};

// Notification codes of WM_COMMAND (high word of the first parameter).
enum : std::uint16_t { BN_CLICKED = 0, CBN_SELCHANGE = 1, EN_CHANGE = 0x0300 };

// Property-sheet notifications (the code of the NMHDR the second parameter points to).
enum : int { PSN_SETACTIVE = -200, PSN_KILLACTIVE = -201, PSN_APPLY = -202, PSN_RESET = -203 };

// Slider requests of WM_HSCROLL (low word of the first parameter).
enum : std::uint16_t { TB_THUMBTRACK = 5, TB_ENDTRACK = 8 };

struct NotifyHeader {
    void* from;
    std::uintptr_t id;
    int code;
};

// Measure-item request of the owner-drawn lists.
struct MeasureItem {
    std::uint32_t control_type;
    std::uint32_t control_id;
    std::uint32_t item_id;
    std::uint32_t item_width;
    std::uint32_t item_height;
    std::uintptr_t item_data;
};

inline std::uintptr_t command_wparam(int id, std::uint16_t code) {
    return (static_cast<std::uintptr_t>(code) << 16) | static_cast<std::uint16_t>(id);
}

}  // namespace ui2k
