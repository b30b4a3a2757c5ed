/*
 * Renders a parsed stream as text, without changing it. list_stream walks the pages and gives each
 * piece its own lines, job lines, TIFF directories, image data and page end, with the exit
 * sequences merged in by offset. It then appends list_diagnostics, which can also be used alone,
 * and a closing result line. The small helpers either return a piece of text or append to the
 * `out` string they are given.
 */
#include "stream_listing.h"

#include <algorithm>
#include <cstdio>

#include "printable.h"
#include "tiff_layout.h"
#include "tiff_reader.h"

namespace m3::stream {
namespace {

constexpr std::size_t kListedValues = 8;

std::string format(const char* fmt, auto... args) {
    // Text beyond 255 characters is cut, so strings of unknown length, such as messages and job
    // lines, are appended outside this function.
    char line[256];
    std::snprintf(line, sizeof line, fmt, args...);
    return line;
}

// Ten columns and two blanks make a 12-wide margin, which the "next directory" line imitates with
// an empty %12s.
std::string at(std::size_t offset) { return format("%10zu  ", offset); }

std::string entry_values(const TiffEntry& e) {
    if (!e.values_read) return "(values not readable)";
    std::string out;
    // A TIFF entry holds up to four bytes of values in itself; larger ones lie elsewhere, and
    // their place is shown. Three 2-byte values take 6 bytes, so they get the "[at ...]" prefix.
    // The 64-bit product keeps a huge count from wrapping.
    if (std::uint64_t{type_size(e.type)} * e.count > 4) out = "[at " + std::to_string(e.value_field) + "] ";
    if (e.type == tiff_type::Ascii) return out + "\"" + printable(e.text) + "\"";
    const bool rational = e.type == tiff_type::Rational || e.type == tiff_type::SRational;
    // A rational takes two neighbouring values, numerator and denominator, so eight listed
    // rationals use up sixteen values.
    const std::size_t step = rational ? 2 : 1;
    std::size_t shown = 0;
    for (std::size_t i = 0; i + step <= e.values.size() && shown < kListedValues; i += step, ++shown) {
        if (shown > 0) out += ' ';
        out += std::to_string(e.values[i]);
        if (rational) out += "/" + std::to_string(e.values[i + 1]);
    }
    // `shown` counts rationals as one each, as the entry's count does. The dots also appear when
    // fewer values were kept than the entry declares.
    if (e.count > shown) out += " ...";
    if (e.tag == tiff_tag::PrivateDirectory || e.tag == tiff_tag::SecondDirectory) out += " (directory offset)";
    return out;
}

void list_line(std::string& out, const JobLine& line) {
    out += at(line.offset) + printable(line.text, 200) + "\n";
}

void list_tiff(std::string& out, const TiffHeader& tiff) {
    out += at(tiff.offset) + format("TIFF header: byte order \"%c%c\", magic %u, first directory at %u, %zu bytes\n",
                                    tiff.byte_order & 0xFF, tiff.byte_order >> 8, tiff.magic, tiff.first_directory,
                                    tiff.length);
    for (const TiffDirectory& dir : tiff.directories) {
        out += at(dir.offset) + format("  %s at TIFF offset %u: %zu entries\n", std::string(role_name(dir.role)).c_str(),
                                       dir.tiff_offset, dir.entries.size());
        for (const TiffEntry& e : dir.entries) {
            const std::string_view name = tag_name(e.tag);
            const std::string_view type = type_name(e.type);
            // The views are copied into strings because %s needs a terminating zero; those
            // temporaries live until the whole statement ends, after format has used them.
            out += at(e.offset) + format("    %5u %-26s %-9s %6u  ", e.tag, name.empty() ? "-" : std::string(name).c_str(),
                                         type.empty() ? std::to_string(e.type).c_str() : std::string(type).c_str(),
                                         e.count) +
                   entry_values(e) + "\n";
        }
        // In TIFF a next offset of 0 ends the chain of directories.
        out += format("%12s    next directory: %s\n", "",
                      dir.next == 0 ? "none" : ("TIFF offset " + std::to_string(dir.next)).c_str());
    }
}

void list_image(std::string& out, const Page& page) {
    if (!page.image_offset) return;
    out += at(*page.image_offset) + "image data: " + std::to_string(page.image_length) + " bytes";
    if (page.tiff && page.tiff->width && page.tiff->height) {
        const std::uint32_t w = *page.tiff->width, h = *page.tiff->height;
        // The expected size stands beside the actual one for comparison: 5 x 2 pixels give rows of
        // 6 and 24 bytes. The casts match %llu.
        out += format(", %u x %u pixels, YCbCr 4:2:2 rows of %llu pixels (%llu bytes expected)", w, h,
                      static_cast<unsigned long long>(even_width(w)),
                      static_cast<unsigned long long>(even_width(w) * h * 2));
    }
    if (page.tiff && page.tiff->strip_byte_count) {
        out += format(", StripByteCounts %u", *page.tiff->strip_byte_count);
    }
    out += "\n";
}

}  // namespace

std::string list_diagnostics(const Stream& stream) {
    std::string out;
    // The parser finds some faults only after it has read past them (a page end's count
    // once the image is measured); the list reads in stream order.
    std::vector<Diagnostic> sorted = stream.diagnostics;
    // A stable sort keeps diagnostics at the same offset in the order they were found. It works on
    // a copy, as the stream is const.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.offset < b.offset; });
    for (const Diagnostic& d : sorted) {
        out += format("  offset %zu: %s: ", d.offset, d.severity == Severity::Fault ? "fault" : "note") + d.message +
               "\n";
    }
    if (stream.truncated_diagnostics) out += "  (more faults follow; the list stops here)\n";
    return out;
}

std::string list_stream(const Stream& stream) {
    std::string out = format("job stream: %zu bytes, %zu page%s\n", stream.size, stream.pages.size(),
                             stream.pages.size() == 1 ? "" : "s");
    for (std::size_t n = 0; n < stream.pages.size(); ++n) {
        const Page& page = stream.pages[n];
        out += format("page %zu: bytes %zu to %zu\n", n + 1, page.offset, page.end);
        std::size_t next_uel = 0;
        // Exit sequences are listed where they fall between the other pieces.
        auto uels_before = [&](std::size_t offset) {
            // Relies on page.uels being in ascending order. With sequences at 0 and 900, a line at
            // 9 brings out the first, while the second waits for a piece beyond 900.
            while (next_uel < page.uels.size() && page.uels[next_uel] < offset) {
                out += at(page.uels[next_uel++]) + "<UEL> ESC %-12345X\n";
            }
        };
        for (const JobLine& line : page.header_lines) {
            uels_before(line.offset);
            list_line(out, line);
        }
        if (page.tiff) {
            uels_before(page.tiff->offset);
            list_tiff(out, *page.tiff);
        }
        list_image(out, page);
        if (page.page_end) {
            uels_before(page.page_end->offset);
            out += at(page.page_end->offset) + "PAGE END, image bytes " +
                   (page.page_end->count ? std::to_string(*page.page_end->count) : std::string("(cut off)")) + "\n";
        }
        for (const JobLine& line : page.end_lines) {
            uels_before(line.offset);
            list_line(out, line);
        }
        // Brings out the sequences that follow the page's last piece.
        uels_before(SIZE_MAX);
    }
    const std::size_t faults = stream.fault_count();
    if (!stream.diagnostics.empty()) {
        out += "faults and notes:\n" + list_diagnostics(stream);
    }
    // Notes alone leave a stream sound. A list that was cut short does not, because the dropped
    // entries may include faults.
    out += faults == 0 && !stream.truncated_diagnostics ? "result: the stream is sound\n"
                                                        : format("result: %zu fault%s\n", faults, faults == 1 ? "" : "s");
    return out;
}

}  // namespace m3::stream
