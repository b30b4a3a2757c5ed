// The exports of M3KVUI2K.DLL: the sheet assembly, the five page dialog procedures and
// the palette's window procedure.
#include "host/api.h"
#include "host/export_guard.h"
#include "sheet_assembly.h"

namespace {

// The window-procedure signature has no room for a page number, so the slot is fixed at compile
// time and each slot gets a function of its own with that signature. Whatever route_page_message
// returns goes back to the caller unchanged.
template <int Slot>
std::intptr_t page_procedure(void* window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
    return host::guard_export<std::intptr_t>(0, [&] { return ui2k::route_page_message(Slot, window, message, wparam, lparam); });
}

}  // namespace

M3_EXPORT std::intptr_t SetupDlgProc(void* w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
    return page_procedure<m3::kSetupSlot>(w, m, wp, lp);
}
M3_EXPORT std::intptr_t LayoutDlgProc(void* w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
    return page_procedure<m3::kLayoutSlot>(w, m, wp, lp);
}
M3_EXPORT std::intptr_t ColorDlgProc(void* w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
    return page_procedure<m3::kColorSlot>(w, m, wp, lp);
}
M3_EXPORT std::intptr_t UtilityDlgProc(void* w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
    return page_procedure<m3::kUtilitySlot>(w, m, wp, lp);
}
M3_EXPORT std::intptr_t AboutDlgProc(void* w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
    return page_procedure<m3::kAboutSlot>(w, m, wp, lp);
}
M3_EXPORT std::intptr_t MyPaletteSubProc(void* w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
    return host::guard_export<std::intptr_t>(0, [&] { return ui2k::palette_message(w, m, wp, lp); });
}

// The procedure tables are filled before assemble_sheet runs, inside the same guarded call. Each
// entry is indexed by the slot constant that its procedure passes to page_procedure; if the two
// disagreed, messages for one page would be routed to another. Calling this again stores the same
// pointers again, so repeated calls need no reset.
M3_EXPORT int UIPropSheetsProc(m3::SheetContext* context) {
    return host::guard_export(0, [&] {
        ui2k::page_procedures[m3::kSetupSlot] = SetupDlgProc;
        ui2k::page_procedures[m3::kLayoutSlot] = LayoutDlgProc;
        ui2k::page_procedures[m3::kColorSlot] = ColorDlgProc;
        ui2k::page_procedures[m3::kUtilitySlot] = UtilityDlgProc;
        ui2k::page_procedures[m3::kAboutSlot] = AboutDlgProc;
        ui2k::palette_procedure = MyPaletteSubProc;
        return ui2k::assemble_sheet(context);
    });
}
