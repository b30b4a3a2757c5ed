/*
 * Turns a piece of printer stream into indented text lines. dump_stream walks the bytes with one
 * position, tests which known opening stands there and lets that branch list it and move on; a
 * TIFF header goes to dump_tiff, which follows directories and returns where the image data
 * begins. Reads go through bounds-checked helpers or follow a size test, so cut-off input gives a
 * note or a shorter listing. The position grows on each round, which ends the loop.
 */
#include "stream_dump.h"

#include <cstdio>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "cmdlib/tiff_tags.h"

namespace m3print {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::string_view kUel = "\x1b%-12345X";
constexpr std::string_view kJobLanguagePrefix = "@VTL";
constexpr std::string_view kPageEnd = "PAGE END";
constexpr std::string_view kTiffMagic = "II*\0";
constexpr std::size_t kMaxListedValues = 8;
constexpr std::size_t kMaxDirectories = 8;

// The position is compared first, because size minus at would wrap round to a huge number if at
// lay past the end.
bool starts_with(Bytes b, std::size_t at, std::string_view s) {
    return at <= b.size() && b.size() - at >= s.size() &&
           std::equal(s.begin(), s.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

std::optional<std::uint16_t> read16(Bytes b, std::size_t at) {
    if (at > b.size() || b.size() - at < 2) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::optional<std::uint32_t> read32(Bytes b, std::size_t at) {
    const auto lo = read16(b, at);
    const auto hi = read16(b, at + 2);
    if (!lo || !hi) {
        return std::nullopt;
    }
    return *lo | (static_cast<std::uint32_t>(*hi) << 16);
}

// Printable ASCII as is, every other byte as \xNN.
std::string visible(Bytes b) {
    std::string out;
    char hex[8];
    for (std::uint8_t c : b) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // An escape byte comes out as the four characters \x1B, so control bytes do not enter
            // the listing raw.
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string_view type_name(std::uint16_t type) {
    switch (type) {
    case 2: return "ASCII";
    case 3: return "SHORT";
    case 4: return "LONG";
    case 5: return "RATIONAL";
    default: return "?";
    }
}

// Bytes per value; 0 marks a type that cannot be sized, which entry_values reports and for which
// dump_tiff counts no value bytes.
std::size_t type_size(std::uint16_t type) {
    switch (type) {
    case 2: return 1;
    case 3: return 2;
    case 4: return 4;
    case 5: return 8;
    default: return 0;
    }
}

// The values of one entry, read from the value field or from the offset it holds.
std::string entry_values(Bytes tiff, std::size_t entry, std::uint16_t type, std::uint32_t count) {
    const std::size_t unit = type_size(type);
    if (unit == 0) {
        return "(unknown type)";
    }
    // Worked out in 64 bits: 0x20000000 RATIONAL values of 8 bytes come to 0x100000000, which 32
    // bits would turn into 0 and so pass as fitting the field.
    const std::uint64_t total = std::uint64_t{unit} * count;
    std::size_t at = entry + 8;
    // Up to four bytes sit in the value field itself: two SHORTs fit there, three need 6 bytes and
    // are read at the offset, counted from the start of the TIFF header.
    if (total > 4) {
        const auto offset = read32(tiff, at);
        if (!offset || *offset > tiff.size() || tiff.size() - *offset < total) {
            return "(values outside the header at offset " + std::to_string(offset.value_or(0)) + ")";
        }
        at = *offset;
    }
    if (type == 2) {
        Bytes text = tiff.subspan(at, static_cast<std::size_t>(total));
        while (!text.empty() && text.back() == 0) {
            text = text.first(text.size() - 1);
        }
        return "\"" + visible(text) + "\"";
    }
    std::string out;
    for (std::uint32_t i = 0; i < count && i < kMaxListedValues; ++i) {
        if (i > 0) {
            out += ' ';
        }
        const std::size_t v = at + i * unit;
        if (type == 3) {
            out += std::to_string(read16(tiff, v).value_or(0));
        } else if (type == 4) {
            out += std::to_string(read32(tiff, v).value_or(0));
        } else {
            out += std::to_string(read32(tiff, v).value_or(0)) + "/" + std::to_string(read32(tiff, v + 4).value_or(0));
        }
    }
    if (count > kMaxListedValues) {
        out += " ...";
    }
    return out;
}

struct TiffSummary {
    std::size_t end = 0;                  // where the image data begins
    std::uint32_t announced_bytes = 0;    // StripByteCounts
};

// Lists every directory reachable from the header and its pointer tags.
TiffSummary dump_tiff(Bytes tiff, std::string& out) {
    TiffSummary summary;
    out += "  TIFF header, little-endian\n";
    std::vector<std::uint32_t> pending = {read32(tiff, 4).value_or(0)};
    std::set<std::uint32_t> seen;
    std::size_t extent = 8;
    // Directories are taken in the order found. The seen set stops pointers that lead back to a
    // listed directory, and offset 0 stands for none; the limit of eight also counts offsets that
    // turn out to lie outside the data.
    while (!pending.empty() && seen.size() < kMaxDirectories) {
        const std::uint32_t dir = pending.front();
        pending.erase(pending.begin());
        if (dir == 0 || !seen.insert(dir).second) {
            continue;
        }
        const auto count = read16(tiff, dir);
        // The subtraction cannot wrap, as read16 has just found two bytes at dir. Ten entries need
        // 2 + 120 + 4 = 126 bytes; past this test the reads of each entry's fields cannot fail, so
        // their results are used unchecked.
        if (!count || tiff.size() - dir < 2 + 12u * *count + 4) {
            out += "    directory at " + std::to_string(dir) + ": outside the data\n";
            continue;
        }
        out += "    directory at " + std::to_string(dir) + ": " + std::to_string(*count) + " entries\n";
        extent = std::max<std::size_t>(extent, dir + 2 + 12u * *count + 4);
        for (std::size_t i = 0; i < *count; ++i) {
            const std::size_t e = dir + 2 + 12 * i;
            const std::uint16_t tag = *read16(tiff, e);
            const std::uint16_t type = *read16(tiff, e + 2);
            const std::uint32_t n = *read32(tiff, e + 4);
            const std::uint32_t value = *read32(tiff, e + 8);
            std::string name(m3::cmd::tag_name(tag));
            char line[96];
            std::snprintf(line, sizeof line, "      %5u %-26s %-8s %6u  ", tag, name.empty() ? "-" : name.c_str(),
                          std::string(type_name(type)).c_str(), n);
            out += line + entry_values(tiff, e, type, n) + "\n";
            const std::uint64_t bytes = std::uint64_t{type_size(type)} * n;
            // Values kept outside the entry belong to the header too, so the extent grows over
            // them, capped at the end of the data.
            if (bytes > 4 && value < tiff.size()) {
                extent = std::max<std::size_t>(extent, static_cast<std::size_t>(std::min<std::uint64_t>(value + bytes, tiff.size())));
            }
            if (tag == m3::cmd::tag::PrivateDirectory || tag == m3::cmd::tag::SecondDirectory) {
                pending.push_back(value);
            }
            if (tag == m3::cmd::tag::StripByteCounts) {
                summary.announced_bytes = value;
            }
            // A directory of ten entries at 8 ends at 134; a strip offset of 512 then moves the
            // start of the image data to 512.
            if (tag == m3::cmd::tag::StripOffsets && value <= tiff.size()) {
                extent = std::max<std::size_t>(extent, value);
            }
        }
    }
    summary.end = std::min(extent, tiff.size());
    out += "    header length " + std::to_string(summary.end) + " bytes\n";
    return summary;
}

}  // namespace

std::string dump_stream(Bytes b) {
    std::string out;
    std::size_t at = 0;
    while (at < b.size()) {
        if (starts_with(b, at, kUel)) {
            out += "  <UEL>\n";
            at += kUel.size();
        } else if (starts_with(b, at, kJobLanguagePrefix)) {
            std::size_t end = at;
            // Without a line end the rest of the piece is taken as the line and marked; the min
            // below keeps the skip over the two end bytes inside the data.
            while (end < b.size() && !starts_with(b, end, "\r\n")) {
                ++end;
            }
            out += "  " + visible(b.subspan(at, end - at)) + (end < b.size() ? "\n" : "   (no line end)\n");
            at = std::min(end + 2, b.size());
        } else if (starts_with(b, at, kTiffMagic)) {
            const TiffSummary tiff = dump_tiff(b.subspan(at), out);
            at += tiff.end;
            std::size_t image = 0;
            // The image runs to the page end marker rather than for the announced length, so
            // listing both numbers shows a mismatch.
            while (at + image < b.size() && !starts_with(b, at + image, kPageEnd)) {
                ++image;
            }
            // A header that comes alone still gets a line with 0 bytes if it announced some; the
            // line is left out when there is neither.
            if (at < b.size() || tiff.announced_bytes != 0) {
                out += "  image data: " + std::to_string(image) + " bytes (announced " +
                       std::to_string(tiff.announced_bytes) + ")\n";
            }
            at += image;
        } else if (starts_with(b, at, kPageEnd)) {
            at += kPageEnd.size();
            if (const auto count = read32(b, at)) {
                out += "  PAGE END, converted image bytes " + std::to_string(*count) + "\n";
                at += 4;
            } else {
                out += "  PAGE END, byte count cut off\n";
                at = b.size();
            }
        } else {
            // Starting one past the position takes at least one byte, so the outer loop moves on.
            // The count covers the whole run, though only its first 32 bytes are shown.
            std::size_t end = at + 1;
            while (end < b.size() && !starts_with(b, end, kUel) && !starts_with(b, end, kJobLanguagePrefix) &&
                   !starts_with(b, end, kPageEnd)) {
                ++end;
            }
            out += "  " + std::to_string(end - at) + " unrecognised bytes: " +
                   visible(b.subspan(at, std::min<std::size_t>(end - at, 32))) + "\n";
            at = end;
        }
    }
    return out;
}

}  // namespace m3print
