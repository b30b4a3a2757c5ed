#pragma once
// The device instance: everything the driver keeps for one printing context. It lives
// zero-filled in a private heap made for it, together with every string it holds, and
// goes when that heap is destroyed.
#include <cstdint>

#include "common/driver_devmode.h"
#include "common/paper_info.h"
#include "common/shot_info.h"
#include "command_library_binding.h"
#include "engine/engine_types.h"
#include "host/heap.h"
#include "host/modules.h"

namespace m3::gdrv {

inline constexpr std::uint32_t kInstanceSignature = 0x50504C44;  // "DLPP" in memory
inline constexpr std::size_t kOutputBufferSize = 4096;

// Job state flags.
enum : std::uint32_t {
    kDocStarted = 0x1,
    kAborted = 0x2,
    kJobOpen = 0x4,
    kPageOpen = 0x8,
    kResetInDoc = 0x10,
};

// Pending output in front of the spooler, with its fill and write position.
struct OutputBuffer {
    std::uint8_t bytes[kOutputBufferSize];
    std::uint32_t fill;
    std::uint32_t position;
};

struct DeviceInstance {
    std::uint32_t signature_head;
    host::HeapHandle heap;

    // Device mode of the job, and the copy taken when the instance was made.
    DriverDevmode devmode;
    DriverDevmode saved_devmode;

    // Platform handles.
    std::uintptr_t printer;
    HDEV engine_device;
    HSURF surface;
    HPALETTE palette;

    // Paper geometry, in the job's orientation; rectangle and sizes in micrometres.
    PaperInfo paper;
    PaperInfo output_paper;
    std::int32_t left, top, right, bottom;
    std::int32_t physical_width, physical_height;
    std::uint32_t landscape_mark;

    // Page and band geometry in device pixels.
    std::int32_t page_width, page_height;
    std::int32_t band_width, band_height;
    std::int32_t band_x, band_y;
    std::uint32_t landscape_banding;
    std::uint32_t prior_mode;
    std::int16_t luminance_weights[3];
    EngRect page_bounds;

    // Bindings.
    host::ModuleHandle spec_library;
    CommandLibraryBinding command_library;

    // Job state.
    char16_t* document_name;  // in the heap, or null
    char16_t* user_name;      // in the heap, or null
    std::uint32_t job_id;
    std::uint32_t datatype_is_raw;
    std::uint32_t platform_version;
    std::uint16_t mode_word;
    std::int32_t page_count;
    std::uint32_t flags;
    SURFOBJ* current_surface;
    std::uint32_t last_abort_check;
    std::uint32_t abort_check_recorded;

    OutputBuffer output;

    // The metafile modes: the spool folder (in the heap, or null), the page's open
    // metafile recorder (or null), and the kinds of file error already shown.
    char16_t* spool_directory;
    void* page_metafile;
    std::uint32_t shown_error_kinds;

    ShotInfo shot_info;

    std::uint32_t signature_tail;
};

// Makes an instance in a new private heap (null when either cannot be made), and
// destroys one with its heap. Live instances are registered, so a stale or foreign
// pointer is recognised without being read.
DeviceInstance* create_instance();
void destroy_instance(DeviceInstance* instance);
// The instance behind a handle when it is live and carries both signatures, else null.
DeviceInstance* valid_instance(const void* handle);
DeviceInstance* instance_of(const SURFOBJ* surface);

// Copies a UTF-16 text into the instance's heap (null for null or on failure).
char16_t* heap_copy(DeviceInstance& instance, const char16_t* text);
void heap_release(DeviceInstance& instance, char16_t*& text);

}  // namespace m3::gdrv
