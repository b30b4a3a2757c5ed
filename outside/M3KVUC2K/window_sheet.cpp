/*
 * Shows the settings pages as real windows on a modal property sheet. Opening it loads the
 * modules, fills both records and collects page descriptions through add_page, without making any
 * window. Running it turns the descriptions into property sheet pages, waits until the sheet
 * closes, and stores the saved record if the context says the settings were applied. The pages
 * share the records through pointers in context_, so the sheet object must outlive the run and
 * stay in place. The destructor clears up page objects left behind before it unloads the code they
 * belong to.
 */
#include "window_sheet.h"

#include <cstring>

#include "host/window/controls.h"
#include "host/window/dialog.h"
#include "settings_sheet.h"

namespace uc2k {

using namespace host::win;

host::Result<std::unique_ptr<WindowSheet>> WindowSheet::open(std::u16string_view printer, std::int16_t mode) {
    std::unique_ptr<WindowSheet> sheet(new WindowSheet());
    sheet->printer_ = printer;
    if (!printer_exists(printer)) {
        return host::Error{"no printer named \"" + std::string(printer.begin(), printer.end()) + "\" in the spooler"};
    }
    sheet->spec_ = host::load_module(u"M3KVSPEC.DLL");
    if (sheet->spec_ == nullptr) return host::Error{"cannot load M3KVSPEC.DLL from the driver directory"};
    sheet->pages_module_ = host::load_module(u"M3KVUI2K.DLL");
    if (sheet->pages_module_ == nullptr) return host::Error{"cannot load M3KVUI2K.DLL from the driver directory"};
    // The pages' texts and bitmaps come from this core; their dialog templates from the
    // resource module.
    sheet->resources_ = host::load_module(u"M3KVUC2K.DLL");
    sheet->templates_ = host::load_module(u"M3KVRC32.DLL");
    if (sheet->templates_ == nullptr) return host::Error{"cannot load M3KVRC32.DLL from the driver directory"};
    auto entry = host::find_export_as<int (*)(m3::SheetContext*)>(sheet->pages_module_, "UIPropSheetsProc");
    if (entry == nullptr) return host::Error{"M3KVUI2K.DLL does not export UIPropSheetsProc"};

    auto record = saved_settings(printer);
    if (!record) record = model_defaults(sheet->spec_);
    if (!record) return host::Error{"the model library gives no default settings"};
    sheet->working_ = *record;
    sheet->saved_ = *record;

    auto& c = sheet->context_;
    c.ResourceModule = sheet->resources_;
    c.SpecLibrary = sheet->spec_;
    c.Devmode = &sheet->working_;
    c.SavedDevmode = &sheet->saved_;
    c.AddPage = &WindowSheet::add_page;
    c.SheetHandle = sheet.get();
    c.SheetMode = mode;
    // Unlike SettingsSheet, this also refuses a sheet without pages.
    if (entry(&c) != 1 || sheet->pages_.empty()) return host::Error{"the settings pages could not be assembled"};
    return sheet;
}

WindowSheet::~WindowSheet() {
    // Pages whose window the sheet never made (a tab nobody opened) got no WM_DESTROY;
    // one WM_DESTROY to a page procedure lets the pages module free every page object.
    bool left = false;
    // Any entry still set in the context's page list means that page objects remain. When open
    // failed before the pages module was called, the list is still all null and the block below is
    // skipped.
    for (void* page : context_.Pages) left |= page != nullptr;
    if (left && !pages_.empty() && pages_.front().DialogProc != nullptr) {
        // The page procedure needs a window to receive its messages, so a small popup that is
        // never given a visible style stands in, with a procedure that ignores everything.
        const DialogTemplate holder{WS_POPUP, u"", 10, 10, {}};
        static constexpr auto quiet = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; };
        if (HWND window = create_dialog_indirect_param(holder, nullptr, quiet, 0)) {
            // A page procedure expects WM_INITDIALOG to carry a page record whose lParam leads to
            // the sheet context, so a minimal one is made here.
            PROPSHEETPAGE record;
            record.lParam = reinterpret_cast<LPARAM>(&context_);
            // The page procedure learns its context from WM_INITDIALOG, then frees on WM_DESTROY.
            pages_.front().DialogProc(window, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&record));
            pages_.front().DialogProc(window, WM_DESTROY, 0, 0);
            destroy_window(window);
        }
    }
    // This must come last: the page procedure called above is code inside pages_module_.
    for (host::ModuleHandle m : {pages_module_, spec_, resources_, templates_}) {
        if (m != nullptr) host::free_module(m);
    }
}

// Keeps a copy of the description and returns the page count so far, or 0 for a null argument. The
// windows come later, in run.
std::intptr_t WindowSheet::add_page(void* handle, std::uintptr_t, void* page, std::intptr_t) {
    auto* sheet = static_cast<WindowSheet*>(handle);
    if (sheet == nullptr || page == nullptr) return 0;
    m3::PageDescription description{};
    std::memcpy(&description, page, sizeof description);
    sheet->pages_.push_back(description);
    return static_cast<std::intptr_t>(sheet->pages_.size());
}

host::Result<bool> WindowSheet::run(HWND owner) {
    if (ran_) return host::Error{"the sheet has run already"};
    // Set before any work, so a run that fails also uses up the sheet; another try needs a new
    // one.
    ran_ = true;
    std::vector<HPROPSHEETPAGE> handles;
    auto release = [&] {
        for (HPROPSHEETPAGE h : handles) destroy_property_sheet_page(h);
    };
    for (const m3::PageDescription& description : pages_) {
        PROPSHEETPAGE page;
        page.dwFlags = PSP_DEFAULT;
        page.hInstance = templates_;
        page.pszTemplate = description.TemplateId;
        // The page procedures take the window as an untyped pointer, as a DLGPROC does.
        page.pfnDlgProc = reinterpret_cast<DLGPROC>(description.DialogProc);
        page.lParam = reinterpret_cast<LPARAM>(description.Param);
        HPROPSHEETPAGE handle = create_property_sheet_page(&page);
        if (handle == nullptr) {
            // Pages made before the failing one are already in handles and must be destroyed here,
            // since property_sheet will not be reached.
            release();
            return host::Error{"the resource module has no template " + std::to_string(description.TemplateId)};
        }
        handles.push_back(handle);
    }
    // The header holds a bare pointer to this text, so the string has to live until property_sheet
    // returns.
    const std::u16string caption = printer_ + u" Printing Preferences";
    PROPSHEETHEADER header;
    header.hwndParent = owner;
    header.pszCaption = caption.c_str();
    header.nPages = static_cast<UINT>(handles.size());
    header.phpage = handles.data();
    const INT_PTR result = property_sheet(header);
    release();
    if (result < 0) return host::Error{"the window system could not show the sheet"};
    // The Applied mark decides, not how the sheet was closed: after an Apply, closing with Cancel
    // still stores. The stored record is saved_, so edits that exist only in working_ are left
    // out.
    if (context_.Applied == 0) return false;
    if (auto stored = store_settings(printer_, saved_); !stored) return host::Error{stored.message()};
    return true;
}

}  // namespace uc2k
