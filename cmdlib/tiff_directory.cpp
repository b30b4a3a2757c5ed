/*
 * Collects TIFF entries per directory and serialises them into one little-endian header. The
 * public add functions encode their value to bytes and pass it to add(), which keeps up to four
 * bytes in the entry and puts longer values in the directory's extra data. Pointers and end
 * offsets are stored only as a kind, because their numbers depend on every entry added, before or
 * after. write() works them out at the end from the same size arithmetic that fixes the layout, so
 * the byte counts there and in write() must agree.
 */
#include "cmdlib/tiff_directory.h"

#include <cstring>

namespace m3::cmd {
namespace {

constexpr std::size_t kFileHeaderSize = 8;
// Tag 2 bytes, type 2, count 4, value or offset 4. write() has to emit exactly this many per
// entry, or every later offset is wrong.
constexpr std::size_t kEntrySize = 12;
constexpr std::uint16_t kTiffMagic = 42;

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// Shifts put the low byte first whatever the byte order of the host.
void store16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void store32(std::uint8_t* at, std::uint32_t v) {
    store16(at, static_cast<std::uint16_t>(v));
    store16(at + 2, static_cast<std::uint16_t>(v >> 16));
}

// The order in which directories lie in the output. directory_offset() and write() both walk this
// list, which keeps computed offsets and written bytes in step.
constexpr std::array<TiffDirectory, 3> kDirectories = {TiffDirectory::First, TiffDirectory::Second,
                                                      TiffDirectory::Private};

}  // namespace

// Entries are kept in the order of the calls and written that way, without sorting or a check for
// duplicates. TIFF wants ascending tags, so the caller's order matters. Both limits are tested
// before anything is changed, so a refused value leaves the directory as it was.
bool TiffDirectoryBuilder::add(TiffDirectory dir, std::uint16_t tag, TiffType type, std::uint32_t count,
                               std::span<const std::uint8_t> bytes) {
    Directory& d = at(dir);
    if (d.entries.size() >= kMaxEntries) {
        return false;
    }
    // The inline bytes start as zero, so a value shorter than four bytes is left-aligned and
    // zero-filled, as TIFF lays it out.
    Entry e{tag, type, count, ValueKind::Inline, {}, 0, TiffDirectory::First};
    if (bytes.size() <= e.inline_value.size()) {
        std::memcpy(e.inline_value.data(), bytes.data(), bytes.size());
    } else {
        // Extra data starts on a word boundary, as readers expect.
        const std::size_t padded = bytes.size() + (bytes.size() & 1);
        // The padding counts towards the limit: 5 bytes take 6. Since each block is even and the
        // file header and tables are too, every extra offset stays even.
        if (d.extra.size() + padded > kMaxExtraBytes) {
            return false;
        }
        e.kind = ValueKind::Extra;
        // Relative to this directory's extra data; write() adds the start, which is unknown until
        // all entries are in.
        e.extra_offset = d.extra.size();
        d.extra.insert(d.extra.end(), bytes.begin(), bytes.end());
        d.extra.resize(d.extra.size() + (padded - bytes.size()), 0);
    }
    d.entries.push_back(e);
    return true;
}

bool TiffDirectoryBuilder::add_special(TiffDirectory dir, std::uint16_t tag, TiffType type, ValueKind kind,
                                       TiffDirectory target) {
    Directory& d = at(dir);
    if (d.entries.size() >= kMaxEntries) {
        return false;
    }
    d.entries.push_back(Entry{tag, type, 1, kind, {}, 0, target});
    return true;
}

bool TiffDirectoryBuilder::add_short(TiffDirectory dir, std::uint16_t tag, std::uint16_t value) {
    const std::uint16_t values[] = {value};
    return add_shorts(dir, tag, values);
}

bool TiffDirectoryBuilder::add_shorts(TiffDirectory dir, std::uint16_t tag, std::span<const std::uint16_t> values) {
    // At most 128 values, which fill the 256 bytes of the buffer below exactly. One or two values
    // end up inline, three or more in the extra data.
    if (values.empty() || values.size() > kMaxExtraBytes / 2) {
        return false;
    }
    std::array<std::uint8_t, kMaxExtraBytes> bytes{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        store16(&bytes[2 * i], values[i]);
    }
    return add(dir, tag, TiffType::Short, static_cast<std::uint32_t>(values.size()),
               std::span(bytes.data(), 2 * values.size()));
}

bool TiffDirectoryBuilder::add_long(TiffDirectory dir, std::uint16_t tag, std::uint32_t value) {
    std::uint8_t bytes[4];
    store32(bytes, value);
    return add(dir, tag, TiffType::Long, 1, bytes);
}

bool TiffDirectoryBuilder::add_rational(TiffDirectory dir, std::uint16_t tag, std::uint32_t numerator,
                                        std::uint32_t denominator) {
    std::uint8_t bytes[8];
    store32(bytes, numerator);
    store32(bytes + 4, denominator);
    return add(dir, tag, TiffType::Rational, 1, bytes);
}

bool TiffDirectoryBuilder::add_ascii(TiffDirectory dir, std::uint16_t tag, std::string_view text) {
    // Leaves one byte for the terminating zero, so 255 characters is the longest text. The zero is
    // included in the entry's count, and a text of up to three characters fits inline.
    if (text.size() >= kMaxExtraBytes) {
        return false;
    }
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return add(dir, tag, TiffType::Ascii, static_cast<std::uint32_t>(bytes.size()), bytes);
}

bool TiffDirectoryBuilder::add_directory_pointer(TiffDirectory dir, std::uint16_t tag, TiffDirectory target) {
    return add_special(dir, tag, TiffType::Long, ValueKind::DirectoryPointer, target);
}

bool TiffDirectoryBuilder::add_end_offset(TiffDirectory dir, std::uint16_t tag, TiffType type) {
    // Only these two types have a branch in write(). A full header is 8 + 3 * (2 + 12 * 256 + 4 +
    // 256) = 10010 bytes, so the offset fits even in a Short.
    if (type != TiffType::Short && type != TiffType::Long) {
        return false;
    }
    return add_special(dir, tag, type, ValueKind::EndOffset, TiffDirectory::First);
}

std::size_t TiffDirectoryBuilder::entry_count(TiffDirectory dir) const noexcept { return at(dir).entries.size(); }

std::size_t TiffDirectoryBuilder::table_size(const Directory& d) noexcept {
    // Entry count, the entries, the next-directory offset.
    return 2 + kEntrySize * d.entries.size() + 4;
}

std::uint32_t TiffDirectoryBuilder::directory_offset(TiffDirectory dir) const noexcept {
    if (at(dir).entries.empty()) {
        return 0;
    }
    // Sums the tables and extra data of the non-empty directories ahead of this one. With two
    // entries and no extra data in First, its table is 2 + 24 + 4 = 30 bytes, so the next
    // directory starts at 38.
    std::size_t offset = kFileHeaderSize;
    for (TiffDirectory before : kDirectories) {
        if (before == dir) {
            break;
        }
        const Directory& d = at(before);
        if (!d.entries.empty()) {
            offset += table_size(d) + d.extra.size();
        }
    }
    return static_cast<std::uint32_t>(offset);
}

std::size_t TiffDirectoryBuilder::size() const noexcept {
    std::size_t total = kFileHeaderSize;
    for (const Directory& d : dirs_) {
        if (!d.entries.empty()) {
            total += table_size(d) + d.extra.size();
        }
    }
    return total;
}

// Meaningful only for the two deferred kinds, and only once all entries are added. A pointer to an
// empty directory resolves to 0.
std::uint32_t TiffDirectoryBuilder::resolve(const Entry& e) const noexcept {
    switch (e.kind) {
    case ValueKind::DirectoryPointer:
        return directory_offset(e.target);
    case ValueKind::EndOffset:
        return static_cast<std::uint32_t>(size());
    case ValueKind::Inline:
    case ValueKind::Extra:
        break;
    }
    return 0;
}

std::vector<std::uint8_t> TiffDirectoryBuilder::write() const {
    std::vector<std::uint8_t> out;
    out.reserve(size());
    out.push_back('I');
    out.push_back('I');
    put16(out, kTiffMagic);
    // A header with no directory at all still names a first one, as readers require.
    const std::uint32_t first = directory_offset(TiffDirectory::First);
    put32(out, first != 0 ? first : static_cast<std::uint32_t>(kFileHeaderSize));

    for (TiffDirectory dir : kDirectories) {
        const Directory& d = at(dir);
        if (d.entries.empty()) {
            continue;
        }
        // Extra data follows the whole table, including the next-directory field, hence the table
        // size is added to the directory's own offset.
        const std::uint32_t extra_start = directory_offset(dir) + static_cast<std::uint32_t>(table_size(d));
        put16(out, static_cast<std::uint16_t>(d.entries.size()));
        for (const Entry& e : d.entries) {
            put16(out, e.tag);
            put16(out, static_cast<std::uint16_t>(e.type));
            put32(out, e.count);
            switch (e.kind) {
            case ValueKind::Inline:
                out.insert(out.end(), e.inline_value.begin(), e.inline_value.end());
                break;
            case ValueKind::Extra:
                put32(out, extra_start + static_cast<std::uint32_t>(e.extra_offset));
                break;
            case ValueKind::DirectoryPointer:
            case ValueKind::EndOffset:
                // A Short fills the first two bytes of the value field; the zero after it keeps
                // the entry at 12 bytes.
                if (e.type == TiffType::Short) {
                    put16(out, static_cast<std::uint16_t>(resolve(e)));
                    put16(out, 0);
                } else {
                    put32(out, resolve(e));
                }
                break;
            }
        }
        put32(out, 0);  // no next directory: the directories are reached through their tags
        out.insert(out.end(), d.extra.begin(), d.extra.end());
    }
    return out;
}

}  // namespace m3::cmd
