/*
 * Builds, resets and tears down the device instance for the engine. enable_pdev creates it, loads
 * the model's spec library, and lets set_up_devmode correct the job settings and work out the
 * geometry from which the capability and device records are then filled. complete_pdev stores the
 * engine's device handle, reset_pdev carries a running document over to a new instance, and
 * disable_pdev releases everything. Later steps read what earlier ones left in the instance, so
 * the order within enable_pdev matters.
 */
#include "device_setup.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/gdi_default32.h"
#include "driver_state.h"
#include "engine/engine.h"
#include "geometry.h"
#include "host/last_error.h"
#include "metafile/output_mode.h"
#include "page_sequence.h"
#include "spec_library.h"
#include "spooler_output.h"
#include "spooler_port.h"

namespace m3::gdrv {
namespace {

constexpr std::uint16_t kDevmodeDriverVersion = 0x400;
constexpr std::uint16_t kDevmodeSpecVersion = 0x401;
constexpr std::size_t kDeviceNameUnits = 31;
constexpr std::size_t kHalftoneInfoSize = 132;
// The weights add up to 256, so dividing the weighted sum by 256 keeps a grey within 0 to 255.
constexpr std::int16_t kLuminanceWeights[3] = {74, 155, 27};
// States a reset does not hand on (the per-page and later flags).
constexpr std::uint32_t kFlagsNotHandedOn = 0xF0;

bool lists_code(const std::vector<NamedCode>& list, std::int16_t code) {
    return std::any_of(list.begin(), list.end(), [&](const NamedCode& item) { return item.Code == code; });
}

// Replaces a paper size the model does not list with the model's default, or with 0 if no default
// can be read. The change is made in the given record, so it reaches both the instance and the
// caller.
void check_paper(DeviceInstance& d, DriverDevmode& given) {
    auto sources = query_source_papers(d.spec_library);
    if (sources && lists_code(*sources, given.Public.dmPaperSize)) {
        return;
    }
    auto defaults = query_devmode_setting(d.spec_library);
    given.Public.dmPaperSize = defaults ? defaults->Public.PaperSize : 0;
}

// Keeps a quality the model lists; otherwise takes the model's default resolution, or kFallbackDpi
// when the driver setting cannot be read.
std::int16_t accepted_quality(DeviceInstance& d, std::int16_t asked) {
    auto qualities = query_qualities(d.spec_library);
    if (qualities && lists_code(*qualities, asked)) {
        return asked;
    }
    auto setting = query_driver_setting(d.spec_library);
    return setting ? setting->DefaultDPI : kFallbackDpi;
}

void copy_name(char16_t (&field)[32], std::u16string_view name) {
    std::fill(std::begin(field), std::end(field), u'\0');
    // At most 31 units are copied into the 32-unit field, so the zero fill above always leaves a
    // terminator.
    std::copy_n(name.data(), std::min(name.size(), kDeviceNameUnits), field);
}

std::u16string_view text_of(const char16_t* text) {
    return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

// Both papers are looked up before any field is written, so a failure leaves the geometry as it
// was. The paper sets the printable rectangle; the output paper is just stored, for use such as
// the preview.
bool compute_geometry(DeviceInstance& d) {
    const PublicDevmode& pub = d.devmode.Public;
    const bool landscape = pub.dmOrientation == kLandscape;
    auto paper = find_paper(d.spec_library, pub.dmPaperSize, landscape);
    if (!paper) {
        return false;
    }
    auto output = find_paper(d.spec_library, d.devmode.Private.OutputPaperSize, landscape);
    if (!output) {
        return false;
    }
    d.paper = *paper;
    d.output_paper = *output;
    const PageGeometry g = page_geometry(d.paper, d.devmode.Private.Frame, model_dpi(d.spec_library), pub.dmScale);
    d.left = g.left;
    d.top = g.top;
    d.right = g.right;
    d.bottom = g.bottom;
    d.physical_width = g.physical_width;
    d.physical_height = g.physical_height;
    // The mark needs the orientation to be declared in dmFields as well, while the paper lookup
    // above goes by dmOrientation alone.
    d.landscape_mark = (pub.dmFields & kDmOrientation) != 0 && pub.dmOrientation == kLandscape ? 1 : 0;
    return true;
}

PageGeometry geometry_of(const DeviceInstance& d) {
    return PageGeometry{d.left, d.top, d.right, d.bottom, d.physical_width, d.physical_height};
}

void fill_capabilities(DeviceInstance& d, std::uint32_t size, void* caps) {
    // Read as the platform reads it; the halftone fields stay fixed whatever it holds.
    auto halftone = spooler_port().printer_data(d.printer, u"CurDevHTInfo");
    (void)halftone;
    (void)kHalftoneInfoSize;
    if (caps == nullptr) {
        return;
    }
    const GDIDefault32 record = capability_record(geometry_of(d), d.devmode.Public.dmPrintQuality,
                                                  d.devmode.Public.dmScale);
    // The copy stops at the smaller of the caller's size and the record, so a caller with a
    // shorter structure gets its leading fields.
    std::memcpy(caps, &record, std::min<std::size_t>(size, kGdiInfoSize));
}

bool fill_device_info(DeviceInstance& d, std::uint32_t size, DEVINFO* devinfo) {
    // Dropping a palette already held lets this run again on the same instance without losing the
    // old handle. The palette is made even when no device record is asked for.
    if (d.palette != nullptr) {
        EngDeletePalette(d.palette);
        d.palette = nullptr;
    }
    d.palette = EngCreatePalette(PAL_RGB, 0, nullptr);
    if (d.palette == nullptr) {
        return false;
    }
    if (devinfo == nullptr) {
        return true;
    }
    DEVINFO info{};
    info.graphics_caps = kGraphicsCaps;
    info.font_count = 0;
    info.dither_format = ENG_FORMAT_24BPP;
    info.dither_cx = 0;
    info.dither_cy = 0;
    info.default_palette = d.palette;
    std::memcpy(devinfo, &info, std::min<std::size_t>(size, kDevInfoSize));
    return true;
}

// The palette and the spec library live outside the private heap, so they are released while their
// handles can still be read. It takes the raw pointer without validation, because failed setups
// reach it before the signatures exist.
void release_instance(DeviceInstance* d) {
    if (d->palette != nullptr) {
        EngDeletePalette(d->palette);
    }
    if (d->spec_library != nullptr) {
        host::free_module(d->spec_library);
    }
    destroy_instance(d);
}

}  // namespace

bool set_up_devmode(DeviceInstance& d, DriverDevmode& given, const char16_t* device_name) {
    // From here on valid_instance accepts the handle.
    d.signature_head = kInstanceSignature;
    d.signature_tail = kInstanceSignature;

    // This must come before the public part is copied below, or the instance would keep the
    // uncorrected paper size.
    check_paper(d, given);

    std::u16string printer_name;
    if (auto name = spooler_port().printer_name(d.printer)) {
        printer_name = *name;
    } else {
        printer_name = text_of(device_name);
    }

    // Clearing the record first leaves zeros in any private bytes that a shorter dmDriverExtra
    // does not cover.
    std::memset(&d.devmode, 0, sizeof d.devmode);
    d.devmode.Public = given.Public;
    PublicDevmode& pub = d.devmode.Public;
    pub.dmDriverVersion = kDevmodeDriverVersion;
    pub.dmSpecVersion = kDevmodeSpecVersion;
    pub.dmSize = kPublicDevmodeSize;
    pub.dmDriverExtra = kPrivateDevmodeSize;
    copy_name(pub.dmDeviceName, printer_name);
    const std::size_t extra = std::min<std::size_t>(kPrivateDevmodeSize, given.Public.dmDriverExtra);
    std::memcpy(&d.devmode.Private, &given.Private, extra);

    const std::int16_t quality = accepted_quality(d, given.Public.dmPrintQuality);
    given.Public.dmPrintQuality = quality;
    // The caller's record always takes the accepted quality, but the instance takes it only when
    // dmFields declares one. If 200 is asked for, not listed, and the default is 300, the instance
    // gets 300 for both axes with the bit set and keeps 200 without it.
    if ((given.Public.dmFields & kDmPrintQuality) != 0 && quality > 0 && quality != pub.dmPrintQuality) {
        pub.dmPrintQuality = quality;
        pub.dmYResolution = quality;
    }

    // A scale of 0 is read as 100 percent, and must be fixed before compute_geometry uses it.
    if (pub.dmScale == 0) {
        pub.dmScale = 100;
    }

    d.flags = 0;
    if (!compute_geometry(d)) {
        return false;
    }
    d.page_count = 0;
    d.mode_word = 0;
    d.platform_version = platform_version();
    std::copy(std::begin(kLuminanceWeights), std::end(kLuminanceWeights), d.luminance_weights);
    return true;
}

DeviceInstance* enable_pdev(DriverDevmode* devmode, std::uint32_t pattern_count, HSURF* patterns,
                            std::uint32_t caps_size, void* caps, std::uint32_t devinfo_size, DEVINFO* devinfo,
                            HDEV device, const char16_t* device_name, std::uintptr_t printer) {
    if (devmode == nullptr) {
        host::set_last_error(host::kErrorInvalidParameter);
        return nullptr;
    }
    DeviceInstance* d = create_instance();
    if (d == nullptr) {
        return nullptr;
    }
    // The printer handle has to be in place before set_up_devmode, which asks the spooler for the
    // printer's name with it.
    d->printer = printer;
    d->engine_device = device;
    if (driver_module() == nullptr) {
        release_instance(d);
        return nullptr;
    }
    d->spec_library = load_spec_library();
    SpoolerOutput(*d).reset();

    // Work on a copy: the private part starts dmSize bytes after the record and is read
    // no further than dmDriverExtra reaches; the corrections go back into the caller's.
    DriverDevmode given{};
    given.Public = devmode->Public;
    const std::size_t extra = std::min<std::size_t>(devmode->Public.dmDriverExtra, kPrivateDevmodeSize);
    std::memcpy(&given.Private, reinterpret_cast<const std::uint8_t*>(devmode) + devmode->Public.dmSize, extra);
    if (!set_up_devmode(*d, given, device_name)) {
        release_instance(d);
        return nullptr;
    }
    // Reached only when setup succeeded, so a refused call leaves the caller's settings unchanged.
    devmode->Public.dmPaperSize = given.Public.dmPaperSize;
    devmode->Public.dmPrintQuality = given.Public.dmPrintQuality;

    fill_capabilities(*d, caps_size, caps);
    if (!fill_device_info(*d, devinfo_size, devinfo)) {
        release_instance(d);
        return nullptr;
    }
    // Every pattern slot is set to null, so the driver offers no hatch brushes of its own.
    if (patterns != nullptr) {
        std::fill(patterns, patterns + pattern_count, nullptr);
    }
    // Taken last, so the saved copy holds the corrected settings rather than those passed in.
    d->saved_devmode = d->devmode;
    return d;
}

void complete_pdev(void* instance, HDEV device) {
    DeviceInstance* d = valid_instance(instance);
    if (d == nullptr) {
        host::set_last_error(host::kErrorInvalidParameter);
        return;
    }
    // enable_surface associates its bitmap with this handle, so the final one must be stored
    // before then.
    d->engine_device = device;
}

// Hands the state of the old instance to the new one. Both must be live; with no document started,
// only the old settings are carried over, as the saved copy.
int reset_pdev(void* old_instance, void* new_instance) {
    DeviceInstance* old_d = valid_instance(old_instance);
    DeviceInstance* new_d = valid_instance(new_instance);
    if (old_d == nullptr || new_d == nullptr) {
        host::set_last_error(host::kErrorInvalidParameter);
        return 0;
    }
    if (old_d == new_d) {
        // Nothing moves; handing the bindings to itself would release them.
        PageSequence(*old_d).flush();
        return 1;
    }
    new_d->saved_devmode = old_d->devmode;
    if ((old_d->flags & kDocStarted) != 0) {
        // Inside a document the first saved copy is passed along instead, so it survives any
        // number of resets.
        new_d->saved_devmode = old_d->saved_devmode;
        new_d->page_count = old_d->page_count;
        new_d->mode_word = old_d->mode_word;
        new_d->job_id = old_d->job_id;
        new_d->datatype_is_raw = old_d->datatype_is_raw;
        new_d->platform_version = old_d->platform_version;
        new_d->last_abort_check = old_d->last_abort_check;
        new_d->abort_check_recorded = old_d->abort_check_recorded;
        // The module is moved, not shared, so just one instance can ever free it.
        new_d->command_library.take_over(old_d->command_library);
        heap_release(*new_d, new_d->document_name);
        heap_release(*new_d, new_d->user_name);
        // The texts are copied because the old ones vanish with the old instance's heap; a failed
        // copy leaves null.
        new_d->document_name = heap_copy(*new_d, old_d->document_name);
        new_d->user_name = heap_copy(*new_d, old_d->user_name);
        // The metafile modes: the open page metafile and the spool folder go over.
        new_d->page_metafile = std::exchange(old_d->page_metafile, nullptr);
        heap_release(*new_d, new_d->spool_directory);
        new_d->spool_directory = heap_copy(*new_d, old_d->spool_directory);
        new_d->shown_error_kinds = old_d->shown_error_kinds;
        // The mask clears bits 4 to 7 and the reset bit is then set afresh: 0x0D, a started
        // document with job and page open, becomes 0x1D. An abort is handed on too.
        new_d->flags |= (old_d->flags & ~kFlagsNotHandedOn) | kResetInDoc;
    }
    PageSequence(*old_d).flush();
    return 1;
}

void disable_pdev(void* instance) {
    DeviceInstance* d = valid_instance(instance);
    if (d == nullptr) {
        host::set_last_error(host::kErrorInvalidParameter);
        return;
    }
    // The output state lies inside the instance, so it is reset before release_instance destroys
    // the heap.
    SpoolerOutput(*d).reset();
    release_instance(d);
}

}  // namespace m3::gdrv
