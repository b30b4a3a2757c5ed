#pragma once
// The pages' access to the controls of a real page window of the host's window system,
// through the controls' own messages.
#include <cstdint>

#include "control_access.h"
#include "host/window/types.h"

namespace ui2k {

// True when the pointer is a live window of the window system (and not a stand-in dialog).
bool is_real_window(void* window);

// The control a WM_HSCROLL came from: a real slider sends its window, a stand-in its id.
int scroll_source(void* dialog, std::intptr_t lparam);

// The window property that keeps a subclassed palette's own procedure.
inline constexpr const char16_t* kPaletteProcProp = u"M3PaletteProc";
// Gives a real page's palette control the palette procedure (its own is kept).
void subclass_palette(void* dialog, int id, host::win::WNDPROC procedure);
// The cell of the 9 by 9 palette a press at lparam's point lies in, -1 outside.
int palette_cell(host::win::HWND palette, std::intptr_t lparam);

class WindowControls final : public ControlAccess {
public:
    explicit WindowControls(host::win::HWND dialog) : dialog_(dialog) {}
    bool has(int id) const override;
    bool shown(int id) const override;
    void show(int id, bool shown) override;
    bool enabled(int id) const override;
    void enable(int id, bool enabled) override;
    void focus(int id) override;
    int focused() const override;
    int check(int id) const override;
    void set_check(int id, int state) override;
    void clear_items(int id) override;
    void add_item(int id, std::u16string_view text) override;
    int item_count(int id) const override;
    int selection(int id) const override;
    void select(int id, int index) override;
    std::u16string text(int id) const override;
    void set_text(int id, std::u16string_view text) override;
    void limit_text(int id, std::size_t limit) override;
    int position(int id) const override;
    void set_position(int id, int position) override;
    void set_range(int id, int low, int high) override;
    void set_columns(int id, const std::vector<std::u16string>& titles) override;
    void clear_rows(int id) override;
    void add_row(int id, const std::vector<std::u16string>& texts) override;
    void repaint(int id) override;
    void brought_to_front() override;

private:
    enum class Kind { Other, Combo, ListBox, Slider, UpDown, ListView };
    host::win::HWND item(int id) const;
    Kind kind(int id) const;
    host::win::LRESULT send(int id, host::win::UINT message, host::win::WPARAM wparam, host::win::LPARAM lparam) const;

    host::win::HWND dialog_;
};

}  // namespace ui2k
