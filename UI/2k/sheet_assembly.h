#pragma once
// Assembling the property sheet from the page table, and the dialog procedures' routing
// of each page window's messages to its page object.
#include <cstdint>

#include "common/sheet_context.h"

namespace ui2k {

int assemble_sheet(m3::SheetContext* context);
std::intptr_t route_page_message(int slot, void* window, std::uint32_t message, std::uintptr_t wparam,
                                 std::intptr_t lparam);
// MyPaletteSubProc's work: a left-button press on the palette goes to the Color page.
std::intptr_t palette_message(void* window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);

// The page's dialog procedure, by slot (set by the export file).
extern m3::DialogProcFn page_procedures[m3::kPageSlotCount];
// MyPaletteSubProc (set by the export file).
extern m3::DialogProcFn palette_procedure;

}  // namespace ui2k
