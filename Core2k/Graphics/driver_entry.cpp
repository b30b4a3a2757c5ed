#include "driver_entry.h"

#include <array>
#include <cstring>

#include "band_surface.h"
#include "device_setup.h"
#include "drawing_entries.h"
#include "engine/engine.h"
#include "escape.h"
#include "host/last_error.h"
#include "job_lifecycle.h"

namespace m3::gdrv {
namespace {

constexpr std::uint32_t kMinimumRecordSize = 12;
constexpr std::uint32_t kQueryAnswerSize = 4;

// Kept for the life of the enabled driver; no drawing path reads them.
HSEMAPHORE g_semaphore = nullptr;
EngGlyphSet* g_western_glyphs = nullptr;
EngGlyphSet* g_cyrillic_glyphs = nullptr;

// Entry wrappers: nothing thrown inside reaches the engine.
template <auto Fn, typename Result, typename... Args>
Result guarded(Args... args) noexcept {
    try {
        return Fn(args...);
    } catch (...) {
        host::set_last_error(host::kErrorNotEnoughMemory);
        return Result{};
    }
}

template <auto Fn, typename... Args>
void guarded_void(Args... args) noexcept {
    try {
        Fn(args...);
    } catch (...) {
        host::set_last_error(host::kErrorNotEnoughMemory);
    }
}

DHPDEV entry_enable_pdev(DriverDevmode* devmode, const char16_t* /*port_name*/, std::uint32_t pattern_count,
                         HSURF* patterns, std::uint32_t caps_size, void* caps, std::uint32_t devinfo_size,
                         DEVINFO* devinfo, HDEV device, const char16_t* device_name, PrinterHandleValue printer) {
    try {
        return enable_pdev(devmode, pattern_count, patterns, caps_size, caps, devinfo_size, devinfo, device,
                           device_name, printer);
    } catch (...) {
        host::set_last_error(host::kErrorNotEnoughMemory);
        return nullptr;
    }
}

std::uint32_t entry_dither(DHPDEV instance, std::uint32_t mode, std::uint32_t color, std::uint32_t* pattern) {
    return dither_color(instance, mode, color, pattern);
}

template <typename Target, typename Source>
void* as_entry(Source fn) {
    Target typed = fn;
    return reinterpret_cast<void*>(typed);
}

const std::array<DRVFN, kEntryCount> kTable = {{
    {kIndexEnablePDEV, as_entry<DrvEnablePDEVFn>(&entry_enable_pdev)},
    {kIndexResetPDEV, as_entry<DrvResetPDEVFn>(&guarded<reset_pdev, int, void*, void*>)},
    {kIndexCompletePDEV, as_entry<DrvCompletePDEVFn>(&guarded_void<complete_pdev, void*, HDEV>)},
    {kIndexDisablePDEV, as_entry<DrvDisablePDEVFn>(&guarded_void<disable_pdev, void*>)},
    {kIndexEnableSurface, as_entry<DrvEnableSurfaceFn>(&guarded<enable_surface, HSURF, void*>)},
    {kIndexDisableSurface, as_entry<DrvDisableSurfaceFn>(&guarded_void<disable_surface, void*>)},
    {kIndexBitBlt, as_entry<EngBitBltFn>(&bit_blt)},
    {kIndexStretchBlt, as_entry<EngStretchBltFn>(&stretch_blt)},
    {kIndexCopyBits, as_entry<EngCopyBitsFn>(&copy_bits)},
    {kIndexTextOut, as_entry<EngTextOutFn>(&text_out)},
    {kIndexSendPage, as_entry<DrvSendPageFn>(&guarded<send_page, int, SURFOBJ*>)},
    {kIndexStrokePath, as_entry<EngStrokePathFn>(&stroke_path)},
    {kIndexFillPath, as_entry<EngFillPathFn>(&fill_path)},
    {kIndexStrokeAndFillPath, as_entry<EngStrokeAndFillPathFn>(&stroke_and_fill_path)},
    {kIndexRealizeBrush, as_entry<EngRealizeBrushFn>(&realize_brush)},
    {kIndexStartPage, as_entry<DrvStartPageFn>(&guarded<start_page, int, SURFOBJ*>)},
    {kIndexStartDoc,
     as_entry<DrvStartDocFn>(&guarded<start_doc, int, SURFOBJ*, const char16_t*, std::uint32_t>)},
    {kIndexEscape,
     as_entry<DrvEscapeFn>(
         &guarded<escape, std::uint32_t, SURFOBJ*, std::uint32_t, std::uint32_t, const void*, std::uint32_t, void*>)},
    {kIndexEndDoc, as_entry<DrvEndDocFn>(&guarded<end_doc, int, SURFOBJ*, std::uint32_t>)},
    {kIndexGetGlyphMode, as_entry<DrvGetGlyphModeFn>(&get_glyph_mode)},
    {kIndexLineTo, as_entry<EngLineToFn>(&line_to)},
    {kIndexGradientFill, as_entry<EngGradientFillFn>(&gradient_fill)},
    {kIndexStretchBltROP, as_entry<EngStretchBltROPFn>(&stretch_blt_rop)},
    {kIndexDestroyFont, as_entry<DrvDestroyFontFn>(&destroy_font)},
    {kIndexStartBanding, as_entry<DrvStartBandingFn>(&guarded<start_banding, int, SURFOBJ*, EngPoint*>)},
    {kIndexNextBand, as_entry<DrvNextBandFn>(&guarded<next_band, int, SURFOBJ*, EngPoint*>)},
    {kIndexDitherColor, as_entry<EngDitherColorFn>(&entry_dither)},
}};

}  // namespace

const DRVFN* entry_table() { return kTable.data(); }

int enable_driver(std::uint32_t engine_version, std::uint32_t size, DRVENABLEDATA* data) {
    // The record must also hold this host's table pointer, wider than the classic one.
    if (engine_version < kEngineVersion || size < kMinimumRecordSize || size < sizeof(DRVENABLEDATA) ||
        data == nullptr) {
        host::set_last_error(host::kErrorBadDriverLevel);
        return 0;
    }
    data->iDriverVersion = kDriverVersion;
    data->c = kEntryCount;
    data->pdrvfn = const_cast<DRVFN*>(kTable.data());

    if (g_semaphore == nullptr) {
        g_semaphore = EngCreateSemaphore();
    }
    if (g_western_glyphs == nullptr) {
        g_western_glyphs = EngComputeGlyphSet(1252, 0, 255);
    }
    if (g_cyrillic_glyphs == nullptr) {
        g_cyrillic_glyphs = EngComputeGlyphSet(1251, 1024, 1279);
    }
    return g_western_glyphs != nullptr && g_cyrillic_glyphs != nullptr ? 1 : 0;
}

int query_driver_info(std::uint32_t mode, void* buffer, std::uint32_t size, std::uint32_t* needed) {
    if (mode != kQueryUserMode) {
        host::set_last_error(host::kErrorInvalidParameter);
        return 0;
    }
    if (needed != nullptr) {
        *needed = kQueryAnswerSize;
    }
    if (buffer == nullptr || size < kQueryAnswerSize) {
        host::set_last_error(host::kErrorInsufficientBuffer);
        return 0;
    }
    const std::uint32_t user_mode = 1;
    std::memcpy(buffer, &user_mode, kQueryAnswerSize);
    return 1;
}

void disable_driver() {
    EngFreeGlyphSet(g_western_glyphs);
    EngFreeGlyphSet(g_cyrillic_glyphs);
    g_western_glyphs = nullptr;
    g_cyrillic_glyphs = nullptr;
    if (g_semaphore != nullptr) {
        EngDeleteSemaphore(g_semaphore);
        g_semaphore = nullptr;
    }
}

}  // namespace m3::gdrv
