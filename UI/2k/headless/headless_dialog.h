#pragma once
// A stand-in for the window system's dialogs while the pages run without one: a dialog
// window is a table of controls by identifier, each with the state the pages read and
// write (shown, enabled, check state, list entries and selection, text, position). The
// user-interface core creates one per page from the page's template and delivers the
// window messages through the page's dialog procedure; scripted input changes a
// control's state and sends the notification a real control would send.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/sheet_context.h"

namespace ui2k {

enum class ControlKind { Static, PushButton, CheckBox, RadioButton, DropDownList, Edit, UpDown, Slider, OwnerDrawn, ListView };

enum : int { kUnchecked = 0, kChecked = 1, kIndeterminate = 2 };

struct Control {
    int id = 0;
    ControlKind kind = ControlKind::Static;
    bool visible = true;
    bool enabled = true;
    bool focused = false;
    int check = kUnchecked;
    std::vector<std::u16string> items;  // list entries, or list-view column titles
    int selection = -1;
    std::u16string text;
    std::size_t text_limit = 0;  // 0: no limit
    int position = 0;
    int low = 0;
    int high = 100;
    std::vector<std::vector<std::u16string>> rows;  // list view rows, one text per column
    int repaints = 0;  // how often the page asked for a repaint
};

class HeadlessDialog;

// What the sheet hears from its pages.
class SheetSink {
public:
    virtual ~SheetSink() = default;
    virtual void page_changed(HeadlessDialog& page) = 0;  // PSM_CHANGED
    virtual void query_siblings(int page_index) = 0;      // PSM_QUERYSIBLINGS
};

class HeadlessDialog {
public:
    HeadlessDialog(int template_id, m3::DialogProcFn procedure, SheetSink* sheet)
        : template_id_(template_id), procedure_(procedure), sheet_(sheet) {}

    void add(Control control) { controls_[control.id] = std::move(control); }
    Control* control(int id);
    const Control* control(int id) const;
    const std::map<int, Control>& controls() const { return controls_; }

    std::intptr_t send(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
        return procedure_(this, message, wparam, lparam);
    }

    std::intptr_t user_data = 0;
    int template_id() const { return template_id_; }
    SheetSink* sheet() const { return sheet_; }

private:
    int template_id_;
    m3::DialogProcFn procedure_;
    SheetSink* sheet_;
    std::map<int, Control> controls_;
};

inline HeadlessDialog* dialog_of(void* window) { return static_cast<HeadlessDialog*>(window); }

}  // namespace ui2k
