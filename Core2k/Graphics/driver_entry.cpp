/*
 * Gives the engine its way into the driver. A constant table pairs each entry index with a guarded
 * wrapper around the function that does the work, and enable_driver hands that table out after
 * checking the engine's version and record size. It also creates a semaphore and two glyph sets,
 * which are held in file-level variables until disable_driver frees them. query_driver_info
 * touches none of that state, so it can be answered whether or not the driver is enabled.
 */
#include "driver_entry.h"

#include <array>
#include <cstring>
#include <type_traits>

#include "band_surface.h"
#include "device_setup.h"
#include "engine/engine.h"
#include "escape.h"
#include "hooks/drawing_entries.h"
#include "host/export_guard.h"
#include "host/last_error.h"
#include "job_entries.h"

namespace m3::gdrv {
namespace {

constexpr std::uint32_t kMinimumRecordSize = 12;
constexpr std::uint32_t kQueryAnswerSize = 4;

// Kept for the life of the enabled driver; no drawing path reads them.
HSEMAPHORE g_semaphore = nullptr;
EngGlyphSet* g_western_glyphs = nullptr;
EngGlyphSet* g_cyrillic_glyphs = nullptr;

// Every entry answers through the one export guard: nothing thrown inside reaches the
// engine, and a throwing call gives the entry's failure result (FALSE, none, nothing).
template <auto Fn>
struct Guarded;

// Taking the function pointer's type apart gives call the same return and parameter types as Fn,
// so its address can stand in the table in Fn's place.
template <typename R, typename... Args, R (*Fn)(Args...)>
struct Guarded<Fn> {
    static R call(Args... args) noexcept {
        if constexpr (std::is_void_v<R>) {
            // The guard works with a returned value, so a void entry hands it a dummy 0 that is
            // then dropped.
            host::guard_export(0, [&] {
                Fn(args...);
                return 0;
            });
        } else {
            // R{} is the failure result: 0 for an integer entry, null for one that returns a
            // pointer or handle.
            return host::guard_export(R{}, [&] { return Fn(args...); });
        }
    }
};

// The engine's entry takes the printer handle as its platform value and the instance
// as the engine's opaque device.
DHPDEV enable_pdev_entry(DriverDevmode* devmode, const char16_t* /*port_name*/, std::uint32_t pattern_count,
                         HSURF* patterns, std::uint32_t caps_size, void* caps, std::uint32_t devinfo_size,
                         DEVINFO* devinfo, HDEV device, const char16_t* device_name, PrinterHandleValue printer) {
    return enable_pdev(devmode, pattern_count, patterns, caps_size, caps, devinfo_size, devinfo, device,
                       device_name, printer);
}

template <typename Target, typename Source>
void* as_entry(Source fn) {
    // This plain assignment makes the compiler check the function against the engine's type. The
    // cast below erases the type, so without this step a wrong signature would only show up when
    // the engine made the call.
    Target typed = fn;
    return reinterpret_cast<void*>(typed);
}

template <auto Fn, typename Target>
DRVFN guarded_entry(std::uint32_t index) {
    return DRVFN{index, as_entry<Target>(&Guarded<Fn>::call)};
}

// Each row carries its own index beside its function, so a new entry needs both, and kEntryCount
// must grow with it. Too many rows fail to compile, but too few leave zeroed rows with a null
// function at the end, and enable_driver would still count them.
const std::array<DRVFN, kEntryCount> kTable = {{
    guarded_entry<enable_pdev_entry, DrvEnablePDEVFn>(kIndexEnablePDEV),
    guarded_entry<reset_pdev, DrvResetPDEVFn>(kIndexResetPDEV),
    guarded_entry<complete_pdev, DrvCompletePDEVFn>(kIndexCompletePDEV),
    guarded_entry<disable_pdev, DrvDisablePDEVFn>(kIndexDisablePDEV),
    guarded_entry<enable_surface, DrvEnableSurfaceFn>(kIndexEnableSurface),
    guarded_entry<disable_surface, DrvDisableSurfaceFn>(kIndexDisableSurface),
    guarded_entry<bit_blt, EngBitBltFn>(kIndexBitBlt),
    guarded_entry<stretch_blt, EngStretchBltFn>(kIndexStretchBlt),
    guarded_entry<copy_bits, EngCopyBitsFn>(kIndexCopyBits),
    guarded_entry<text_out, EngTextOutFn>(kIndexTextOut),
    guarded_entry<send_page, DrvSendPageFn>(kIndexSendPage),
    guarded_entry<stroke_path, EngStrokePathFn>(kIndexStrokePath),
    guarded_entry<fill_path, EngFillPathFn>(kIndexFillPath),
    guarded_entry<stroke_and_fill_path, EngStrokeAndFillPathFn>(kIndexStrokeAndFillPath),
    guarded_entry<realize_brush, EngRealizeBrushFn>(kIndexRealizeBrush),
    guarded_entry<start_page, DrvStartPageFn>(kIndexStartPage),
    guarded_entry<start_doc, DrvStartDocFn>(kIndexStartDoc),
    guarded_entry<escape, DrvEscapeFn>(kIndexEscape),
    guarded_entry<end_doc, DrvEndDocFn>(kIndexEndDoc),
    guarded_entry<get_glyph_mode, DrvGetGlyphModeFn>(kIndexGetGlyphMode),
    guarded_entry<line_to, EngLineToFn>(kIndexLineTo),
    guarded_entry<gradient_fill, EngGradientFillFn>(kIndexGradientFill),
    guarded_entry<stretch_blt_rop, EngStretchBltROPFn>(kIndexStretchBltROP),
    guarded_entry<destroy_font, DrvDestroyFontFn>(kIndexDestroyFont),
    guarded_entry<start_banding, DrvStartBandingFn>(kIndexStartBanding),
    guarded_entry<finish_band, DrvNextBandFn>(kIndexNextBand),
    guarded_entry<dither_color, EngDitherColorFn>(kIndexDitherColor),
}};

}  // namespace

const DRVFN* entry_table() { return kTable.data(); }

int enable_driver(std::uint32_t engine_version, std::uint32_t size, DRVENABLEDATA* data) {
    // The record must also hold this host's table pointer, wider than the classic one.
    if (engine_version < kEngineVersion || size < kMinimumRecordSize || size < sizeof(DRVENABLEDATA) ||
        data == nullptr) {
        // All the checks come before the first write, so a refused call leaves the record
        // untouched and creates nothing.
        host::set_last_error(host::kErrorBadDriverLevel);
        return 0;
    }
    data->iDriverVersion = kDriverVersion;
    data->c = kEntryCount;
    // The record's field is a pointer to non-const rows, hence the cast. The table itself is a
    // const object, so nothing may write through this pointer.
    data->pdrvfn = const_cast<DRVFN*>(kTable.data());

    // Each object is created only while its variable is null, so enabling twice keeps the first
    // set instead of leaking it.
    if (g_semaphore == nullptr) {
        g_semaphore = EngCreateSemaphore();
    }
    if (g_western_glyphs == nullptr) {
        g_western_glyphs = EngComputeGlyphSet(1252, 0, 255);
    }
    if (g_cyrillic_glyphs == nullptr) {
        g_cyrillic_glyphs = EngComputeGlyphSet(1251, 1024, 1279);
    }
    // The two glyph sets alone decide the result. If one is missing the other stays stored, so a
    // later call tries again for just the missing one.
    return g_western_glyphs != nullptr && g_cyrillic_glyphs != nullptr ? 1 : 0;
}

int query_driver_info(std::uint32_t mode, void* buffer, std::uint32_t size, std::uint32_t* needed) {
    if (mode != kQueryUserMode) {
        host::set_last_error(host::kErrorInvalidParameter);
        return 0;
    }
    // The size is reported before the buffer is checked, so a caller may pass a null buffer first,
    // learn that 4 bytes are needed and call again.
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
    // Variables go back to null after their objects are freed, because enable_driver takes a
    // non-null one as still usable.
    if (g_semaphore != nullptr) {
        EngDeleteSemaphore(g_semaphore);
        g_semaphore = nullptr;
    }
}

}  // namespace m3::gdrv
