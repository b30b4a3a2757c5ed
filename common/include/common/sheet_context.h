#pragma once
// SheetContext: what the user-interface core hands the settings pages for one property
// sheet. It holds pointers and handles, so it takes the host's natural 64-bit layout;
// the byte offsets below are the interface between the core and the pages.
//
// Against the 4-byte-slot layout the pages were first written for, every field from
// ResourceModule on moves: ResourceModule 8 (unchanged), SpecLibrary 12 -> 16,
// Devmode 16 -> 24, SavedDevmode 20 -> 32, AddPage 32 -> 48, PageCallback 36 -> 56,
// AddPageResult 40 -> 64, Applied 44 -> 72, SheetHandle 48 -> 80, SheetMode 56 -> 92,
// the five page slots 64 -> 104 (8 bytes each); the record grows from 84 to 144 bytes.
#include <cstdint>

#include "common/driver_devmode.h"
#include "common/record_layout.h"

namespace m3 {

// Adds a page to the sheet: (SheetHandle, 0, page handle, 0); the result is the core's.
using AddPageFn = std::intptr_t (*)(void* sheet, std::uintptr_t reserved, void* page, std::intptr_t reserved2);

enum : std::int16_t { kSheetModeFull = 1, kSheetModeAboutOnly = 2 };

// The page slots, in page-table order; also the index a page sends with PSM_QUERYSIBLINGS.
enum PageSlot : int { kSetupSlot = 0, kLayoutSlot = 1, kColorSlot = 2, kUtilitySlot = 3, kAboutSlot = 4 };
inline constexpr int kPageSlotCount = 5;

struct SheetContext {
    std::uint8_t Unused0[8];
    void* ResourceModule;  // host::ModuleHandle of the resource module
    void* SpecLibrary;     // host::ModuleHandle of the bound model specification library
    DriverDevmode* Devmode;
    DriverDevmode* SavedDevmode;
    std::uint8_t Unused1[8];
    AddPageFn AddPage;
    void* PageCallback;
    std::intptr_t AddPageResult;
    std::int32_t Applied;
    void* SheetHandle;
    std::uint8_t Unused2[4];
    std::int16_t SheetMode;
    std::uint8_t Unused3[6];
    void* Pages[kPageSlotCount];  // page objects of the settings pages, or null
};

M3_ASSERT_OFFSET(SheetContext, ResourceModule, 8);
M3_ASSERT_OFFSET(SheetContext, SpecLibrary, 16);
M3_ASSERT_OFFSET(SheetContext, Devmode, 24);
M3_ASSERT_OFFSET(SheetContext, SavedDevmode, 32);
M3_ASSERT_OFFSET(SheetContext, AddPage, 48);
M3_ASSERT_OFFSET(SheetContext, PageCallback, 56);
M3_ASSERT_OFFSET(SheetContext, AddPageResult, 64);
M3_ASSERT_OFFSET(SheetContext, Applied, 72);
M3_ASSERT_OFFSET(SheetContext, SheetHandle, 80);
M3_ASSERT_OFFSET(SheetContext, SheetMode, 92);
M3_ASSERT_OFFSET(SheetContext, Pages, 104);
static_assert(sizeof(SheetContext) == 144);

// The page description the pages hand the core's AddPage (the page handle points to one).
enum : std::uint32_t { kPspUseHIcon = 0x2, kPspUseCallback = 0x80 };

using DialogProcFn = std::intptr_t (*)(void* window, std::uint32_t message, std::uintptr_t wparam,
                                       std::intptr_t lparam);

struct PageDescription {
    std::uint32_t Size;
    std::uint32_t Flags;
    void* Instance;  // the resource module
    std::int32_t TemplateId;
    std::int32_t IconId;
    DialogProcFn DialogProc;
    SheetContext* Param;
    void* Callback;  // PageCallback when kPspUseCallback is set
};
M3_ASSERT_OFFSET(PageDescription, Instance, 8);
M3_ASSERT_OFFSET(PageDescription, TemplateId, 16);
M3_ASSERT_OFFSET(PageDescription, DialogProc, 24);
M3_ASSERT_OFFSET(PageDescription, Param, 32);
M3_ASSERT_OFFSET(PageDescription, Callback, 40);
static_assert(sizeof(PageDescription) == 48);

}  // namespace m3
