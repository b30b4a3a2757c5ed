#pragma once
// SettingsPage: the base of every settings page object. The dialog procedures route a
// page's window messages to its object; the fifteen virtual operations, in this order,
// do the work. A page edits the working settings record of the sheet context in place.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "common/sheet_context.h"
#include "control_access.h"
#include "headless/headless_dialog.h"
#include "spec_queries.h"
#include "window_messages.h"

namespace ui2k {

// A context-help map: control id to help context id.
struct HelpPair {
    int control;
    int context;
};

class SettingsPage {
public:
    SettingsPage(int slot, m3::SheetContext* context);
    virtual ~SettingsPage();  // Destroy
    SettingsPage(const SettingsPage&) = delete;
    SettingsPage& operator=(const SettingsPage&) = delete;

    virtual std::intptr_t DialogProc(void* window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);
    virtual std::intptr_t OnInitDialog();
    virtual void OnDrawItem(std::intptr_t item) { (void)item; }
    virtual void OnMeasureItem(MeasureItem* item) { (void)item; }
    virtual void OnSysCommand(std::uintptr_t command) { (void)command; }
    virtual void OnCommand(int id, int code) { (void)id, (void)code; }
    virtual void OnPaint() {}
    virtual std::intptr_t OnNotify(const NotifyHeader& header);
    virtual void OnContextMenu(void* window);
    virtual void OnHelp(int control_id);
    virtual void ApplyVisibility() {}
    virtual void CreateTooltips() {}
    virtual void LoadControls() {}
    virtual bool StoreControls() { return true; }

    int slot() const { return slot_; }
    const std::u16string& help_path() const { return help_path_; }
    const std::map<int, std::u16string>& tooltips() const { return tooltips_; }

protected:
    m3::DriverDevmode& devmode() { return *context_->Devmode; }
    SpecQueries spec() const { return SpecQueries(context_ ? context_->SpecLibrary : nullptr); }
    void* resources() const { return context_ ? context_->ResourceModule : nullptr; }
    // The page window: a real window of the window system, or a stand-in dialog.
    void* window() const { return window_; }
    ControlRef control(int id) const { return ControlRef(controls_.get(), id); }
    // A list's selection or a box's check state; -1 when the window has no such control.
    int selection_of(int id) const {
        ControlRef c = control(id);
        return c ? c.selection() : -1;
    }
    int check_of(int id) const {
        ControlRef c = control(id);
        return c ? c.check() : -1;
    }

    // Applies a visibility state to every control of a group; any other value leaves them.
    void apply_state(int state, std::initializer_list<int> ids);
    void set_enabled(int id, bool enabled);
    void repaint(int id);
    // PSM_CHANGED to the sheet.
    void report_change();
    // PSM_QUERYSIBLINGS to the sheet.
    void query_siblings();
    // Tooltips for the listed controls, from consecutive resource strings.
    void make_tooltips(std::initializer_list<int> controls, std::initializer_list<int> strings);
    virtual const HelpPair* help_map() const { return nullptr; }

    // A field store that reports a change only when the value differs.
    template <typename Field, typename Value>
    bool store(Field& field, Value value) {
        const auto wanted = static_cast<Field>(value);
        if (field == wanted) return false;
        field = wanted;
        report_change();
        return true;
    }

    void remember_window(void* window);
    m3::SheetContext* context_;

private:
    int slot_;
    void* window_ = nullptr;
    HeadlessDialog* headless_ = nullptr;  // set when the window is a stand-in dialog
    std::unique_ptr<ControlAccess> controls_;
    std::u16string help_path_;
    std::map<int, std::u16string> tooltips_;
};

// The page object of a slot of the context, or null.
inline SettingsPage* page_in(m3::SheetContext* context, int slot) {
    return context ? static_cast<SettingsPage*>(context->Pages[slot]) : nullptr;
}

}  // namespace ui2k
