#pragma once
// The user-interface core's property sheet on the host's window system: the same
// settings record, model library and pages as SettingsSheet, but every page is a real
// window of the pages' template on the window system's property sheet, run modal. The
// page procedures get the real messages (WM_INITDIALOG, WM_NOTIFY with the sheet's
// notifications, WM_COMMAND and WM_HSCROLL from real controls, paint and owner-draw).
// On the desktop back end a person works it; headless, the window system's input script
// does. When the sheet closes after an Apply (or OK) the record is the printer's default.
#include <memory>
#include <string>
#include <vector>

#include "common/sheet_context.h"
#include "host/modules.h"
#include "host/result.h"
#include "host/window/types.h"

namespace uc2k {

class WindowSheet {
public:
    // Loads the modules and assembles the pages for a printer; mode 1 every page, 2 About.
    static host::Result<std::unique_ptr<WindowSheet>> open(std::u16string_view printer, std::int16_t mode = 1);
    ~WindowSheet();
    WindowSheet(const WindowSheet&) = delete;
    WindowSheet& operator=(const WindowSheet&) = delete;

    // Runs the sheet modal over `owner` until it closes. True when the settings were
    // applied and stored; false when the sheet closed without an Apply.
    host::Result<bool> run(host::win::HWND owner = nullptr);

    std::size_t page_count() const { return pages_.size(); }
    const m3::DriverDevmode& working() const { return working_; }
    const m3::DriverDevmode& saved() const { return saved_; }

private:
    WindowSheet() = default;
    static std::intptr_t add_page(void* sheet, std::uintptr_t, void* page, std::intptr_t);

    std::u16string printer_;
    host::ModuleHandle spec_ = nullptr, pages_module_ = nullptr, resources_ = nullptr, templates_ = nullptr;
    m3::DriverDevmode working_{}, saved_{};
    m3::SheetContext context_{};
    std::vector<m3::PageDescription> pages_;
    bool ran_ = false;
};

}  // namespace uc2k
