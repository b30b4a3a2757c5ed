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
#include "control_access.h"

namespace ui2k {

enum class ControlKind { Static, PushButton, CheckBox, RadioButton, DropDownList, Edit, UpDown, Slider, OwnerDrawn, ListView };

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
    std::map<int, Control>& controls_mutable() { return controls_; }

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

// The pages' access to a stand-in dialog's controls.
class HeadlessControls final : public ControlAccess {
public:
    explicit HeadlessControls(HeadlessDialog& dialog) : dialog_(dialog) {}
    bool has(int id) const override { return dialog_.control(id) != nullptr; }
    bool shown(int id) const override { return at(id).visible; }
    void show(int id, bool shown) override { at(id).visible = shown; }
    bool enabled(int id) const override { return at(id).enabled; }
    void enable(int id, bool enabled) override { at(id).enabled = enabled; }
    void focus(int id) override;
    int focused() const override;
    int check(int id) const override { return at(id).check; }
    void set_check(int id, int state) override { at(id).check = state; }
    void clear_items(int id) override { at(id).items.clear(), at(id).selection = -1; }
    void add_item(int id, std::u16string_view text) override { at(id).items.emplace_back(text); }
    int item_count(int id) const override { return static_cast<int>(at(id).items.size()); }
    int selection(int id) const override { return at(id).selection; }
    void select(int id, int index) override { at(id).selection = index; }
    std::u16string text(int id) const override { return at(id).text; }
    void set_text(int id, std::u16string_view text) override { at(id).text = text; }
    void limit_text(int id, std::size_t limit) override { at(id).text_limit = limit; }
    int position(int id) const override { return at(id).position; }
    void set_position(int id, int position) override { at(id).position = position; }
    void set_range(int id, int low, int high) override { at(id).low = low, at(id).high = high; }
    void set_columns(int id, const std::vector<std::u16string>& titles) override { at(id).items = titles; }
    void clear_rows(int id) override { at(id).rows.clear(); }
    void add_row(int id, const std::vector<std::u16string>& texts) override { at(id).rows.push_back(texts); }
    void repaint(int id) override { ++at(id).repaints; }

private:
    // Callers hold a ControlRef, which exists only for a control the dialog has.
    Control& at(int id) const { return *dialog_.control(id); }
    HeadlessDialog& dialog_;
};

}  // namespace ui2k
