#pragma once
// What an application prints with: a device context for a printer. Drawing between
// start_page and end_page is recorded for the page in page coordinates (device pixels of
// the printable page); end_page hands the page to the print session, which plays it
// band by band through the graphics driver. Escapes go to the driver at once.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "printrun/api.h"
#include "printrun/document.h"
#include "printrun/print_session.h"
#include "host/result.h"

namespace printrun {

class PRINTRUN_API PrinterDC {
public:
    static host::Result<std::unique_ptr<PrinterDC>> create(std::u16string_view printer_name,
                                                           const host::Devmode& devmode,
                                                           SessionOptions options = {});

    // The printable page in device pixels.
    EngSize page_size() const;
    PrintSession& session() { return *session_; }

    host::Status start_doc(std::u16string_view title);
    host::Status start_page();
    host::Status end_page();
    host::Status end_doc();
    void abort_doc();
    // A new device mode, before a document or between its pages (not while a page is open).
    host::Status reset(const host::Devmode& devmode);

    // Drawing on the open page; without one, an error and nothing is recorded.
    host::Status draw_image(const Image24& image, EngRect target);
    host::Status fill_rect(EngRect rect, const Brush& brush);
    host::Status fill_polygon(std::span<const EngPoint> points, const Brush& brush, bool winding = false);
    host::Status draw_line(EngPoint from, EngPoint to, std::uint32_t color, std::int32_t width = 1);
    host::Status draw_text(std::u16string_view text, EngPoint origin, std::string_view face, std::int32_t size,
                           std::uint32_t color);
    host::Status fill_gradient(EngRect rect, std::uint32_t from, std::uint32_t to, bool vertical = false);

    // DrvEscape on the driver (for instance the photo-information escape 30000).
    EscapeResult escape(std::uint32_t number, std::span<const std::uint8_t> input, std::uint32_t output_size = 0);

    // Pages ended in the current or last document, with the bands each was played into.
    const std::vector<PageReport>& pages() const { return pages_; }

private:
    explicit PrinterDC(std::unique_ptr<PrintSession> session) : session_(std::move(session)) {}
    host::Status record(DrawOp op);

    std::unique_ptr<PrintSession> session_;
    bool page_open_ = false;
    Page page_;
    std::vector<PageReport> pages_;
};

}  // namespace printrun
