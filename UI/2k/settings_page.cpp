/*
 * Routes a property page's messages to virtual handlers and moves settings between its controls,
 * the working record and the saved record. DialogProc remembers the first window it is given,
 * builds the control access that suits a real or a headless window, and only then dispatches.
 * Derived pages supply the loading and storing; OnNotify decides when they store and when one
 * record is copied over the other. Change reports and sibling queries reach the sheet by the same
 * two routes, real or headless.
 */
#include "settings_page.h"

#include <cstring>

#include "common/module_names.h"
#include "help/help.h"
#include "host/paths.h"
#include "resources.h"
#include "window/window_controls.h"
#include "host/window/controls.h"
#include "host/window/window.h"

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
    // The library is freed before the result is tested, so a failed query releases it too. The
    // setting is still read below, so it must not point into the library.
    host::free_module(library);
    if (!driver) return {};
    // The length is bounded by the array size, so a PrinterID that fills its array without a
    // terminator is not read past its end.
    const std::string prefix(driver->PrinterID, strnlen(driver->PrinterID, sizeof driver->PrinterID));
    auto name = m3::format_module_name(m3::ModuleRole::HelpFile, widen(prefix));
    if (!name || name->empty()) return {};
    return own_directory() + *name;
}

}  // namespace

// The help path is looked up once, here. A failed lookup leaves it empty, and OnHelp then does
// nothing.
SettingsPage::SettingsPage(int slot, m3::SheetContext* context)
    : context_(context), slot_(slot), help_path_(find_help_path()) {}

SettingsPage::~SettingsPage() = default;

// Only the first non-null window counts; later calls return at once. Until then controls_ is null,
// which is why its direct users test it.
void SettingsPage::remember_window(void* window) {
    if (window_ != nullptr || window == nullptr) return;
    window_ = window;
    if (is_real_window(window)) {
        controls_ = std::make_unique<WindowControls>(static_cast<host::win::HWND>(window));
    } else {
        headless_ = dialog_of(window);
        controls_ = std::make_unique<HeadlessControls>(*headless_);
    }
}

std::intptr_t SettingsPage::DialogProc(void* window, std::uint32_t message, std::uintptr_t wparam,
                                       std::intptr_t lparam) {
    remember_window(window);
    switch (message) {
        case WM_PAINT: OnPaint(); return 0;
        case WM_DRAWITEM: OnDrawItem(lparam); return 0;
        case WM_MEASUREITEM: OnMeasureItem(reinterpret_cast<MeasureItem*>(lparam)); return 0;
        case WM_NOTIFY: {
            if (lparam == 0) return 0;
            const auto& header = *reinterpret_cast<const NotifyHeader*>(lparam);
            const std::intptr_t result = OnNotify(header);
            // A page brought to the front after its controls changed shows them whole.
            if (header.code == PSN_SETACTIVE && controls_) controls_->brought_to_front();
            return result;
        }
        case WM_HELP: OnHelp(static_cast<int>(wparam)); return 0;
        case WM_CONTEXTMENU: OnContextMenu(reinterpret_cast<void*>(wparam)); return 0;
        case WM_INITDIALOG: return OnInitDialog();
        // The low word is the control id and the high word the notification code: 0x030003EF gives
        // id 1007 and code 0x0300, EN_CHANGE.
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
            query_siblings();
            break;
        case PSN_APPLY:
            StoreControls();
            // Siblings are asked before the copy below, so whatever they change in the working
            // record while answering is saved with it.
            query_siblings();
            std::memcpy(context_->SavedDevmode, context_->Devmode, sizeof(m3::DriverDevmode));
            context_->Applied = 1;
            break;
        case PSN_RESET:
            // Cancelling overwrites the whole working record with the saved one; the controls are
            // not reloaded here.
            std::memcpy(context_->Devmode, context_->SavedDevmode, sizeof(m3::DriverDevmode));
            break;
        default: break;
    }
    return 1;
}

void SettingsPage::OnContextMenu(void* window) {
    (void)window;
    if (help_map() == nullptr || controls_ == nullptr) return;
    // The window that asked is the focused control, in this host.
    if (const int id = controls_->focused(); id != 0) OnHelp(id);
}

void SettingsPage::OnHelp(int control_id) {
    const HelpPair* map = help_map();
    if (map == nullptr || help_path_.empty()) return;
    // A zero control id ends the map, so each map needs that closing entry. An id that is not
    // listed shows no help.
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
        if (ControlRef c = control(id)) {
            // The range has three outcomes: hidden and disabled, shown but disabled, and shown and
            // enabled.
            c.show(state != m3::kGuiHidden);
            c.enable(state == m3::kGuiShownEnabled);
        }
    }
}

void SettingsPage::set_enabled(int id, bool enabled) {
    if (ControlRef c = control(id)) c.enable(enabled);
}

void SettingsPage::repaint(int id) {
    if (ControlRef c = control(id)) c.repaint();
}

// Before any window is remembered this does nothing, so store() can still change a field. The real
// route expects the sheet to be the page window's direct parent.
void SettingsPage::report_change() {
    if (headless_ != nullptr) {
        if (headless_->sheet()) headless_->sheet()->page_changed(*headless_);
    } else if (window_ != nullptr) {
        auto* page = static_cast<host::win::HWND>(window_);
        host::win::send_message(host::win::get_parent(page), host::win::PSM_CHANGED, reinterpret_cast<host::win::WPARAM>(page), 0);
    }
}

void SettingsPage::query_siblings() {
    if (headless_ != nullptr) {
        if (headless_->sheet()) headless_->sheet()->query_siblings(slot_);
    } else if (window_ != nullptr) {
        auto* page = static_cast<host::win::HWND>(window_);
        host::win::send_message(host::win::get_parent(page), host::win::PSM_QUERYSIBLINGS, static_cast<host::win::WPARAM>(slot_), 0);
    }
}

void SettingsPage::make_tooltips(std::initializer_list<int> controls, std::initializer_list<int> strings) {
    auto text = strings.begin();
    for (int id : controls) {
        // The string is taken before the control is tested, so a missing control does not shift
        // the pairs after it. The string list must be at least as long as the control list.
        const int string_id = *text++;
        if (!control(id)) continue;
        std::u16string t = resource_string(resources(), string_id);
        if (t.size() > 254) t.resize(254);
        tooltips_[id] = t;
    }
}

}  // namespace ui2k
