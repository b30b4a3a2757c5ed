#pragma once
// What a job stream was found to hold: its pages, each with the job-language lines, the
// TIFF header with every directory, the image extent and the page end, and every fault
// with the byte offset where it lies. Offsets count from the first byte of the stream.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace m3::stream {

enum class Severity {
    Fault,  // the printer would get a stream that breaks its contract
    Note,   // legal but worth knowing (rows padded for an odd width)
};

struct Diagnostic {
    Severity severity;
    std::size_t offset;
    std::string message;
};

enum class LineKind {
    Set,             // "@VTL SET <key> = <value>"
    Comment,         // "@VTL COMMENT <text>"
    JobName,         // "@VTL JOB NAME = <name>"
    EnterLanguage,   // "@VTL ENTER LANGUAGE = <language>"
    EndOfJobName,    // "@VTL EOJ NAME = <name>"
    EndOfJob,        // "@VTL EOJ"
    Unknown,
};

// One "@VTL" line. `text` is the line as sent without its CR LF end.
struct JobLine {
    std::size_t offset = 0;
    std::size_t length = 0;  // bytes the line takes, its end included
    LineKind kind = LineKind::Unknown;
    std::string text;
    std::string key;    // SET lines: the setting's name
    std::string value;  // the value, text or name the line carries
    bool well_formed = false;
};

struct TiffEntry {
    std::size_t offset = 0;  // of the 12-byte entry
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint32_t value_field = 0;
    // The values, when they could be read: SHORT and LONG one each, RATIONAL as
    // numerator and denominator; at most kMaxKeptValues are kept.
    std::vector<std::uint32_t> values;
    std::string text;  // ASCII values
    bool values_read = false;
};

inline constexpr std::size_t kMaxKeptValues = 64;

enum class DirectoryRole { First, Next, Private, Second };

// "first directory", ...: as listings and fault messages name it.
inline std::string_view role_name(DirectoryRole role) {
    switch (role) {
        case DirectoryRole::First: return "first directory";
        case DirectoryRole::Next: return "next directory";
        case DirectoryRole::Private: return "private directory";
        case DirectoryRole::Second: return "second directory";
    }
    return "directory";
}

struct TiffDirectory {
    std::size_t offset = 0;              // in the stream
    std::uint32_t tiff_offset = 0;       // from the first byte of the TIFF header
    DirectoryRole role = DirectoryRole::First;
    std::vector<TiffEntry> entries;
    std::uint32_t next = 0;              // next directory, 0 for none
};

struct TiffHeader {
    std::size_t offset = 0;  // of the byte order mark
    std::uint16_t byte_order = 0;
    std::uint16_t magic = 0;
    std::uint32_t first_directory = 0;
    std::vector<TiffDirectory> directories;
    std::size_t length = 0;  // up to the end of the last directory or value it holds
    // From the first directory, when present and readable.
    std::optional<std::uint32_t> width, height, strip_offset, strip_byte_count, rows_per_strip;
};

struct PageEnd {
    std::size_t offset = 0;
    std::optional<std::uint32_t> count;  // missing when the stream ends inside it
};

struct Page {
    std::size_t offset = 0;
    std::size_t end = 0;                // one past the page's last byte
    std::vector<std::size_t> uels;      // every universal exit sequence of the page
    std::vector<JobLine> header_lines;  // before the image, the language switch included
    std::optional<std::string> language;  // of the "ENTER LANGUAGE" line
    std::optional<TiffHeader> tiff;
    std::optional<std::size_t> image_offset;
    std::size_t image_length = 0;
    std::optional<PageEnd> page_end;
    std::vector<JobLine> end_lines;  // the end-of-job block
};

struct Stream {
    std::size_t size = 0;
    std::vector<Page> pages;
    std::vector<Diagnostic> diagnostics;  // in the order found
    bool truncated_diagnostics = false;   // the list stopped at its limit

    std::size_t fault_count() const noexcept {
        std::size_t n = 0;
        for (const Diagnostic& d : diagnostics) n += d.severity == Severity::Fault;
        return n;
    }
    bool ok() const noexcept { return fault_count() == 0 && !truncated_diagnostics; }
};

}  // namespace m3::stream
