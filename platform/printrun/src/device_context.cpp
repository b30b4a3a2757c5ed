/*
 * Collects a page's drawing calls in memory and hands the finished page to a PrintSession. The
 * order is start_doc, then start_page, drawing and end_page for each page, then end_doc;
 * page_open_ guards the page part of it. Each drawing method builds a DrawOp and passes it to
 * record(), so a bad argument is reported at the call that made it and not when the page prints.
 */
#include "printrun/device_context.h"

#include "page_playback.h"

namespace printrun {

host::Result<std::unique_ptr<PrinterDC>> PrinterDC::create(std::u16string_view printer_name,
                                                           const host::Devmode& devmode, SessionOptions options) {
    auto session = PrintSession::open(printer_name, devmode, std::move(options));
    if (!session) {
        return host::Error{session.message()};
    }
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<PrinterDC>(new PrinterDC(std::move(*session)));
}

EngSize PrinterDC::page_size() const { return {session_->caps().HorzRes, session_->caps().VertRes}; }

host::Status PrinterDC::start_doc(std::u16string_view title) {
    // Reports of the previous document stay readable through pages() until this point.
    pages_.clear();
    page_open_ = false;
    return session_->start_doc(title);
}

host::Status PrinterDC::start_page() {
    if (!session_->in_document()) {
        return host::Error{"start_page: no document is open"};
    }
    if (page_open_) {
        return host::Error{"start_page: a page is already open"};
    }
    page_open_ = true;
    page_ = Page{};
    return {};
}

host::Status PrinterDC::end_page() {
    if (!page_open_) {
        return host::Error{"end_page: no page is open"};
    }
    // Cleared before printing, so a page that fails is dropped and cannot be ended a second time.
    // Only a printed page adds a report to pages_.
    page_open_ = false;
    auto printed = session_->print_page(page_);
    page_ = Page{};
    if (!printed) {
        return host::Error{printed.message()};
    }
    pages_.push_back(std::move(*printed));
    return {};
}

host::Status PrinterDC::end_doc() {
    if (page_open_) {
        // An application that forgets its last end_page still gets the page printed.
        if (auto ended = end_page(); !ended) {
            // The session's end_doc is skipped here, because a failed print_page has already
            // abandoned the document.
            return ended;
        }
    }
    return session_->end_doc();
}

void PrinterDC::abort_doc() {
    page_open_ = false;
    page_ = Page{};
    session_->abort_doc();
}

host::Status PrinterDC::reset(const host::Devmode& devmode) {
    // Recorded operations are in device pixels of the current mode, so the mode must not change
    // beneath them.
    if (page_open_) {
        return host::Error{"reset: a page is open; end it first"};
    }
    return session_->reset(devmode);
}

host::Status PrinterDC::record(DrawOp op) {
    if (!page_open_) {
        return host::Error{"drawing needs an open page"};
    }
    // A refused operation leaves the page open and unchanged, and later drawing can go on.
    if (auto checked = check_op(op); !checked) {
        return checked;
    }
    page_.ops.push_back(std::move(op));
    return {};
}

// The operation holds its own copy of the pixels, so the caller may change or free the image
// before end_page. Brushes, points and text are copied in the same way.
host::Status PrinterDC::draw_image(const Image24& image, EngRect target) { return record(DrawImage{image, target}); }

host::Status PrinterDC::fill_rect(EngRect rect, const Brush& brush) { return record(FillRect{rect, brush}); }

host::Status PrinterDC::fill_polygon(std::span<const EngPoint> points, const Brush& brush, bool winding) {
    return record(FillPolygon{{points.begin(), points.end()}, brush, winding});
}

host::Status PrinterDC::draw_line(EngPoint from, EngPoint to, std::uint32_t color, std::int32_t width) {
    return record(DrawLine{from, to, color, width});
}

host::Status PrinterDC::draw_text(std::u16string_view text, EngPoint origin, std::string_view face, std::int32_t size,
                                  std::uint32_t color) {
    return record(DrawText{std::string(face), size, color, origin, std::u16string(text)});
}

host::Status PrinterDC::fill_gradient(EngRect rect, std::uint32_t from, std::uint32_t to, bool vertical) {
    return record(FillGradient{rect, from, to, vertical});
}

EscapeResult PrinterDC::escape(std::uint32_t number, std::span<const std::uint8_t> input, std::uint32_t output_size) {
    return session_->escape(number, input, output_size);
}

}  // namespace printrun
