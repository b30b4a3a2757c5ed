#include "settings_page.h"

#include <cstring>

#include "common/module_names.h"
#include "help/help.h"
#include "host/paths.h"
#include "resources.h"

namespace ui2k {
namespace {


// The model's help file beside this module, named from the specification library that
// lies beside it too.
std::u16string find_help_path() {
    auto path = host::module_file_name(host::own_module());
    if (!path) return {};
    auto spec_name = m3::spec_library_name(*path);
    if (!spec_name) return {};
    host::ModuleHandle library = host::load_module(own_directory() + *spec_name);
    if (library == nullptr) return {};
    auto driver = SpecQueries(library).driver_setting();
    host::free_module(library);
    if (!driver) return {};
    const std::string prefix(driver->PrinterID, strnlen(driver->PrinterID, sizeof driver->PrinterID));
    auto name = m3::format_module_name(m3::ModuleRole::HelpFile, widen(prefix));
    if (!name || name->empty()) return {};
    return own_directory() + *name;
}

}  // namespace

SettingsPage::SettingsPage(int slot, m3::SheetContext* context)
    : context_(context), slot_(slot), help_path_(find_help_path()) {}

SettingsPage::~SettingsPage() = default;

void SettingsPage::remember_window(void* window) {
    if (window_ == nullptr) window_ = dialog_of(window);
}

std::intptr_t SettingsPage::DialogProc(void* window, std::uint32_t message, std::uintptr_t wparam,
                                       std::intptr_t lparam) {
    remember_window(window);
    switch (message) {
        case WM_PAINT: OnPaint(); return 0;
        case WM_DRAWITEM: OnDrawItem(lparam); return 0;
        case WM_MEASUREITEM: OnMeasureItem(reinterpret_cast<MeasureItem*>(lparam)); return 0;
        case WM_NOTIFY: return lparam ? OnNotify(*reinterpret_cast<const NotifyHeader*>(lparam)) : 0;
        case WM_HELP: OnHelp(static_cast<int>(wparam)); return 0;
        case WM_CONTEXTMENU: OnContextMenu(reinterpret_cast<void*>(wparam)); return 0;
        case WM_INITDIALOG: return OnInitDialog();
        case WM_COMMAND: OnCommand(static_cast<int>(wparam & 0xFFFF), static_cast<int>((wparam >> 16) & 0xFFFF)); return 0;
        case WM_SYSCOMMAND: OnSysCommand(wparam); return 0;
        default: return 0;
    }
}

std::intptr_t SettingsPage::OnInitDialog() {
    ApplyVisibility();
    CreateTooltips();
    LoadControls();
    return 1;
}

std::intptr_t SettingsPage::OnNotify(const NotifyHeader& header) {
    if (context_ == nullptr || context_->Devmode == nullptr || context_->SavedDevmode == nullptr) return 1;
    switch (header.code) {
        case PSN_KILLACTIVE:
            StoreControls();
            if (window_ && window_->sheet()) window_->sheet()->query_siblings(slot_);
            break;
        case PSN_APPLY:
            StoreControls();
            if (window_ && window_->sheet()) window_->sheet()->query_siblings(slot_);
            std::memcpy(context_->SavedDevmode, context_->Devmode, sizeof(m3::DriverDevmode));
            context_->Applied = 1;
            break;
        case PSN_RESET:
            std::memcpy(context_->Devmode, context_->SavedDevmode, sizeof(m3::DriverDevmode));
            break;
        default: break;
    }
    return 1;
}

void SettingsPage::OnContextMenu(void* window) {
    const HelpPair* map = help_map();
    auto* dialog = dialog_of(window);
    (void)dialog;
    if (map == nullptr || window_ == nullptr) return;
    // The window that asked is the focused control, in this host.
    for (const auto& [id, c] : window_->controls()) {
        if (c.focused) {
            OnHelp(id);
            return;
        }
    }
}

void SettingsPage::OnHelp(int control_id) {
    const HelpPair* map = help_map();
    if (map == nullptr || help_path_.empty()) return;
    for (const HelpPair* pair = map; pair->control != 0; ++pair) {
        if (pair->control == control_id) {
            help::show_context_help(help_path_, pair->context);
            return;
        }
    }
}

void SettingsPage::apply_state(int state, std::initializer_list<int> ids) {
    if (state < m3::kGuiHidden || state > m3::kGuiShownEnabled) return;
    for (int id : ids) {
        if (Control* c = control(id)) {
            c->visible = state != m3::kGuiHidden;
            c->enabled = state == m3::kGuiShownEnabled;
        }
    }
}

void SettingsPage::set_enabled(int id, bool enabled) {
    if (Control* c = control(id)) c->enabled = enabled;
}

void SettingsPage::repaint(int id) {
    if (Control* c = control(id)) ++c->repaints;
}

void SettingsPage::report_change() {
    if (window_ && window_->sheet()) window_->sheet()->page_changed(*window_);
}

void SettingsPage::make_tooltips(std::initializer_list<int> controls, std::initializer_list<int> strings) {
    auto text = strings.begin();
    for (int id : controls) {
        const int string_id = *text++;
        if (control(id) == nullptr) continue;
        std::u16string t = resource_string(resources(), string_id);
        if (t.size() > 254) t.resize(254);
        tooltips_[id] = t;
    }
}

}  // namespace ui2k
