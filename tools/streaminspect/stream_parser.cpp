/*
 * Walks the bytes of a job stream with one cursor, at_, and builds a Stream of pages together with
 * the faults met on the way. The steps of a page run in stream order, and each picks up where the
 * one before left the cursor: job-language lines, TIFF header and image, page end, end-of-job
 * block. A missing piece becomes a fault and the parse goes on, so one damaged page can report
 * several. The outer loop stops at the end of the bytes or once the sink is full.
 */
#include "stream_parser.h"

#include <array>
#include <string>

#include "byte_view.h"
#include "diagnostics.h"
#include "job_lines.h"
#include "printable.h"
#include "tiff_reader.h"

namespace m3::stream {
namespace {

// The explicit length keeps the NUL inside the view; built from the bare literal, "MM\0*" would
// shrink to "MM".
constexpr std::string_view kTiffLittleEndian("II*\0", 4);
// Accepted as a page start although read_tiff refuses it, so that the fault names the byte order
// instead of reporting unknown bytes.
constexpr std::string_view kTiffBigEndian("MM\0*", 4);
// The common beginning of both end-of-job forms, with and without a name.
constexpr std::string_view kEndOfJobPrefix = "@VTL EOJ";
constexpr std::size_t kPageEndCountSize = 4;
// In 4:2:2 two pixels share one pair of chroma samples: 2 luma + 2 chroma bytes for 2 pixels.
constexpr std::uint64_t kYccBytesPerPixel = 2;

// The settings every page header carries, in the order they are sent.
constexpr std::array<std::string_view, 8> kPageSettings = {"COPIES",       "PAPER",      "ORIENTATION", "MEDIATYPE",
                                                           "PRINTQUALITY", "RENDERMODE", "NUP",         "BORDERLESS"};

std::string count_text(std::uint64_t n, std::string_view unit = "bytes") {
    return std::to_string(n) + " " + std::string(unit);
}

class StreamParser {
public:
    explicit StreamParser(std::span<const std::uint8_t> bytes) : bytes_(bytes), sink_(stream_) {}

    // Good for one call per object: the result is moved out of stream_ and the cursor stays where
    // the parse stopped.
    Stream parse() {
        stream_.size = bytes_.size();
        if (bytes_.size() == 0) {
            sink_.fault(0, "the stream is empty: it holds no page");
            return std::move(stream_);
        }
        while (at_ < bytes_.size() && !sink_.full()) {
            if (starts_page(at_)) {
                const std::size_t start = at_;
                parse_page();
                if (at_ <= start) at_ = start + 1;  // cannot happen; keeps the loop finite regardless
                continue;
            }
            skip_unknown_bytes();
        }
        if (stream_.pages.empty() && !sink_.full()) {
            sink_.fault(0, "the stream holds no page");
        }
        return std::move(stream_);
    }

private:
    // A page that lost its exit sequence still counts as a page when it opens with a job-language
    // line or a TIFF header; parse_page then reports the missing sequence.
    bool starts_page(std::size_t at) const {
        return bytes_.starts_with(at, kUel) || bytes_.starts_with(at, kLinePrefix) ||
               bytes_.starts_with(at, kTiffLittleEndian) || bytes_.starts_with(at, kTiffBigEndian);
    }

    void skip_unknown_bytes() {
        // Searching from the next byte makes the cursor advance by at least one. Only an exit
        // sequence ends the skip, so a job line or TIFF header in between is passed over too.
        const auto next = bytes_.find(at_ + 1, kUel);
        const std::size_t end = next.value_or(bytes_.size());
        const std::string sample = "\"" + printable(bytes_.text(at_, std::min<std::size_t>(end - at_, 24)), 24) + "\"";
        if (next) {
            sink_.fault(at_, count_text(end - at_) + " " + sample +
                                 " where a page should begin (skipped up to the next universal exit sequence)");
        } else {
            sink_.fault(at_, count_text(end - at_) + " of trailing garbage " + sample + " after the last page");
        }
        at_ = end;
    }

    void parse_page() {
        Page page;
        page.offset = at_;
        if (bytes_.starts_with(at_, kUel)) {
            page.uels.push_back(at_);
            at_ += kUel.size();
        } else {
            sink_.fault(at_, "missing universal exit sequence (ESC \"%-12345X\") at the start of the page");
        }
        read_header_lines(page);
        read_tiff_and_image(page);
        read_page_end(page);
        page.end = at_;
        stream_.pages.push_back(std::move(page));
    }

    void read_header_lines(Page& page) {
        while (bytes_.starts_with(at_, kLinePrefix)) {
            if (page.header_lines.size() >= kMaxHeaderLines) {
                sink_.fault(at_, "more than " + std::to_string(kMaxHeaderLines) +
                                     " job-language lines without the switch to the page language");
                break;
            }
            JobLine line = read_job_line(bytes_, at_, sink_);
            at_ += line.length;
            if (line.kind == LineKind::EndOfJob || line.kind == LineKind::EndOfJobName) {
                sink_.fault(line.offset, "end-of-job line \"" + printable(line.text) + "\" inside the page header");
            }
            // Worked out before the line is moved into header_lines, because the loop still needs
            // it afterwards.
            const bool switches = line.kind == LineKind::EnterLanguage;
            if (switches) {
                page.language = line.value;
                if (line.value != kPageLanguage) {
                    sink_.fault(line.offset, "unknown page language \"" + printable(line.value) + "\", expected \"" +
                                                 std::string(kPageLanguage) + "\"");
                }
            }
            page.header_lines.push_back(std::move(line));
            if (switches) break;  // what follows is the page language
        }
        for (std::string_view key : kPageSettings) {
            std::size_t seen = 0;
            for (const JobLine& line : page.header_lines) {
                if (line.kind != LineKind::Set || line.key != key) continue;
                // Fires on the second occurrence only, so a setting sent three times gives one
                // fault.
                if (++seen == 2) {
                    sink_.fault(line.offset, "the setting " + std::string(key) + " is sent twice in the page header");
                }
            }
            if (seen == 0) {
                // An absent line has no offset of its own, so the end of the header lines stands
                // in for it.
                sink_.fault(at_, "the page header has no \"@VTL SET " + std::string(key) + " = ...\" line");
            }
        }
        if (!page.language) {
            sink_.fault(at_, "missing language switch \"@VTL ENTER LANGUAGE = " + std::string(kPageLanguage) +
                                 " \" before the TIFF header");
        }
    }

    void read_tiff_and_image(Page& page) {
        if (at_ >= bytes_.size()) {
            sink_.fault(at_, "the stream ends before the page's TIFF header");
            return;
        }
        page.tiff = read_tiff(bytes_, at_, sink_);
        // When no TIFF header was returned, the image is taken to start at the cursor, and
        // whatever stands there counts as image data.
        const std::size_t image_start = page.tiff ? page.tiff->offset + page.tiff->length : at_;
        page.image_offset = image_start;

        // The image ends at "PAGE END": where the header says, else wherever it is.
        std::optional<std::size_t> end;
        const TiffHeader* tiff = page.tiff ? &*page.tiff : nullptr;
        std::optional<std::uint64_t> padded;
        if (tiff && tiff->width && tiff->height) {
            // A 5 x 2 image is sent as 6 x 2 pixels, 24 bytes, against 20 without padding.
            padded = even_width(*tiff->width) * *tiff->height * kYccBytesPerPixel;
        }
        std::optional<std::uint64_t> announced;
        if (tiff && tiff->strip_byte_count) announced = *tiff->strip_byte_count;
        // Pixel data may hold the bytes "PAGE END" by chance, so the lengths known from the header
        // are tried before any search. A length counts only if the marker stands exactly at its
        // end; the padded one has precedence.
        for (std::optional<std::uint64_t> length : {padded, announced}) {
            if (!end && length && bytes_.starts_with(image_start + *length, kPageEndMarker)) {
                end = image_start + static_cast<std::size_t>(*length);
            }
        }
        if (!end) end = bytes_.find(image_start, kPageEndMarker);
        if (!end) {
            sink_.fault(bytes_.size(), "missing \"PAGE END\": the stream ends " +
                                           count_text(bytes_.size() - image_start) + " after the TIFF header");
            // The rest of the stream becomes the image and the cursor lands on the end, which
            // makes read_page_end return at once.
            end = bytes_.size();
        }
        page.image_length = *end - image_start;
        at_ = *end;
        if (tiff) check_image_length(page, *tiff, padded);
    }

    // Compares the length sent with the one announced and the padded one. Relies on image_offset
    // and image_length being set; padded has a value only if width and height do, which is why
    // they are dereferenced under it.
    void check_image_length(const Page& page, const TiffHeader& tiff, std::optional<std::uint64_t> padded) {
        const std::size_t start = *page.image_offset;
        const std::uint64_t length = page.image_length;
        if (!tiff.strip_byte_count) return;
        const std::uint64_t announced = *tiff.strip_byte_count;
        const std::string sent = "the image data is " + count_text(length);
        if (length < announced) {
            sink_.fault(start, sent + ", shorter than StripByteCounts " + std::to_string(announced));
            return;
        }
        const bool odd_width = tiff.width && (*tiff.width & 1u) != 0;
        if (length > announced) {
            // For 5 x 2 pixels with 20 bytes announced, 24 sent bytes are 2 x 2 more and equal the
            // padded size, so this is a note. Any other surplus is a fault.
            if (odd_width && padded && length == *padded && *padded - announced == 2ull * *tiff.height) {
                sink_.note(start, sent + ", 2 x " + std::to_string(*tiff.height) +
                                      " more than StripByteCounts: every row of the odd width " +
                                      std::to_string(*tiff.width) + " is padded to a whole pixel pair");
            } else {
                sink_.fault(start, sent + ", longer than StripByteCounts " + std::to_string(announced));
            }
            return;
        }
        // Sent and announced agree here. A 5 x 2 image with 20 bytes in both still faults, since
        // its padded rows take 24.
        if (padded && length != *padded) {
            sink_.fault(start, sent + " as announced, but rows of the odd width " + std::to_string(*tiff.width) +
                                   " padded to whole pixel pairs take " + count_text(*padded));
        }
    }

    void read_page_end(Page& page) {
        if (!bytes_.starts_with(at_, kPageEndMarker)) return;  // reported with the image
        PageEnd end;
        end.offset = at_;
        end.count = bytes_.u32(at_ + kPageEndMarker.size());
        if (!end.count) {
            sink_.fault(at_ + kPageEndMarker.size(), "the stream ends inside the PAGE END byte count");
            // The cursor goes to the end, so read_end_of_job below reports the missing end-of-job
            // line as well.
            at_ = bytes_.size();
        } else {
            if (*end.count != page.image_length) {
                sink_.fault(at_ + kPageEndMarker.size(), "PAGE END count " + std::to_string(*end.count) +
                                                             " differs from the " + count_text(page.image_length) +
                                                             " of image data sent");
            }
            at_ += kPageEndMarker.size() + kPageEndCountSize;
        }
        page.page_end = end;
        read_end_of_job(page);
    }

    // UEL, "@VTL EOJ NAME = ..." (or "@VTL EOJ"), UEL.
    void read_end_of_job(Page& page) {
        if (at_ >= bytes_.size()) {
            sink_.fault(at_, "missing end-of-job line: the stream ends after PAGE END");
            return;
        }
        const bool uel = bytes_.starts_with(at_, kUel);
        if (!uel || !bytes_.starts_with(at_ + kUel.size(), kEndOfJobPrefix)) {
            sink_.fault(at_, std::string("missing end-of-job line (UEL, \"@VTL EOJ NAME = ...\", UEL) after PAGE END") +
                                 (uel ? "" : "; found \"" + printable(bytes_.text(at_, std::min<std::size_t>(bytes_.size() - at_, 16))) + "\""));
            // Two exit sequences close the page without its line; a third, or a lone
            // one, opens the next page.
            if (uel && bytes_.starts_with(at_ + kUel.size(), kUel)) {
                // Two sequences at the very end of the stream both belong to this page. Two
                // followed by other bytes are split: the first closes this page, the second opens
                // the next. Of three, the first two stay here. A lone sequence leaves the cursor
                // untouched.
                page.uels.push_back(at_);
                at_ += kUel.size();
                if (at_ + kUel.size() == bytes_.size() || bytes_.starts_with(at_ + kUel.size(), kUel)) {
                    page.uels.push_back(at_);
                    at_ += kUel.size();
                }
            }
            return;
        }
        // Both sequences around the end-of-job line belong to this page; the next page has to
        // bring its own.
        page.uels.push_back(at_);
        at_ += kUel.size();
        JobLine line = read_job_line(bytes_, at_, sink_);
        at_ += line.length;
        page.end_lines.push_back(std::move(line));
        if (bytes_.starts_with(at_, kUel)) {
            page.uels.push_back(at_);
            at_ += kUel.size();
        } else {
            sink_.fault(at_, "missing universal exit sequence after the end-of-job line");
        }
    }

    ByteView bytes_;
    Stream stream_;
    // Members are initialised in declaration order, so stream_ has to stay above the sink built
    // from it.
    DiagnosticSink sink_;
    std::size_t at_ = 0;
};

}  // namespace

Stream parse_stream(std::span<const std::uint8_t> bytes) { return StreamParser(bytes).parse(); }

}  // namespace m3::stream
