/*
 * Drives a printer graphics driver through a document: it loads the module, builds its entry
 * table, makes a device instance with a band surface, and walks pages band by band between the
 * spooler's job calls. A session is opened first, then a document is started, pages are printed
 * and the document is ended; a reset may swap the device instance in between. Spooler handle,
 * driver instance, surface and document state live in one implementation object, whose closing
 * step also cleans up after a half-finished open. Most failures inside a document abandon it,
 * while a page that cannot be drawn leaves it open for the caller to decide. The one-call form at
 * the end runs the whole sequence.
 */
#include "printrun/print_session.h"

#include <atomic>
#include <cstdio>
#include <map>

#include "engine/ddi.h"
#include "engine/engine.h"
#include "host/codepage.h"
#include "host/last_error.h"
#include "host/modules.h"
#include "host/paths.h"
#include "page_playback.h"
#include "spooler/errors.h"
#include "spooler/spooler.h"

namespace printrun {
namespace {

// The platform hands a new device this many (empty) standard pattern slots.
constexpr std::uint32_t kStandardPatterns = 6;
// A band walk that never reaches its end is the driver's fault, not a reason to hang.
constexpr int kMaxBandsPerPage = 1 << 16;

std::string utf8(std::u16string_view text) { return host::utf16_to_utf8(text); }

// Documents this process delivered to a port; a document printed from inside another's
// end (a metafile playback) shows as a change during that end.
std::atomic<std::uint64_t> g_delivered_documents{0};

// Where a driver in a metafile mode left a job it could not hand on, for the message.
std::string recorded_metafiles_note(std::uint32_t job_id) {
    // The name carries the job number padded to five digits, so job 42 is looked up as
    // VQE00042.SPL. When no such file exists the note is empty and the caller's message stays as
    // it was.
    char name[64];
    std::snprintf(name, sizeof name, "c:\\windows\\spool\\VQE%05u.SPL", static_cast<unsigned>(job_id));
    const std::u16string recorded = host::ansi_to_utf16(name);
    if (!host::file_exists(recorded)) {
        return {};
    }
    return " (its pages were recorded as metafiles in " + utf8(recorded) + ", which no playback module printed)";
}

// The last error in words, the number kept for reports.
std::string error_code_text() {
    // The last error is read before anything else here, since building strings or calling other
    // functions could replace it. A code without words still yields its number, for instance
    // "error 1234".
    const std::uint32_t code = host::last_error();
    const char* words = nullptr;
    switch (code) {
        case host::kErrorFileNotFound: words = "the file was not found"; break;
        case host::kErrorPathNotFound: words = "the file or folder was not found"; break;
        case host::kErrorAccessDenied: words = "permission denied"; break;
        case host::kErrorNotEnoughMemory: words = "not enough memory"; break;
        case host::kErrorInvalidParameter: words = "an invalid parameter"; break;
        case host::kErrorInvalidName: words = "not a valid file name"; break;
        case host::kErrorModNotFound: words = "the module was not found"; break;
        case host::kErrorProcNotFound: words = "the module lacks an entry point"; break;
        case host::kErrorBadExeFormat: words = "not a loadable module"; break;
        case spooler::kErrorNotReady: words = "the device is not ready: nothing reads from it"; break;
        case spooler::kErrorWriteFault: words = "the bytes could not be written"; break;
        case spooler::kErrorHandleDiskFull:
        case spooler::kErrorDiskFull: words = "the disk is full"; break;
        case spooler::kErrorPrintCancelled: words = "the job was cancelled"; break;
        case spooler::kErrorBrokenPipe: words = "the device's reader went away"; break;
        case spooler::kErrorTimeout: words = "the device took no bytes within its time-out"; break;
        case spooler::kErrorInvalidPrinterName: words = "no printer of that name"; break;
        case spooler::kErrorInvalidPrinterState: words = "the printer is busy with another document"; break;
        default: break;
    }
    const std::string number = "error " + std::to_string(code);
    return words != nullptr ? std::string(words) + ", " + number : number;
}

// Needs at least one character before the extension: ".dll" alone has four and is rejected, while
// "a.dll" has five and its last four are compared.
bool ends_with_dll(std::u16string_view name) {
    return name.size() > 4 && host::same_file_name(name.substr(name.size() - 4), u".dll");
}

// The device mode block as the driver's entry table declares it.
m3::DriverDevmode* driver_devmode(host::Devmode& devmode) { return static_cast<m3::DriverDevmode*>(devmode.data()); }

// Called by the engine with the context registered in connect_device, which must be the printer
// handle in its to_handle_value form; a result of 1 asks the engine to stop drawing.
int spooler_abort_query(void* context) { return spooler::job_aborted(spooler::from_handle_value(context)) ? 1 : 0; }

}  // namespace

// Owns the spooler handle, the driver module, the device instance and its surface. Later stages
// depend on earlier ones, so they are acquired in open() and given back in close() in nearly the
// reverse order.
class PrintSession::Impl {
public:
    // Also runs when open() returned early, so open() has no cleanup of its own and its error
    // paths simply return.
    ~Impl() { close(); }

    // On failure the object may hold some of its resources; it is then fit for destruction, not
    // for printing.
    host::Status open(std::u16string_view printer_name, const host::Devmode& devmode, SessionOptions options);
    void close();

    // Looks a driver function up by its table index, null when the driver does not offer it. The
    // cast is unchecked, so Fn has to be the signature belonging to that index. Indexes in
    // open()'s required list may be called without a null test; others, such as escape and reset,
    // have to be tested first.
    template <typename Fn>
    Fn entry(std::uint32_t index) const {
        const auto it = entries_.find(index);
        return it == entries_.end() ? nullptr : reinterpret_cast<Fn>(it->second);
    }

    EscapeResult escape(std::uint32_t number, std::span<const std::uint8_t> input, std::uint32_t output_size);
    host::Status start_doc(std::u16string_view title);
    host::Result<PageReport> print_page(const Page& page);
    host::Status end_doc();
    void abort_doc();
    host::Status reset(const host::Devmode& devmode);

    // The engine's side of a new instance: its device, its callbacks, its abort query.
    void connect_device(HDEV device, DHPDEV instance);
    host::Status enable_surface();

    // The printer's port name, for messages (the last error is kept).
    std::string port_text() const {
        // Asking the spooler for the port may change the last error, and callers put
        // error_code_text() into the same message, so the code is saved and put back around the
        // query.
        const std::uint32_t code = host::last_error();
        const auto info = spooler::get_printer(printer_);
        host::set_last_error(code);
        return info ? utf8(info->port_name) : std::string("unknown");
    }

    // Ends the document as abandoned after `what` failed, and says why.
    host::Error fail_document(const std::string& what);
    bool cancelled() const { return spooler::job_aborted(printer_); }


    std::u16string printer_name_;
    SessionOptions options_;
    spooler::PrinterHandle printer_ = spooler::PrinterHandle::None;
    host::ModuleHandle driver_ = nullptr;
    DrvDisableDriverFn disable_driver_ = nullptr;
    // Set once DrvEnableDriver succeeded, so that close() does not call DrvDisableDriver on a
    // driver that was never enabled.
    bool driver_enabled_ = false;
    DRVENABLEDATA enable_data_{};
    // Function pointers into driver_, by table index. They dangle once the module is freed, which
    // is why close() clears the map first.
    std::map<std::uint32_t, void*> entries_;
    HDEV device_ = nullptr;
    DHPDEV instance_ = nullptr;
    // Handle and locked surface are kept apart because the lock can fail after the driver made its
    // surface: close() then has nothing to unlock but must still call DrvDisableSurface.
    HSURF surface_handle_ = nullptr;
    SURFOBJ* surface_ = nullptr;
    host::Devmode devmode_;
    host::DeviceCaps caps_{};
    DEVINFO devinfo_{};
    // Nonzero while a job is open. end_doc() and abort_doc() set it back to 0, so anything that
    // needs the number has to read it before they do.
    std::uint32_t job_id_ = 0;
    // Decides whether abort_doc() acts at all, which makes a second abort, or the one in close()
    // after a normal end, do nothing.
    bool in_doc_ = false;
    // Pages finished in the current document. It serves as the zero-based index of the page being
    // printed, so messages add 1, and as the test in end_doc() for whether printer data is
    // expected.
    int page_index_ = 0;
};

host::Status PrintSession::Impl::open(std::u16string_view printer_name, const host::Devmode& devmode,
                                      SessionOptions options) {
    printer_name_ = printer_name;
    options_ = std::move(options);
    printer_ = spooler::open_printer(printer_name);
    if (printer_ == spooler::PrinterHandle::None) {
        return host::Error{"printer \"" + utf8(printer_name) + "\" cannot be opened (" + error_code_text() + ")"};
    }
    const auto info = spooler::get_printer(printer_);
    if (!info) {
        return host::Error{"printer \"" + utf8(printer_name) + "\" cannot be described (" + error_code_text() + ")"};
    }
    // A driver file given in the options wins. Otherwise the printer's driver name counts if it
    // looks like a module file; a display name such as "M3 Photo Driver" has no .dll ending and
    // leads to kDefaultDriverFile.
    std::u16string file = options_.driver_file;
    if (file.empty()) {
        file = ends_with_dll(info->driver_name) ? info->driver_name : kDefaultDriverFile;
    }
    // Drivers come from the driver directory only: a name that would lead elsewhere is refused.
    if (file.find_first_of(u"\\/:") != std::u16string::npos) {
        return host::Error{"graphics driver \"" + utf8(file) + "\" is not a file name of the driver directory"};
    }
    const std::u16string path = host::driver_directory() + file;
    driver_ = host::load_module(path);
    if (driver_ == nullptr) {
        return host::Error{"graphics driver \"" + utf8(path) + "\" cannot be loaded (" + error_code_text() + ")"};
    }
    const auto enable_driver = host::find_export_as<DrvEnableDriverFn>(driver_, "DrvEnableDriver");
    disable_driver_ = host::find_export_as<DrvDisableDriverFn>(driver_, "DrvDisableDriver");
    if (enable_driver == nullptr) {
        return host::Error{"graphics driver \"" + utf8(file) + "\" exports no DrvEnableDriver"};
    }
    if (enable_driver(ddi::kEngineVersion, sizeof enable_data_, &enable_data_) == 0) {
        return host::Error{"DrvEnableDriver of \"" + utf8(file) + "\" failed (" + error_code_text() + ")"};
    }
    // From here on close() owes the driver its DrvDisableDriver call, even if the table turns out
    // to be unusable.
    driver_enabled_ = true;
    // Null functions are left out, so the check below treats them as missing. If an index occurs
    // twice, the later entry replaces the earlier one.
    for (std::uint32_t i = 0; enable_data_.pdrvfn != nullptr && i < enable_data_.c; ++i) {
        if (enable_data_.pdrvfn[i].pfn != nullptr) {
            entries_[enable_data_.pdrvfn[i].iFunc] = enable_data_.pdrvfn[i].pfn;
        }
    }
    struct Required {
        std::uint32_t index;
        const char* name;
    };
    // Checked once, before any instance exists, so the printing code can call these without
    // testing them. An entry that is to be called unconditionally elsewhere belongs in this list.
    for (const Required r : {Required{ddi::kIndexEnablePDEV, "DrvEnablePDEV"},
                             Required{ddi::kIndexCompletePDEV, "DrvCompletePDEV"},
                             Required{ddi::kIndexDisablePDEV, "DrvDisablePDEV"},
                             Required{ddi::kIndexEnableSurface, "DrvEnableSurface"},
                             Required{ddi::kIndexDisableSurface, "DrvDisableSurface"},
                             Required{ddi::kIndexStartDoc, "DrvStartDoc"}, Required{ddi::kIndexEndDoc, "DrvEndDoc"},
                             Required{ddi::kIndexStartPage, "DrvStartPage"},
                             Required{ddi::kIndexSendPage, "DrvSendPage"},
                             Required{ddi::kIndexStartBanding, "DrvStartBanding"},
                             Required{ddi::kIndexNextBand, "DrvNextBand"}}) {
        if (entries_.count(r.index) == 0) {
            return host::Error{"the entry table of \"" + utf8(file) + "\" has no " + r.name};
        }
    }

    device_ = EngCreateDevice();
    if (device_ == nullptr) {
        return host::Error{"no memory for the engine's device"};
    }
    // The driver receives a writable pointer to the mode block, so it is given the session's own
    // copy and the caller's constant one stays untouched.
    devmode_ = devmode;
    // Slots for the standard pattern surfaces the driver may fill in; they start out null and are
    // not used after the call.
    HSURF patterns[kStandardPatterns] = {};
    instance_ = entry<DrvEnablePDEVFn>(ddi::kIndexEnablePDEV)(
        driver_devmode(devmode_), info->port_name.c_str(), kStandardPatterns, patterns, sizeof caps_, &caps_, sizeof devinfo_,
        &devinfo_, device_, printer_name_.c_str(), reinterpret_cast<PrinterHandleValue>(spooler::to_handle_value(printer_)));
    if (instance_ == nullptr) {
        return host::Error{"DrvEnablePDEV made no device instance for \"" + utf8(printer_name) + "\" (" +
                     error_code_text() + ")"};
    }
    // The instance must be completed and tied to its device before enable_surface(), because the
    // driver makes its surface through the engine.
    connect_device(device_, instance_);
    if (auto enabled = enable_surface(); !enabled) {
        return enabled;
    }
    // These two sizes become the page size in print_page(), which bounds what is drawn, so a zero
    // or negative extent is refused here instead of giving empty pages later.
    if (caps_.HorzRes <= 0 || caps_.VertRes <= 0) {
        return host::Error{"the driver reported a page of " + std::to_string(caps_.HorzRes) + " x " +
                     std::to_string(caps_.VertRes) + " pixels"};
    }
    return {};
}

// Shared by open() and reset(), and passed its device and instance as arguments because reset()
// connects the new pair while the members still name the old one.
void PrintSession::Impl::connect_device(HDEV device, DHPDEV instance) {
    entry<DrvCompletePDEVFn>(ddi::kIndexCompletePDEV)(instance, device);
    EngSetDriverDevice(device, instance);
    // Entries the driver lacks come back from entry() as null and are registered that way; unlike
    // the required list, a missing drawing function does not fail the session.
    EngDriverCallbacks callbacks{};
    callbacks.realize_brush = entry<EngRealizeBrushFn>(ddi::kIndexRealizeBrush);
    callbacks.dither_color = entry<EngDitherColorFn>(ddi::kIndexDitherColor);
    callbacks.bit_blt = entry<EngBitBltFn>(ddi::kIndexBitBlt);
    callbacks.copy_bits = entry<EngCopyBitsFn>(ddi::kIndexCopyBits);
    callbacks.stretch_blt = entry<EngStretchBltFn>(ddi::kIndexStretchBlt);
    callbacks.stretch_blt_rop = entry<EngStretchBltROPFn>(ddi::kIndexStretchBltROP);
    callbacks.fill_path = entry<EngFillPathFn>(ddi::kIndexFillPath);
    callbacks.stroke_path = entry<EngStrokePathFn>(ddi::kIndexStrokePath);
    callbacks.stroke_and_fill_path = entry<EngStrokeAndFillPathFn>(ddi::kIndexStrokeAndFillPath);
    callbacks.line_to = entry<EngLineToFn>(ddi::kIndexLineTo);
    callbacks.text_out = entry<EngTextOutFn>(ddi::kIndexTextOut);
    callbacks.gradient_fill = entry<EngGradientFillFn>(ddi::kIndexGradientFill);
    EngSetDriverCallbacks(device, &callbacks);
    EngSetAbortQuery(device, spooler_abort_query, spooler::to_handle_value(printer_));
}

// Works on instance_, which must already be the connected instance. If the lock fails,
// surface_handle_ stays set so that close() can still have the driver release its surface.
host::Status PrintSession::Impl::enable_surface() {
    surface_handle_ = entry<DrvEnableSurfaceFn>(ddi::kIndexEnableSurface)(instance_);
    if (surface_handle_ == nullptr) {
        return host::Error{"DrvEnableSurface made no band surface (" + error_code_text() + ")"};
    }
    surface_ = EngLockSurface(surface_handle_);
    if (surface_ == nullptr) {
        return host::Error{"the driver's band surface is not a live engine surface"};
    }
    return {};
}

// Changes the device mode, possibly in the middle of a document. The new instance is built beside
// the old one and the members are replaced after the driver accepts the handover, so a refusal
// before that point leaves the session and any open document usable. Job number and page count
// carry over.
host::Status PrintSession::Impl::reset(const host::Devmode& devmode) {
    HDEV device = EngCreateDevice();
    if (device == nullptr) {
        return host::Error{"no memory for the engine's device"};
    }
    // The new values are collected in locals so that a failed DrvEnablePDEV or DrvResetPDEV does
    // not overwrite those of the instance still in use.
    host::Devmode fresh_devmode = devmode;
    host::DeviceCaps caps{};
    DEVINFO devinfo{};
    HSURF patterns[kStandardPatterns] = {};
    const auto info = spooler::get_printer(printer_);
    const std::u16string port = info ? info->port_name : std::u16string();
    DHPDEV fresh = entry<DrvEnablePDEVFn>(ddi::kIndexEnablePDEV)(
        driver_devmode(fresh_devmode), port.c_str(), kStandardPatterns, patterns, sizeof caps, &caps, sizeof devinfo, &devinfo,
        device, printer_name_.c_str(), reinterpret_cast<PrinterHandleValue>(spooler::to_handle_value(printer_)));
    if (fresh == nullptr) {
        EngDeleteDevice(device);
        return host::Error{"DrvEnablePDEV made no device instance for the new device mode (" + error_code_text() + ")"};
    }
    connect_device(device, fresh);
    // DrvResetPDEV is optional in the driver's table; a missing entry is reported like a refusal,
    // and the new instance is taken down again.
    if (entry<DrvResetPDEVFn>(ddi::kIndexResetPDEV) == nullptr ||
        entry<DrvResetPDEVFn>(ddi::kIndexResetPDEV)(instance_, fresh) == 0) {
        // The error text is taken before the cleanup calls, which could change the last error.
        const std::string code = error_code_text();
        entry<DrvDisablePDEVFn>(ddi::kIndexDisablePDEV)(fresh);
        EngDeleteDevice(device);
        return host::Error{"DrvResetPDEV refused the new device instance (" + code + ")"};
    }
    // The old instance handed its document over; it goes now.
    EngUnlockSurface(surface_);
    // Cleared at once because abort_doc() below tests it: if the new surface fails, the driver's
    // DrvEndDoc must not receive a pointer to the old one.
    surface_ = nullptr;
    entry<DrvDisableSurfaceFn>(ddi::kIndexDisableSurface)(instance_);
    surface_handle_ = nullptr;
    entry<DrvDisablePDEVFn>(ddi::kIndexDisablePDEV)(instance_);
    EngDeleteDevice(device_);
    // The members must name the new instance before enable_surface() runs, since that asks
    // instance_ for the surface.
    device_ = device;
    instance_ = fresh;
    devmode_ = std::move(fresh_devmode);
    caps_ = caps;
    devinfo_ = devinfo;
    if (auto enabled = enable_surface(); !enabled) {
        // Without a surface nothing more can be drawn: the document cannot go on.
        const std::string why = enabled.message();
        abort_doc();
        return host::Error{why + "; the document was abandoned"};
    }
    return {};
}

// The order matters: the document is aborted while surface and instance still exist, the surface
// goes before its instance, the instance before its device, and the module after the last driver
// call. The printer handle is closed last because the driver and the abort query were given it.
// Handles are tested and then cleared, so a repeated call finds nothing to release.
void PrintSession::Impl::close() {
    abort_doc();
    if (surface_ != nullptr) {
        EngUnlockSurface(surface_);
        surface_ = nullptr;
    }
    if (instance_ != nullptr) {
        if (surface_handle_ != nullptr) {
            entry<DrvDisableSurfaceFn>(ddi::kIndexDisableSurface)(instance_);
            surface_handle_ = nullptr;
        }
        entry<DrvDisablePDEVFn>(ddi::kIndexDisablePDEV)(instance_);
        instance_ = nullptr;
    }
    if (device_ != nullptr) {
        EngDeleteDevice(device_);
        device_ = nullptr;
    }
    if (driver_enabled_ && disable_driver_ != nullptr) {
        disable_driver_();
    }
    driver_enabled_ = false;
    entries_.clear();
    if (driver_ != nullptr) {
        host::free_module(driver_);
        driver_ = nullptr;
    }
    if (printer_ != spooler::PrinterHandle::None) {
        spooler::close_printer(printer_);
        printer_ = spooler::PrinterHandle::None;
    }
}

// When the driver has no escape function or the surface is gone, a default result with no output
// comes back instead of an error.
EscapeResult PrintSession::Impl::escape(std::uint32_t number, std::span<const std::uint8_t> input,
                                        std::uint32_t output_size) {
    EscapeResult result;
    const auto fn = entry<DrvEscapeFn>(ddi::kIndexEscape);
    if (fn == nullptr || surface_ == nullptr) {
        return result;
    }
    // The buffer is zero-filled and keeps the requested size even if the driver writes less. Empty
    // input or output is passed as a null pointer with size 0.
    result.output.resize(output_size);
    result.result = fn(surface_, number, static_cast<std::uint32_t>(input.size()),
                       input.empty() ? nullptr : input.data(), output_size,
                       result.output.empty() ? nullptr : result.output.data());
    return result;
}

host::Status PrintSession::Impl::start_doc(std::u16string_view title) {
    if (in_doc_) {
        return host::Error{"a document is already open on \"" + utf8(printer_name_) + "\""};
    }
    if (surface_ == nullptr) {
        return host::Error{"the session lost its band surface; no document can start"};
    }
    spooler::DocInfo doc;
    doc.document_name = title;
    // A job number of 0 means the spooler refused; in_doc_ is still false then, so there is
    // nothing to abort.
    job_id_ = spooler::start_doc_printer(printer_, doc);
    if (job_id_ == 0) {
        return host::Error{"the spooler started no job on \"" + utf8(printer_name_) + "\" (port " + port_text() +
                     "): " + error_code_text()};
    }
    // Set before DrvStartDoc, because the spooler job already exists: if the driver refuses,
    // fail_document() relies on this flag to abort that job.
    in_doc_ = true;
    page_index_ = 0;
    // A view need not end in a null character, so the driver gets a terminated copy; an empty
    // title is passed as null.
    const std::u16string name(title);
    if (entry<DrvStartDocFn>(ddi::kIndexStartDoc)(surface_, name.empty() ? nullptr : name.c_str(), job_id_) == 0) {
        return fail_document("DrvStartDoc");
    }
    return {};
}

// Runs one page in fixed order: spooler page start, driver page start, band walk, driver page
// send, spooler page end. From the cancellation test onwards a failure abandons the whole
// document, so callers can tell the two kinds of error apart by in_document().
host::Result<PageReport> PrintSession::Impl::print_page(const Page& page) {
    if (!in_doc_) {
        return host::Error{"no document is open on \"" + utf8(printer_name_) + "\""};
    }
    // A page that cannot be drawn is refused before the driver sees it; the document goes on.
    auto player = PagePlayer::prepare(page, device_, {caps_.HorzRes, caps_.VertRes});
    if (!player) {
        return host::Error{"page " + std::to_string(page_index_ + 1) + ": " + player.message()};
    }
    const std::string page_name = "page " + std::to_string(page_index_ + 1);
    if (cancelled()) {
        return fail_document(page_name);
    }
    if (!spooler::start_page_printer(printer_)) {
        return fail_document("the spooler's start of " + page_name);
    }
    if (entry<DrvStartPageFn>(ddi::kIndexStartPage)(surface_) == 0) {
        return fail_document("DrvStartPage of " + page_name);
    }
    PageReport report;
    EngPoint origin{};
    if (entry<DrvStartBandingFn>(ddi::kIndexStartBanding)(surface_, &origin) == 0) {
        return fail_document("DrvStartBanding of " + page_name);
    }
    const auto next_band = entry<DrvNextBandFn>(ddi::kIndexNextBand);
    // The driver ends the walk by setting both coordinates to -1. If DrvStartBanding gives (0,0)
    // and DrvNextBand then gives (0,512) and (-1,-1), two bands are drawn and reported. A first
    // origin of (-1,-1) means a page without bands, which is still sent.
    while (!(origin.x == -1 && origin.y == -1)) {
        // Tested before drawing, so 65536 bands pass and a further one fails.
        if (report.band_origins.size() >= kMaxBandsPerPage) {
            return fail_document("the band walk of " + page_name + " (more than " +
                                 std::to_string(kMaxBandsPerPage) + " bands)");
        }
        // Asked again for each band so that a cancelled job stops partway through a long page.
        if (cancelled()) {
            return fail_document(page_name);
        }
        report.band_origins.push_back(origin);
        if (auto played = (*player)->play(surface_, origin); !played) {
            return fail_document(page_name + ": " + played.message());
        }
        // The observer has to run before DrvNextBand, which takes the surface over for output and
        // the next band; afterwards the pixels may no longer be those of this origin.
        if (options_.band_observer) {
            options_.band_observer(page_index_, origin, *surface_);
        }
        if (next_band(surface_, &origin) == 0) {
            return fail_document("DrvNextBand of " + page_name);
        }
    }
    if (entry<DrvSendPageFn>(ddi::kIndexSendPage)(surface_) == 0) {
        return fail_document("DrvSendPage of " + page_name);
    }
    if (!spooler::end_page_printer(printer_)) {
        return fail_document("the spooler's end of " + page_name);
    }
    // Counted after the spooler has accepted the page's end, so page_index_ covers completed
    // pages.
    ++page_index_;
    return report;
}

// Ends the driver's side first, since the driver may still write output in DrvEndDoc, then judges
// the job's size, and finally hands the job to the port. Whichever way it returns after the
// opening check, the document is no longer open.
host::Status PrintSession::Impl::end_doc() {
    if (!in_doc_) {
        return host::Error{"no document is open on \"" + utf8(printer_name_) + "\""};
    }
    // Sampled before DrvEndDoc because a playback document is printed inside that call. If the
    // counter goes from 3 to 4 meanwhile, the pages were delivered by another document.
    const std::uint64_t delivered_before = g_delivered_documents.load();
    if (entry<DrvEndDocFn>(ddi::kIndexEndDoc)(surface_, 0) == 0) {
        return fail_document("DrvEndDoc");
    }
    // A driver in a metafile mode hands the recorded pages to a playback module at its
    // document's end, which prints them as a document of its own: the job here then
    // holds nothing, by design, and goes.
    const bool played_elsewhere = g_delivered_documents.load() != delivered_before;
    if (cancelled()) {
        return fail_document("the document's end");
    }
    // Pages that left no byte in the job were lost, not printed; only a document
    // without pages may end empty. A job whose writes failed says why at its end below.
    if (page_index_ > 0) {
        const auto job = spooler::get_job(printer_, job_id_);
        // A job that cannot be queried or that carries the error status goes on to
        // end_doc_printer, which then supplies the reason.
        if (job && job->size == 0 && (job->status & spooler::kJobStatusError) == 0) {
            if (played_elsewhere) {
                // The driver has already ended its document successfully, so the empty job is
                // dropped directly; abort_doc() would call DrvEndDoc a second time.
                in_doc_ = false;
                job_id_ = 0;
                spooler::abort_printer(printer_);
                return {};
            }
            // Built before abort_doc(), which resets the job number the file name is made from.
            const std::string recorded = recorded_metafiles_note(job_id_);
            abort_doc();
            return host::Error{"the graphics driver wrote no printer data for the document's " +
                         std::to_string(page_index_) + (page_index_ == 1 ? " page" : " pages") +
                         "; nothing was printed" + recorded};
        }
    }
    // Cleared before the spooler call, so that a failed delivery is not followed by an abort of
    // the same document when the session closes.
    in_doc_ = false;
    job_id_ = 0;
    if (!spooler::end_doc_printer(printer_)) {
        const std::uint32_t code = host::last_error();
        if (code == spooler::kErrorPrintCancelled) {
            return host::Error{"the job on \"" + utf8(printer_name_) + "\" was cancelled"};
        }
        host::set_last_error(code);
        return host::Error{"the job was not delivered to the port of \"" + utf8(printer_name_) + "\" (" + port_text() +
                     "): " + error_code_text()};
    }
    // Counted after delivery succeeded; an end_doc() further up the call stack compares this
    // counter to learn that its pages were printed elsewhere.
    ++g_delivered_documents;
    return {};
}

void PrintSession::Impl::abort_doc() {
    if (!in_doc_) {
        return;
    }
    // Cleared first so that a nested or repeated abort returns at once.
    in_doc_ = false;
    // After a failed reset() there may be no surface; the driver is then not told, but the
    // spooler's job is still dropped.
    if (surface_ != nullptr) {
        entry<DrvEndDocFn>(ddi::kIndexEndDoc)(surface_, ddi::kEndDocAbort);
    }
    spooler::abort_printer(printer_);
    job_id_ = 0;
}

host::Error PrintSession::Impl::fail_document(const std::string& what) {
    // Cancellation and last error are both read before abort_doc(), whose driver and spooler calls
    // could change them. Cancellation takes precedence, since a driver call that failed because of
    // it would otherwise be reported as a driver error.
    const bool was_cancelled = cancelled();
    const std::string code = error_code_text();
    abort_doc();
    if (was_cancelled) {
        return host::Error{"the job on \"" + utf8(printer_name_) + "\" was cancelled; the document was abandoned"};
    }
    return host::Error{what + " failed (" + code + "); the document was abandoned"};
}

// ---- the public face -------------------------------------------------------------

PrintSession::PrintSession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PrintSession::~PrintSession() = default;

host::Result<std::unique_ptr<PrintSession>> PrintSession::open(std::u16string_view printer_name,
                                                               const host::Devmode& devmode,
                                                               SessionOptions options) {
    // If opening fails, the implementation object is destroyed on return and its destructor
    // releases whatever had been acquired.
    auto impl = std::make_unique<Impl>();
    if (auto opened = impl->open(printer_name, devmode, std::move(options)); !opened) {
        return host::Error{opened.message()};
    }
    return std::unique_ptr<PrintSession>(new PrintSession(std::move(impl)));
}

// Refers to the session's own data: reset() assigns new values in place, so a held reference shows
// the new mode's capabilities and is valid as long as the session.
const host::DeviceCaps& PrintSession::caps() const { return impl_->caps_; }
const host::Devmode& PrintSession::devmode() const { return impl_->devmode_; }
std::uint32_t PrintSession::job_id() const { return impl_->job_id_; }
bool PrintSession::in_document() const { return impl_->in_doc_; }

EscapeResult PrintSession::escape(std::uint32_t number, std::span<const std::uint8_t> input,
                                  std::uint32_t output_size) {
    return impl_->escape(number, input, output_size);
}
host::Status PrintSession::start_doc(std::u16string_view title) { return impl_->start_doc(title); }
host::Result<PageReport> PrintSession::print_page(const Page& page) { return impl_->print_page(page); }
host::Status PrintSession::end_doc() { return impl_->end_doc(); }
void PrintSession::abort_doc() { impl_->abort_doc(); }
host::Status PrintSession::reset(const host::Devmode& devmode) { return impl_->reset(devmode); }

host::Result<JobReport> print_document(std::u16string_view printer_name, const host::Devmode& devmode,
                                       const Document& document, SessionOptions options) {
    auto session = PrintSession::open(printer_name, devmode, std::move(options));
    if (!session) {
        return host::Error{session.message()};
    }
    PrintSession& s = **session;
    JobReport report;
    // Escapes go out before the document starts, when the surface exists but no job does. Their
    // results are recorded in order and do not stop the print.
    for (const EscapeCall& call : document.escapes) {
        report.escapes.push_back(s.escape(call.number, call.input, call.output_size));
    }
    if (auto started = s.start_doc(document.title); !started) {
        return host::Error{started.message()};
    }
    // Has to be copied now, because end_doc() sets the session's job number back to 0.
    report.job_id = s.job_id();
    for (const Page& page : document.pages) {
        auto printed = s.print_page(page);
        if (!printed) {
            // Needed for a page refused before the driver saw it, which leaves the document open;
            // after other failures the document is already gone and this does nothing.
            s.abort_doc();
            return host::Error{printed.message()};
        }
        report.pages.push_back(std::move(*printed));
    }
    if (auto ended = s.end_doc(); !ended) {
        return host::Error{ended.message()};
    }
    return report;
}

}  // namespace printrun
