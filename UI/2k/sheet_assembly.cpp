/*
 * Builds the property sheet and connects its windows to the page objects. assemble_sheet picks the
 * pages from the sheet mode and the model's GUI setting, and add_page stores each page object in
 * the shared sheet context before handing its description to the core. The context travels in that
 * description's parameter, comes back with WM_INITDIALOG and is kept in the window's user data,
 * where route_page_message and palette_message find it. The page objects live until the first
 * WM_DESTROY routed with a context. The procedure table must be filled before assembly, because
 * add_page copies its entries.
 */
#include "sheet_assembly.h"

#include <memory>

#include "color_page.h"
#include "headless/headless_dialog.h"
#include "info_pages.h"
#include "layout_page.h"
#include "setup_page.h"
#include "spec_queries.h"
#include "window/window_controls.h"
#include "window_messages.h"
#include "host/window/controls.h"
#include "host/window/window.h"

namespace ui2k {

m3::DialogProcFn page_procedures[m3::kPageSlotCount] = {};
m3::DialogProcFn palette_procedure = nullptr;

namespace {

// Both tables are indexed by slot, so their order has to match the slot constants and the shown
// list in assemble_sheet.
constexpr int kTemplates[m3::kPageSlotCount] = {100, 200, 300, 400, 500};
constexpr int kIcons[m3::kPageSlotCount] = {5000, 5001, 5002, 5003, 5004};

// Every slot without a case of its own gives an AboutPage, so a new kind of page needs its own
// case here.
std::unique_ptr<SettingsPage> make_page(int slot, m3::SheetContext* context) {
    switch (slot) {
        case m3::kSetupSlot: return std::make_unique<SetupPage>(context);
        case m3::kLayoutSlot: return std::make_unique<LayoutPage>(context);
        case m3::kColorSlot: return std::make_unique<ColorPage>(context);
        case m3::kUtilitySlot: return std::make_unique<UtilityPage>(context);
        default: return std::make_unique<AboutPage>(context);
    }
}

// Creates the page object and hands the core its page; false when either fails.
bool add_page(m3::SheetContext* context, int slot, bool with_callback) {
    // release() passes ownership to the raw slot in the context, and destroy_pages is what deletes
    // it. The slot is filled before AddPage runs, so the page object is in place before the core
    // learns of the page.
    context->Pages[slot] = make_page(slot, context).release();
    m3::PageDescription page{};
    page.Size = sizeof page;
    page.Flags = m3::kPspUseHIcon | (with_callback ? std::uint32_t{m3::kPspUseCallback} : std::uint32_t{0});
    page.Instance = context->ResourceModule;
    page.TemplateId = kTemplates[slot];
    page.IconId = kIcons[slot];
    page.DialogProc = page_procedures[slot];
    page.Param = context;
    page.Callback = with_callback ? context->PageCallback : nullptr;
    context->AddPageResult = context->AddPage(context->SheetHandle, 0, &page, 0);
    return context->AddPageResult != 0;
}

void destroy_pages(m3::SheetContext* context) {
    for (void*& slot : context->Pages) {
        // The slots hold void*, so the cast must name the type make_page returned, SettingsPage.
        // Deleting an empty slot does nothing, and clearing each slot makes a repeated call do
        // nothing.
        delete static_cast<SettingsPage*>(slot);
        slot = nullptr;
    }
}

}  // namespace

int assemble_sheet(m3::SheetContext* context) {
    if (context == nullptr || context->AddPage == nullptr) return 0;
    if (context->SheetMode == m3::kSheetModeAboutOnly) return add_page(context, m3::kAboutSlot, true) ? 1 : 0;
    if (context->SheetMode != m3::kSheetModeFull) return 0;
    auto gui = SpecQueries(context->SpecLibrary).gui_setting();
    if (!gui) return 0;
    // In slot order; the constant 1 keeps the last page in the sheet whatever the settings say.
    const std::int16_t shown[] = {gui->ShowPropertySetup, gui->ShowPropertyLayout, gui->ShowPropertyColor,
                                  gui->ShowPropertyUtility, 1};
    for (int slot = 0; slot < m3::kPageSlotCount; ++slot) {
        if (shown[slot] == 0) continue;
        if (!add_page(context, slot, slot == m3::kSetupSlot)) return 0;
    }
    return 1;
}

std::intptr_t route_page_message(int slot, void* window, std::uint32_t message, std::uintptr_t wparam,
                                 std::intptr_t lparam) {
    if (window == nullptr) return 0;
    m3::SheetContext* context = nullptr;
    if (is_real_window(window)) {
        // A real page: WM_INITDIALOG points at the sheet's copy of the page's record.
        auto* hwnd = static_cast<host::win::HWND>(window);
        // The record behind lparam has another type here than in the headless branch, but both
        // carry the context add_page put in Param. Later messages only read it back from the user
        // data.
        if (message == WM_INITDIALOG && lparam != 0) {
            host::win::set_window_long_ptr(hwnd, host::win::DWLP_USER,
                                           reinterpret_cast<const host::win::PROPSHEETPAGE*>(lparam)->lParam);
        }
        context = reinterpret_cast<m3::SheetContext*>(host::win::get_window_long_ptr(hwnd, host::win::DWLP_USER));
    } else {
        HeadlessDialog* dialog = dialog_of(window);
        if (message == WM_INITDIALOG && lparam != 0) {
            dialog->user_data = reinterpret_cast<std::intptr_t>(reinterpret_cast<const m3::PageDescription*>(lparam)->Param);
        }
        context = reinterpret_cast<m3::SheetContext*>(dialog->user_data);
    }
    std::intptr_t result = 0;
    // The page gets the message first, WM_DESTROY included, before destroy_pages below can delete
    // it.
    if (SettingsPage* page = page_in(context, slot)) result = page->DialogProc(window, message, wparam, lparam);
    if (message == WM_MEASUREITEM && lparam != 0) {
        auto* item = reinterpret_cast<MeasureItem*>(lparam);
        const bool owner_drawn_list = (slot == m3::kLayoutSlot && (item->control_id == 2000 || item->control_id == 2001)) ||
                                      (slot == m3::kColorSlot && (item->control_id == 3000 || item->control_id == 3005));
        if (owner_drawn_list) {
            // The fixed height replaces whatever the page answered for these lists, and 1 reports
            // the message as handled.
            item->item_height = 36;
            result = 1;
        }
    }
    // One window's WM_DESTROY deletes the pages of all slots; the windows that follow find their
    // slots empty.
    if (message == WM_DESTROY && context != nullptr) destroy_pages(context);
    return result;
}

std::intptr_t palette_message(void* window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
    if (window == nullptr) return 0;
    if (is_real_window(window)) {
        // The palette control itself, subclassed: the press's point picks the cell, and
        // the control's own procedure still gets every message.
        auto* palette = static_cast<host::win::HWND>(window);
        host::win::HWND dialog = host::win::get_parent(palette);
        auto* context = reinterpret_cast<m3::SheetContext*>(host::win::get_window_long_ptr(dialog, host::win::DWLP_USER));
        if (message == WM_LBUTTONDOWN) {
            // make_page puts a ColorPage in this slot, which is what makes the downcast valid.
            if (auto* page = static_cast<ColorPage*>(page_in(context, m3::kColorSlot))) {
                page->click_cell(palette_cell(palette, lparam));
            }
        }
        auto previous = reinterpret_cast<host::win::WNDPROC>(host::win::get_prop(palette, kPaletteProcProp));
        return previous ? host::win::call_window_proc(previous, palette, message, wparam, lparam)
                        : host::win::def_window_proc(palette, message, wparam, lparam);
    }
    // A stand-in: the palette is a control of the Color page's dialog; its window here is
    // the dialog, and the press carries the cell the point lies in (-1 between cells).
    HeadlessDialog* dialog = dialog_of(window);
    auto* context = reinterpret_cast<m3::SheetContext*>(dialog->user_data);
    auto* page = static_cast<ColorPage*>(page_in(context, m3::kColorSlot));
    if (page == nullptr) return 0;
    // Going through the signed type keeps a cell of -1 intact: a wparam with all bits set becomes
    // -1 again.
    if (message == WM_LBUTTONDOWN) page->click_cell(static_cast<int>(static_cast<std::intptr_t>(wparam)));
    return 0;
}

}  // namespace ui2k
