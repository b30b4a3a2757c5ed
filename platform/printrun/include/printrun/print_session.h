#pragma once
// The engine side of a print job. A session opens the printer, loads its graphics
// driver from the driver directory and enables it (DrvEnableDriver, DrvEnablePDEV,
// DrvCompletePDEV, DrvEnableSurface); documents then run DrvStartDoc, per page
// DrvStartPage, the band loop and DrvSendPage, and DrvEndDoc, around a spooler job whose
// bytes reach the printer's port when the document ends. Closing disables the surface,
// the instance and the driver, in that order.
//
// Every call reports failure as a value with a message; a job cancelled through the
// spooler ends the document as abandoned: its job and job file are removed, nothing is
// delivered to the port.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_types.h"
#include "host/device_caps.h"
#include "host/devmode.h"
#include "printrun/api.h"
#include "printrun/document.h"
#include "host/result.h"

namespace printrun {

// The graphics driver when the printer's driver name names no module file.
inline constexpr const char16_t* kDefaultDriverFile = u"M3KVGC2K.DLL";

// Called after a page's drawing was played into a band, before the band goes back to
// the driver: the page's number (0-based), the band's origin on the page and the band.
using BandObserver = std::function<void(int page, EngPoint origin, const SURFOBJ& band)>;

struct SessionOptions {
    // Module file of the graphics driver in the driver directory; empty: the printer's
    // driver name when it is a module file name (".dll"), otherwise kDefaultDriverFile.
    std::u16string driver_file;
    BandObserver band_observer;
};

// What an escape answered.
struct EscapeResult {
    std::uint32_t result = 0;
    std::vector<std::uint8_t> output;
};

struct PageReport {
    std::vector<EngPoint> band_origins;
};

class PRINTRUN_API PrintSession {
public:
    // The device mode goes to the driver whole: its public part and the driver's bytes.
    static host::Result<std::unique_ptr<PrintSession>> open(std::u16string_view printer_name,
                                                            const host::Devmode& devmode,
                                                            SessionOptions options = {});
    ~PrintSession();
    PrintSession(const PrintSession&) = delete;
    PrintSession& operator=(const PrintSession&) = delete;

    // The capability record the driver reported; HorzRes by VertRes is the page.
    const host::DeviceCaps& caps() const;
    // The device mode as the driver corrected it.
    const host::Devmode& devmode() const;
    std::uint32_t job_id() const;  // 0 outside a document
    bool in_document() const;

    EscapeResult escape(std::uint32_t number, std::span<const std::uint8_t> input, std::uint32_t output_size);

    // Starts the spooler job and the driver's document.
    host::Status start_doc(std::u16string_view title);
    // DrvStartPage, every band the driver asks for with the page played into it, and
    // DrvSendPage. A failure abandons the document.
    host::Result<PageReport> print_page(const Page& page);
    // DrvEndDoc and the job's delivery to the port.
    host::Status end_doc();
    // Abandons the document: the driver is told, the job and its file are removed.
    void abort_doc();
    // Moves to a new device instance for another device mode, also between the pages
    // of a document, which the new instance carries on (DrvEnablePDEV, DrvCompletePDEV,
    // DrvResetPDEV, the old surface and instance disabled, DrvEnableSurface). On failure
    // the session keeps the instance it had.
    host::Status reset(const host::Devmode& devmode);

    class Impl;

private:
    explicit PrintSession(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

struct JobReport {
    std::uint32_t job_id = 0;
    std::vector<EscapeResult> escapes;  // the answers to the document's escapes
    std::vector<PageReport> pages;
};

// Prints a whole document: a session, the document's escapes, its pages, its end.
PRINTRUN_API host::Result<JobReport> print_document(std::u16string_view printer_name,
                                                    const host::Devmode& devmode, const Document& document,
                                                    SessionOptions options = {});

}  // namespace printrun
