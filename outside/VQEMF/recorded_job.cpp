/*
 * Parses the spool and shadow files from byte spans into a job, copying out what it keeps so the
 * result does not depend on the input buffers. Small helpers read integers and texts with bounds
 * checks; read_shadow follows offsets in a header, while read_spool checks a header and then walks
 * a chain of records, assembling one page at a time. The first inconsistency ends the parse with
 * an error, and the public functions then return that error instead of a partly filled result.
 */
#include "recorded_job.h"

#include <cstring>
#include <string>

#include "common/emf_spool.h"

namespace vqemf {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Reads four bytes, lowest first, at any alignment: 34 12 00 00 gives 0x1234. Testing `at` against
// the size first keeps the subtraction from wrapping, and `at + 4` is never compared, so a huge
// offset cannot overflow into range.
std::optional<std::uint32_t> u32_at(Bytes b, std::size_t at) {
    if (at > b.size() || b.size() - at < 4) {
        return std::nullopt;
    }
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

// A terminated UTF-16 text at `at`, inside [0, limit).
std::optional<std::u16string> text_at(Bytes b, std::size_t at, std::size_t limit) {
    std::u16string out;
    limit = std::min(limit, b.size());
    // Both bytes of a unit must lie below the limit, so an odd last byte is never read as half a
    // character. Reaching the limit without a zero unit is a failure, as is a start beyond it.
    for (std::size_t i = at; i + 1 < limit; i += 2) {
        const auto c = static_cast<char16_t>(b[i] | (b[i + 1] << 8));
        if (c == 0) {
            return out;
        }
        // The test follows the terminator check, so a text of exactly kMaxTextUnits units passes
        // if its terminator comes next.
        if (out.size() == kMaxTextUnits) {
            return std::nullopt;
        }
        out += c;
    }
    return std::nullopt;
}

// The caller must have checked that sizeof(m3::DriverDevmode) bytes follow `at`. memcpy is used
// because the offset in the file need not be aligned for the structure.
m3::DriverDevmode devmode_from(Bytes b, std::size_t at) {
    m3::DriverDevmode devmode;
    std::memcpy(&devmode, b.data() + at, sizeof devmode);
    return devmode;
}

host::Error bad(const char* file, const std::string& what) { return host::Error{std::string(file) + ": " + what}; }

host::Status read_shadow(Bytes shadow, RecordedJob& job) {
    // The u32_at results for header fields are dereferenced unchecked below; that relies on this
    // test and on the field offsets lying inside the header.
    if (shadow.size() < m3::kShadowHeaderSize) {
        return bad("shadow file", "shorter than its " + std::to_string(m3::kShadowHeaderSize) + "-byte header");
    }
    auto item_text = [&](std::size_t header_offset) -> host::Result<std::u16string> {
        const std::uint32_t at = *u32_at(shadow, header_offset);
        // Offset 0 stands for an absent item and yields an empty text, not an error. That is
        // acceptable for the document name, while an empty printer name is refused at the end.
        if (at == 0) {
            return std::u16string();
        }
        if (at < m3::kShadowHeaderSize) {
            return bad("shadow file", "item at " + std::to_string(at) + " lies inside the header");
        }
        auto text = text_at(shadow, at, shadow.size());
        if (!text) {
            return bad("shadow file", "the text at " + std::to_string(at) + " is not terminated inside the file");
        }
        return *text;
    };
    auto printer = item_text(m3::kShadowPrinterName);
    if (!printer) {
        return host::Error{printer.message()};
    }
    auto document = item_text(m3::kShadowDocumentName);
    if (!document) {
        return host::Error{document.message()};
    }
    job.printer_name = std::move(*printer);
    job.document_name = std::move(*document);
    const std::uint32_t devmode_at = *u32_at(shadow, m3::kShadowDevmode);
    if (devmode_at != 0) {
        // The order of the tests matters: for offset 1200 in a 1000-byte file the second one
        // stops, whereas 1000 - 1200 would wrap to a huge value and pass the third.
        if (devmode_at < m3::kShadowHeaderSize || devmode_at > shadow.size() ||
            shadow.size() - devmode_at < sizeof(m3::DriverDevmode)) {
            return bad("shadow file", "the device mode at " + std::to_string(devmode_at) + " runs past the file");
        }
        job.devmode = devmode_from(shadow, devmode_at);
    }
    if (job.printer_name.empty()) {
        return bad("shadow file", "names no printer");
    }
    return {};
}

host::Status read_spool(Bytes spool, SpoolContents& job) {
    if (spool.size() < m3::kSpoolFixedHeaderSize) {
        return bad("spool file", "shorter than its header");
    }
    const std::uint32_t version = *u32_at(spool, 0);
    const std::uint32_t header_size = *u32_at(spool, 4);
    if (version != m3::kSpoolVersion) {
        return bad("spool file", "version " + std::to_string(version) + " is not a metafile spool file");
    }
    if (header_size < m3::kSpoolFixedHeaderSize || header_size > spool.size()) {
        return bad("spool file", "header size " + std::to_string(header_size) + " does not fit the file");
    }
    const std::uint32_t document_at = *u32_at(spool, 8);
    const std::uint32_t port_at = *u32_at(spool, 12);
    auto header_text = [&](std::uint32_t at, std::u16string& out) -> host::Status {
        if (at == 0) {
            return {};
        }
        // The limit is the header's size and not the file's, so a text without a terminator cannot
        // run on into the records.
        auto text = at >= m3::kSpoolFixedHeaderSize ? text_at(spool, at, header_size) : std::nullopt;
        if (!text) {
            return bad("spool file", "the header's text at " + std::to_string(at) + " is not inside the header");
        }
        out = std::move(*text);
        return {};
    };
    if (auto s = header_text(document_at, job.document_name); !s) {
        return s;
    }
    if (auto s = header_text(port_at, job.port_name); !s) {
        return s;
    }
    // Records start right after the header. A page is a metafile record, optional device-mode
    // records of which the last one counts, and an end-of-page record; page_open tracks whether a
    // page is being built.
    std::size_t at = header_size;
    RecordedPage page;
    bool page_open = false;
    while (at < spool.size()) {
        const auto type = u32_at(spool, at);
        const auto size = u32_at(spool, at + 4);
        if (!type || !size) {
            return bad("spool file", "a record header at " + std::to_string(at) + " is cut short");
        }
        const std::size_t data = at + 8;
        // Both header reads succeeded, so `data` is at most the file's size and the subtraction
        // cannot wrap.
        if (*size > spool.size() - data) {
            return bad("spool file", "the record at " + std::to_string(at) + " says " + std::to_string(*size) +
                                         " bytes; the file has " + std::to_string(spool.size() - data) + " left");
        }
        job.entries.push_back({at, *type, *size});
        switch (*type) {
            case m3::kSpoolRecordPageMetafile:
                if (page_open) {
                    return bad("spool file", "a page at " + std::to_string(at) + " starts before the last one ended");
                }
                if (job.pages.size() == kMaxPages) {
                    return bad("spool file", "more than " + std::to_string(kMaxPages) + " pages");
                }
                // A moved-from optional still holds a value, so without this reset the previous
                // page's device mode would carry over to a page that has none.
                page = RecordedPage{};
                page.metafile.assign(spool.begin() + data, spool.begin() + data + *size);
                page_open = true;
                break;
            case m3::kSpoolRecordDevmode:
                if (!page_open || *size != sizeof(m3::DriverDevmode)) {
                    return bad("spool file", "a device-mode record at " + std::to_string(at) + " of " +
                                                 std::to_string(*size) + " bytes outside a page");
                }
                page.devmode = devmode_from(spool, data);
                break;
            case m3::kSpoolRecordEndOfPage:
                if (!page_open) {
                    return bad("spool file", "an end of page at " + std::to_string(at) + " with no page");
                }
                job.pages.push_back(std::move(page));
                page_open = false;
                break;
            default:
                return bad("spool file", "unknown record type " + std::to_string(*type) + " at " + std::to_string(at));
        }
        // The size excludes the 8-byte record header: a record at 100 with size 20 has its data at
        // 108 and the next record at 128. Even a record of size 0 advances by 8, so the walk ends.
        at = data + *size;
    }
    if (page_open) {
        return bad("spool file", "the last page has no end");
    }
    return {};
}

}  // namespace

host::Result<SpoolContents> read_spool_file(std::span<const std::uint8_t> spool_file) {
    SpoolContents contents;
    if (auto spool = read_spool(spool_file, contents); !spool) {
        return host::Error{spool.message()};
    }
    return contents;
}

// The names and the job's device mode come from the shadow file; from the spool file just the
// pages are kept, and its own document and port names are dropped. A missing job device mode is
// not an error here, so callers must test for it.
host::Result<RecordedJob> read_recorded_job(std::span<const std::uint8_t> spool_file,
                                            std::span<const std::uint8_t> shadow_file) {
    RecordedJob job;
    if (auto shadow = read_shadow(shadow_file, job); !shadow) {
        return host::Error{shadow.message()};
    }
    auto spool = read_spool_file(spool_file);
    if (!spool) {
        return host::Error{spool.message()};
    }
    job.pages = std::move(spool->pages);
    return job;
}

}  // namespace vqemf
