#pragma once
// The engine interface of a printer graphics driver: the record DrvEnableDriver fills,
// the engine's function indexes of the entry table, and the signatures of the entries
// the engine calls through that table. Drawing entries share the signatures of the
// engine services of the same name (engine/engine_types.h). Shared by the drivers and by
// the print runner that plays the engine's part.
#include <cstdint>

#include "engine/engine_types.h"

namespace m3 {
struct DriverDevmode;  // the driver's whole device mode (host::Devmode), passed through unread
}

extern "C" {

// One entry of the table: the engine's function index and the driver's function.
struct DRVFN {
    std::uint32_t iFunc;
    void* pfn;
};

// What DrvEnableDriver fills in the engine's record.
struct DRVENABLEDATA {
    std::uint32_t iDriverVersion;
    std::uint32_t c;  // entries in the table
    DRVFN* pdrvfn;
};

// The driver's handle of one device instance, as the engine keeps it.
typedef void* DHPDEV;

// Printer handle of the spooler, as the engine passes it through.
typedef std::uintptr_t PrinterHandleValue;

typedef DHPDEV (*DrvEnablePDEVFn)(m3::DriverDevmode* devmode, const char16_t* port_name,
                                  std::uint32_t pattern_count, HSURF* patterns, std::uint32_t caps_size,
                                  void* caps, std::uint32_t devinfo_size, DEVINFO* devinfo, HDEV device,
                                  const char16_t* device_name, PrinterHandleValue printer);
typedef int (*DrvResetPDEVFn)(DHPDEV old_instance, DHPDEV new_instance);
typedef void (*DrvCompletePDEVFn)(DHPDEV instance, HDEV device);
typedef void (*DrvDisablePDEVFn)(DHPDEV instance);
typedef HSURF (*DrvEnableSurfaceFn)(DHPDEV instance);
typedef void (*DrvDisableSurfaceFn)(DHPDEV instance);
typedef int (*DrvStartDocFn)(SURFOBJ* surface, const char16_t* document_name, std::uint32_t job_id);
typedef int (*DrvStartPageFn)(SURFOBJ* surface);
typedef int (*DrvSendPageFn)(SURFOBJ* surface);
typedef int (*DrvEndDocFn)(SURFOBJ* surface, std::uint32_t flags);
typedef int (*DrvStartBandingFn)(SURFOBJ* surface, EngPoint* origin);
typedef int (*DrvNextBandFn)(SURFOBJ* surface, EngPoint* origin);
typedef std::uint32_t (*DrvEscapeFn)(SURFOBJ* surface, std::uint32_t escape, std::uint32_t input_size,
                                     const void* input, std::uint32_t output_size, void* output);
typedef std::uint32_t (*DrvGetGlyphModeFn)(DHPDEV instance, FONTOBJ* font);
typedef void (*DrvDestroyFontFn)(FONTOBJ* font);

typedef int (*DrvEnableDriverFn)(std::uint32_t engine_version, std::uint32_t size, DRVENABLEDATA* data);
typedef int (*DrvQueryDriverInfoFn)(std::uint32_t mode, void* buffer, std::uint32_t size, std::uint32_t* needed);
typedef void (*DrvDisableDriverFn)(void);

}  // extern "C"

namespace ddi {

// The engine's function indexes.
enum : std::uint32_t {
    kIndexEnablePDEV = 0,
    kIndexCompletePDEV = 1,
    kIndexDisablePDEV = 2,
    kIndexEnableSurface = 3,
    kIndexDisableSurface = 4,
    kIndexResetPDEV = 7,
    kIndexRealizeBrush = 12,
    kIndexDitherColor = 13,
    kIndexStrokePath = 14,
    kIndexFillPath = 15,
    kIndexStrokeAndFillPath = 16,
    kIndexBitBlt = 18,
    kIndexCopyBits = 19,
    kIndexStretchBlt = 20,
    kIndexTextOut = 23,
    kIndexEscape = 24,
    kIndexLineTo = 31,
    kIndexSendPage = 32,
    kIndexStartPage = 33,
    kIndexEndDoc = 34,
    kIndexStartDoc = 35,
    kIndexGetGlyphMode = 37,
    kIndexDestroyFont = 43,
    kIndexStartBanding = 57,
    kIndexNextBand = 58,
    kIndexGradientFill = 68,
    kIndexStretchBltROP = 69,
};

inline constexpr std::uint32_t kEngineVersion = 0x20000;
inline constexpr std::uint32_t kDriverVersion = 0x20000;
inline constexpr std::uint32_t kEntryCount = 27;
inline constexpr std::uint32_t kQueryUserMode = 1;  // DrvQueryDriverInfo mode

// DrvEndDoc flag: the document was abandoned.
inline constexpr std::uint32_t kEndDocAbort = 0x1;

}  // namespace ddi
