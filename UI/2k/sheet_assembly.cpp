#include "sheet_assembly.h"

#include <memory>

#include "color_page.h"
#include "headless/headless_dialog.h"
#include "info_pages.h"
#include "layout_page.h"
#include "setup_page.h"
#include "spec_queries.h"
#include "window_messages.h"

namespace ui2k {

m3::DialogProcFn page_procedures[m3::kPageSlotCount] = {};

namespace {

constexpr int kTemplates[m3::kPageSlotCount] = {100, 200, 300, 400, 500};
constexpr int kIcons[m3::kPageSlotCount] = {5000, 5001, 5002, 5003, 5004};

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
    HeadlessDialog* dialog = dialog_of(window);
    if (dialog == nullptr) return 0;
    if (message == WM_INITDIALOG && lparam != 0) {
        dialog->user_data = reinterpret_cast<std::intptr_t>(reinterpret_cast<const m3::PageDescription*>(lparam)->Param);
    }
    auto* context = reinterpret_cast<m3::SheetContext*>(dialog->user_data);
    std::intptr_t result = 0;
    if (SettingsPage* page = page_in(context, slot)) result = page->DialogProc(window, message, wparam, lparam);
    if (message == WM_MEASUREITEM && lparam != 0) {
        auto* item = reinterpret_cast<MeasureItem*>(lparam);
        const bool owner_drawn_list = (slot == m3::kLayoutSlot && (item->control_id == 2000 || item->control_id == 2001)) ||
                                      (slot == m3::kColorSlot && (item->control_id == 3000 || item->control_id == 3005));
        if (owner_drawn_list) {
            item->item_height = 36;
            result = 1;
        }
    }
    if (message == WM_DESTROY && context != nullptr) destroy_pages(context);
    return result;
}

std::intptr_t palette_message(void* window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
    // The palette is a control of the Color page's dialog; its window here is the dialog.
    HeadlessDialog* dialog = dialog_of(window);
    if (dialog == nullptr) return 0;
    auto* context = reinterpret_cast<m3::SheetContext*>(dialog->user_data);
    auto* page = static_cast<ColorPage*>(page_in(context, m3::kColorSlot));
    if (page == nullptr) return 0;
    (void)lparam;
    // In this host the press carries the cell the point lies in (-1 between cells).
    if (message == WM_LBUTTONDOWN) page->click_cell(static_cast<int>(static_cast<std::intptr_t>(wparam)));
    return 0;
}

}  // namespace ui2k
