/*
 * Reads the TIFF header at a given stream offset and follows its directories through a queue of
 * pending offsets. While reading, it tracks the furthest byte that a directory or value reaches,
 * which becomes the header's length and tells the caller where the image starts. The checks run
 * after the reading: first those on each directory alone, then those on the first directory's
 * values, then the private directory against the image size. Nothing is returned when the byte
 * order mark is cut off or is not "II"; later faults still give a partly filled header.
 */
#include "tiff_reader.h"

#include <algorithm>
#include <string>

#include "printable.h"
#include "tiff_layout.h"

namespace m3::stream {
namespace {

// Both bytes are the same, so the mark compares equal in whichever byte order it is read.
constexpr std::uint16_t kLittleEndian = 0x4949;  // "II"
constexpr std::uint16_t kBigEndian = 0x4D4D;     // "MM"
constexpr std::uint16_t kMagic = 42;
// Also the lowest offset a directory or an outside value may have, since anything lower would
// overlap the header.
constexpr std::uint32_t kHeaderFixedSize = 8;    // byte order, magic, first directory
// Tag 2, type 2, count 4 and value field 4 bytes.
constexpr std::size_t kEntrySize = 12;
// Longer text is cut for the listing, but its full length still counts towards the header's
// extent.
constexpr std::size_t kMaxTextKept = 256;
constexpr std::uint64_t kYccBytesPerPixel = 2;

// Gives "tag 256 ImageWidth" for a tag with a rule and just "tag 700" for one without.
std::string tag_label(std::uint16_t tag) {
    const std::string_view name = tag_name(tag);
    return "tag " + std::to_string(tag) + (name.empty() ? std::string() : " " + std::string(name));
}

std::string type_label(std::uint16_t type) {
    const std::string_view name = type_name(type);
    return name.empty() ? "type " + std::to_string(type) : std::string(name);
}

// Reads one header per object. Offsets inside the file format count from the TIFF header, while
// reported ones count from the stream, so base_ is added whenever a fault or a stored offset is
// made.
class TiffReader {
public:
    // Needs at to be no larger than the stream, as subspan requires; read_tiff checks this. The
    // view runs to the end of the stream because the header's length is not known yet.
    TiffReader(const ByteView& stream, std::size_t at, DiagnosticSink& sink)
        : base_(at), tiff_(stream.bytes().subspan(at)), sink_(sink) {}

    std::optional<TiffHeader> read();

private:
    struct Pending {
        std::uint32_t offset;
        DirectoryRole role;
        // A bad offset is reported at the field that holds it, as the target may lie outside the
        // stream.
        std::size_t pointer_at;  // the stream offset of the field that points here
    };

    void read_directory(Pending p);  // by value: reading queues more
    void read_values(TiffEntry& e);
    void check_directory(const TiffDirectory& dir);
    void check_first_directory_values(const TiffDirectory& dir);
    void check_private_directory_values(const TiffDirectory& dir);
    // The extent only grows and is capped at the bytes present. A directory of 17 entries at
    // offset 8 ends at 8 + 2 + 17 x 12 + 4 = 218; an 8-byte value stored there moves the extent to
    // 226.
    void extend(std::uint64_t end) { extent_ = std::max<std::uint64_t>(extent_, std::min<std::uint64_t>(end, tiff_.size())); }

    std::size_t base_;
    ByteView tiff_;
    DiagnosticSink& sink_;
    TiffHeader header_;
    std::vector<Pending> pending_;
    // TIFF offsets of the directories already begun, which is what stops a chain that points back
    // into itself.
    std::vector<std::uint32_t> visited_;
    // Starts at 8 because the fixed header takes its bytes even when no directory can be read.
    std::uint64_t extent_ = kHeaderFixedSize;
};

// With a repeated tag the first entry wins, so the value checks look at that one. The pointer
// refers into dir.entries and holds as long as that vector is unchanged.
const TiffEntry* find_entry(const TiffDirectory& dir, std::uint16_t tag) {
    for (const TiffEntry& e : dir.entries) {
        if (e.tag == tag) return &e;
    }
    return nullptr;
}

// The single SHORT or LONG value of an entry, when it has one.
std::optional<std::uint32_t> single_value(const TiffDirectory& dir, std::uint16_t tag) {
    const TiffEntry* e = find_entry(dir, tag);
    // The values can be empty after a successful read, when the count is 0. An entry with several
    // values yields its first; the wrong count is reported by check_directory.
    if (e == nullptr || !e->values_read || e->values.empty() ||
        (e->type != tiff_type::Short && e->type != tiff_type::Long)) {
        return std::nullopt;
    }
    return e->values.front();
}

std::optional<TiffHeader> TiffReader::read() {
    header_.offset = base_;
    const auto order = tiff_.u16(0);
    if (!order) {
        sink_.fault(base_, "the stream ends inside the TIFF header's byte order mark");
        return std::nullopt;
    }
    header_.byte_order = *order;
    if (*order == kBigEndian) {
        sink_.fault(base_, "TIFF header is big-endian (\"MM\"); the printer reads only little-endian (\"II\")");
        return std::nullopt;
    }
    if (*order != kLittleEndian) {
        sink_.fault(base_, "bad TIFF byte order mark \"" + printable(tiff_.text(0, 2)) + "\", expected \"II\"");
        return std::nullopt;
    }
    const auto magic = tiff_.u16(2);
    const auto first = tiff_.u32(4);
    if (!magic || !first) {
        sink_.fault(base_, "the stream ends inside the 8-byte TIFF header");
        // The length covers the remaining bytes, so the caller places the image start at the end
        // of the stream.
        header_.length = tiff_.size();
        return header_;
    }
    header_.magic = *magic;
    header_.first_directory = *first;
    // A wrong magic is reported but does not stop the reading; the directories may still be sound
    // enough to list.
    if (*magic != kMagic) {
        sink_.fault(base_ + 2, "bad TIFF magic " + std::to_string(*magic) + ", expected 42");
    }
    if (*first == 0) {
        sink_.fault(base_ + 4, "TIFF header has no first directory (offset 0)");
    } else {
        pending_.push_back({*first, DirectoryRole::First, base_ + 4});
    }
    // Breadth first, so the directories are listed in the order a reader meets them.
    for (std::size_t next = 0; next < pending_.size(); ++next) {
        // Counts directories that were read, not offsets that were queued, so rejected offsets use
        // up nothing. Indexing is needed because read_directory appends to pending_, which can
        // move its elements.
        if (header_.directories.size() >= kMaxDirectories) {
            sink_.fault(pending_[next].pointer_at,
                        "more than " + std::to_string(kMaxDirectories) + " TIFF directories; the rest is not read");
            break;
        }
        read_directory(pending_[next]);
    }
    for (const TiffDirectory& dir : header_.directories) {
        check_directory(dir);
    }
    // The first directory is queued before the others, and nothing else gets queued if it is
    // rejected, so a list that is not empty starts with it.
    if (!header_.directories.empty() && header_.directories.front().role == DirectoryRole::First) {
        const TiffDirectory& first_dir = header_.directories.front();
        // These fields must be filled before the two value checks below, which compare other
        // entries with them.
        header_.width = single_value(first_dir, tiff_tag::ImageWidth);
        header_.height = single_value(first_dir, tiff_tag::ImageLength);
        header_.strip_offset = single_value(first_dir, tiff_tag::StripOffsets);
        header_.strip_byte_count = single_value(first_dir, tiff_tag::StripByteCounts);
        header_.rows_per_strip = single_value(first_dir, tiff_tag::RowsPerStrip);
        check_first_directory_values(first_dir);
    }
    for (const TiffDirectory& dir : header_.directories) {
        if (dir.role == DirectoryRole::Private) check_private_directory_values(dir);
    }
    header_.length = static_cast<std::size_t>(extent_);
    // The extent is final only now that all reading is done. If the directories and their values
    // end at 500, StripOffsets has to be 500 too.
    if (header_.strip_offset && *header_.strip_offset != header_.length) {
        // Cannot be null: strip_offset was taken from this same entry.
        const TiffEntry* e = find_entry(header_.directories.front(), tiff_tag::StripOffsets);
        sink_.fault(e->offset, "StripOffsets " + std::to_string(*header_.strip_offset) +
                                   " does not point right after the TIFF header, which ends at " +
                                   std::to_string(header_.length));
    }
    return header_;
}

void TiffReader::read_directory(Pending p) {
    const std::string what = std::string(role_name(p.role)) + " at TIFF offset " + std::to_string(p.offset);
    // An offset of 0 in a private or second directory entry is caught here as well, being below 8.
    if (p.offset < kHeaderFixedSize || !tiff_.has(p.offset, 2)) {
        sink_.fault(p.pointer_at, std::string(role_name(p.role)) + " offset " + std::to_string(p.offset) +
                                      " is out of range (the TIFF data holds " + std::to_string(tiff_.size()) +
                                      " bytes)");
        return;
    }
    if (std::find(visited_.begin(), visited_.end(), p.offset) != visited_.end()) {
        sink_.fault(p.pointer_at, std::string(role_name(p.role)) + " offset " + std::to_string(p.offset) +
                                      " leads to a directory already read: the directories form a loop");
        return;
    }
    // Recorded before the size check, so a second pointer to a directory that runs past the end is
    // refused as already read.
    visited_.push_back(p.offset);
    const std::uint16_t count = *tiff_.u16(p.offset);
    // Two bytes of count, 12 per entry and 4 for the next offset: 17 entries take 210. Once this
    // range is known to be present, the reads of the directory's fields below can be dereferenced
    // without a test.
    const std::uint64_t size = 2 + kEntrySize * count + 4;
    if (!tiff_.has(p.offset, size)) {
        sink_.fault(base_ + p.offset, what + " with " + std::to_string(count) +
                                          " entries runs past the end of the stream");
        return;
    }
    // Uses the full entry count, so the extent stays right even when only part of the entries is
    // kept.
    extend(p.offset + size);
    TiffDirectory dir;
    dir.offset = base_ + p.offset;
    dir.tiff_offset = p.offset;
    dir.role = p.role;
    if (count > kMaxEntries) {
        sink_.fault(base_ + p.offset, what + " has " + std::to_string(count) + " entries; only the first " +
                                          std::to_string(kMaxEntries) + " are read");
    }
    const std::size_t kept = std::min<std::size_t>(count, kMaxEntries);
    dir.entries.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        const std::size_t at = p.offset + 2 + kEntrySize * i;
        TiffEntry e;
        e.offset = base_ + at;
        e.tag = *tiff_.u16(at);
        e.type = *tiff_.u16(at + 2);
        e.count = *tiff_.u32(at + 4);
        e.value_field = *tiff_.u32(at + 8);
        // An entry whose values cannot be read is still kept, with values_read left false.
        read_values(e);
        // Queued from the raw value field whatever the entry's type or count; check_directory
        // reports those when they are wrong. The pointer lies 8 bytes into the entry.
        if (e.tag == tiff_tag::PrivateDirectory || e.tag == tiff_tag::SecondDirectory) {
            const auto role = e.tag == tiff_tag::PrivateDirectory ? DirectoryRole::Private : DirectoryRole::Second;
            pending_.push_back({e.value_field, role, e.offset + 8});
        }
        dir.entries.push_back(std::move(e));
    }
    // The next offset follows the last entry announced, not the last one kept.
    dir.next = *tiff_.u32(p.offset + 2 + kEntrySize * count);
    if (dir.next != 0) {
        pending_.push_back({dir.next, DirectoryRole::Next, base_ + p.offset + 2 + kEntrySize * count});
    }
    header_.directories.push_back(std::move(dir));
}

void TiffReader::read_values(TiffEntry& e) {
    const std::size_t unit = type_size(e.type);
    if (unit == 0) {
        sink_.fault(e.offset, tag_label(e.tag) + " has the unknown field type " + std::to_string(e.type));
        return;
    }
    // Widened to 64 bits because the count may be up to 4294967295 and a value up to 8 bytes.
    const std::uint64_t total = std::uint64_t{unit} * e.count;
    // Up to 4 bytes sit in the value field itself, 8 bytes into the entry; beyond that the field
    // holds an offset. Two SHORTs (4 bytes) are inline, three (6 bytes) are elsewhere.
    std::uint64_t at = e.offset - base_ + 8;
    if (total > 4) {
        at = e.value_field;
        if (at < kHeaderFixedSize || !tiff_.has(at, total)) {
            sink_.fault(e.offset, "the " + std::to_string(total) + " value bytes of " + tag_label(e.tag) +
                                      " at TIFF offset " + std::to_string(e.value_field) +
                                      " lie outside the stream");
            return;
        }
        extend(at + total);
    }
    const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(e.count, kMaxKeptValues));
    switch (e.type) {
    case tiff_type::Ascii: {
        std::string_view text = tiff_.text(static_cast<std::size_t>(at),
                                           static_cast<std::size_t>(std::min<std::uint64_t>(total, kMaxTextKept)));
        while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
        e.text = text;
        break;
    }
    case tiff_type::Short:
    case tiff_type::SShort:
        // Kept as raw unsigned bits, so an SSHORT of -1 appears as 65535.
        for (std::size_t i = 0; i < kept; ++i) e.values.push_back(*tiff_.u16(at + 2 * i));
        break;
    case tiff_type::Long:
    case tiff_type::SLong:
    case tiff_type::Ifd:
        for (std::size_t i = 0; i < kept; ++i) e.values.push_back(*tiff_.u32(at + 4 * i));
        break;
    case tiff_type::Rational:
    case tiff_type::SRational:
        // Each rational adds two numbers, so half the limit, 32 rationals, fills the list without
        // splitting a pair.
        for (std::size_t i = 0; i < std::min(kept, kMaxKeptValues / 2); ++i) {
            e.values.push_back(*tiff_.u32(at + 8 * i));
            e.values.push_back(*tiff_.u32(at + 8 * i + 4));
        }
        break;
    default:  // bytes, floats: listed as raw bytes
        // Limited by the byte total rather than the value count: one DOUBLE gives 8 bytes, and ten
        // give the first 64 of their 80.
        for (std::size_t i = 0; i < std::min<std::uint64_t>(total, kMaxKeptValues); ++i) {
            e.values.push_back(tiff_.bytes()[at + i]);
        }
        break;
    }
    e.values_read = true;
}

void TiffReader::check_directory(const TiffDirectory& dir) {
    // A next directory may hold first-directory tags, but it is not required to carry the full
    // set; see the return further down.
    const bool first = dir.role == DirectoryRole::First || dir.role == DirectoryRole::Next;
    const bool priv = dir.role == DirectoryRole::Private;
    // One flag for each possible 16-bit tag, so the tag can index it without a bounds check.
    std::vector<bool> seen(std::size_t{UINT16_MAX} + 1);
    for (const TiffEntry& e : dir.entries) {
        if (seen[e.tag]) {
            sink_.fault(e.offset, tag_label(e.tag) + " appears twice in the " + std::string(role_name(dir.role)));
        }
        seen[e.tag] = true;
        const TagRule* rule = tag_rule(e.tag);
        // Tags without a rule pass without a fault, apart from the check for repeats above.
        if (rule == nullptr) continue;
        if ((rule->home == TagHome::First && !first) || (rule->home == TagHome::Private && !priv)) {
            sink_.fault(e.offset, tag_label(e.tag) + " belongs in the " +
                                      (rule->home == TagHome::First ? "first" : "private") + " directory, not the " +
                                      std::string(role_name(dir.role)));
        }
        // Unknown types were already reported by read_values. Skipping them here avoids a second
        // fault, and also keeps type 0 from matching an unused slot of the rule.
        if (type_size(e.type) != 0 && std::find(rule->types.begin(), rule->types.end(), e.type) == rule->types.end()) {
            sink_.fault(e.offset, tag_label(e.tag) + " has type " + type_label(e.type) + ", expected " +
                                      type_label(rule->types[0]));
        }
        if (rule->count != 0 && e.count != rule->count) {
            sink_.fault(e.offset, tag_label(e.tag) + " has " + std::to_string(e.count) + " values, expected " +
                                      std::to_string(rule->count));
        }
    }
    if (dir.role != DirectoryRole::First && dir.role != DirectoryRole::Private) return;
    const TagHome home = dir.role == DirectoryRole::First ? TagHome::First : TagHome::Private;
    for (const TagRule& rule : tag_rules()) {
        if (rule.home == home && rule.required && find_entry(dir, rule.tag) == nullptr) {
            sink_.fault(dir.offset, std::string(role_name(dir.role)) + " lacks " + tag_label(rule.tag));
        }
    }
}

// A value check: the entry's values (read and of the expected type) against what the
// page image needs.
struct ValueCheck {
    std::uint16_t tag;
    // Refers to a temporary array of the calling expression, so a ValueCheck must not be kept
    // beyond that call.
    std::initializer_list<std::uint32_t> allowed;  // each value must be one of these
};

void check_values(const TiffDirectory& dir, std::initializer_list<ValueCheck> checks, DiagnosticSink& sink) {
    for (const ValueCheck& check : checks) {
        const TiffEntry* e = find_entry(dir, check.tag);
        const TagRule* rule = tag_rule(check.tag);
        // Missing entries, unreadable values and wrong types have their own faults, so they are
        // passed over here.
        if (e == nullptr || !e->values_read || rule == nullptr || e->type != rule->types[0]) continue;
        for (std::uint32_t v : e->values) {
            if (std::find(check.allowed.begin(), check.allowed.end(), v) == check.allowed.end()) {
                std::string allowed;
                for (std::uint32_t a : check.allowed) allowed += (allowed.empty() ? "" : " or ") + std::to_string(a);
                sink.fault(e->offset, tag_label(check.tag) + " has the value " + std::to_string(v) + ", expected " +
                                          allowed);
                // One fault per entry is enough: BitsPerSample 8, 7, 7 is reported once, for the
                // first 7.
                break;
            }
        }
    }
}

void TiffReader::check_first_directory_values(const TiffDirectory& dir) {
    namespace t = tiff_tag;
    check_values(dir,
                 {{t::BitsPerSample, {8}},
                  {t::Compression, {1}},
                  {t::PhotometricInterpretation, {6}},
                  {t::Orientation, {1, 2, 3, 4, 5, 6, 7, 8}},
                  {t::SamplesPerPixel, {3}},
                  {t::PlanarConfiguration, {65501}},
                  {t::YCbCrPositioning, {1, 2}},
                  {t::ResolutionUnit, {2, 3}}},
                 sink_);
    // Checked apart from the table because the order counts: a set of allowed values would also
    // let 1, 2 through.
    if (const TiffEntry* e = find_entry(dir, t::YCbCrSubSampling);
        e != nullptr && e->values_read && e->type == tiff_type::Short && e->values.size() == 2 &&
        (e->values[0] != 2 || e->values[1] != 1)) {
        sink_.fault(e->offset, "tag 530 YCbCrSubSampling is " + std::to_string(e->values[0]) + ", " +
                                   std::to_string(e->values[1]) + "; the image data is 4:2:2 (2, 1)");
    }
    for (std::uint16_t tag : {t::XResolution, t::YResolution}) {
        const TiffEntry* e = find_entry(dir, tag);
        // Values are stored as numerator then denominator, so index 1 is the divisor of the first
        // rational.
        if (e != nullptr && e->values_read && e->type == tiff_type::Rational && e->values.size() >= 2 &&
            e->values[1] == 0) {
            sink_.fault(e->offset, tag_label(tag) + " has the denominator 0");
        }
    }
    if (header_.height && header_.rows_per_strip && *header_.rows_per_strip != *header_.height) {
        // The entry exists, since rows_per_strip was read from this directory.
        sink_.fault(find_entry(dir, t::RowsPerStrip)->offset,
                    "RowsPerStrip " + std::to_string(*header_.rows_per_strip) + " differs from ImageLength " +
                        std::to_string(*header_.height) + ": the image is sent as one strip");
    }
    if (header_.width && header_.height && header_.strip_byte_count) {
        const std::uint64_t exact = std::uint64_t{*header_.width} * *header_.height * kYccBytesPerPixel;
        const std::uint64_t padded = even_width(*header_.width) * *header_.height * kYccBytesPerPixel;
        // Both sizes are accepted, because a header may announce an odd width with or without its
        // padding: 5 x 2 pixels allow 20 or 24. For an even width the two are equal.
        if (*header_.strip_byte_count != exact && *header_.strip_byte_count != padded) {
            sink_.fault(find_entry(dir, t::StripByteCounts)->offset,
                        "StripByteCounts " + std::to_string(*header_.strip_byte_count) + " does not match " +
                            std::to_string(*header_.width) + " x " + std::to_string(*header_.height) +
                            " pixels of 2 bytes (" + std::to_string(exact) + ")");
        }
    }
}

void TiffReader::check_private_directory_values(const TiffDirectory& dir) {
    namespace t = tiff_tag;
    check_values(dir,
                 {{t::OutputPaper, {1, 2, 3, 4, 5, 6, 7, 8}},
                  {t::Private65003, {1}},
                  {t::Frame, {1, 2}},
                  {t::Private65200, {0}},
                  {t::Private65201, {0}}},
                 sink_);
    // Needs the image size from the first directory, which is why read() runs this check last. If
    // either side is absent the comparison is skipped; an absent print size is reported by
    // check_directory.
    const std::pair<std::uint16_t, std::optional<std::uint32_t>> sizes[] = {{t::PrintWidth, header_.width},
                                                                            {t::PrintHeight, header_.height}};
    for (const auto& [tag, expected] : sizes) {
        const auto actual = single_value(dir, tag);
        if (actual && expected && *actual != *expected) {
            sink_.fault(find_entry(dir, tag)->offset, tag_label(tag) + " " + std::to_string(*actual) +
                                                          " differs from the image's " +
                                                          (tag == t::PrintWidth ? "width " : "height ") +
                                                          std::to_string(*expected));
        }
    }
}

}  // namespace

std::optional<TiffHeader> read_tiff(const ByteView& stream, std::size_t at, DiagnosticSink& sink) {
    // An offset equal to the size is let through and ends as a fault about the byte order mark; a
    // larger one returns nothing and adds no fault.
    if (at > stream.size()) return std::nullopt;
    return TiffReader(stream, at, sink).read();
}

}  // namespace m3::stream
