#pragma once
// A little-endian TIFF header with up to three image file directories: the first, a
// second one (reached through tag 34665) and a private one (reached through tag 65000).
//
// Entries are collected as data and laid out by one writer. Every offset follows from
// the entry counts and the extra data: a directory starts after the 8-byte file header
// and the directories before it with their extra data; an entry's extra data lies after
// its own directory, behind the extra data placed before it. A directory without
// entries is not written. Each directory holds at most kMaxExtraBytes of extra data.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace m3::cmd {

enum class TiffType : std::uint16_t { Ascii = 2, Short = 3, Long = 4, Rational = 5 };
enum class TiffDirectory : int { First = 0, Second = 1, Private = 2 };

class TiffDirectoryBuilder {
public:
    static constexpr std::size_t kMaxExtraBytes = 256;
    static constexpr std::size_t kMaxEntries = 256;

    // Each add returns false (and adds nothing) when the directory has no room left.
    bool add_short(TiffDirectory dir, std::uint16_t tag, std::uint16_t value);
    bool add_shorts(TiffDirectory dir, std::uint16_t tag, std::span<const std::uint16_t> values);
    bool add_long(TiffDirectory dir, std::uint16_t tag, std::uint32_t value);
    bool add_rational(TiffDirectory dir, std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator);
    // The text with its terminating zero.
    bool add_ascii(TiffDirectory dir, std::uint16_t tag, std::string_view text);
    // A LONG holding the offset of another directory (0 while that one is empty).
    bool add_directory_pointer(TiffDirectory dir, std::uint16_t tag, TiffDirectory target);
    // A value holding the header's total size: where the data that follows it begins.
    bool add_end_offset(TiffDirectory dir, std::uint16_t tag, TiffType type);

    std::size_t entry_count(TiffDirectory dir) const noexcept;
    // Offset of a directory from the start of the header (0 for an empty directory).
    std::uint32_t directory_offset(TiffDirectory dir) const noexcept;
    std::size_t size() const noexcept;
    std::vector<std::uint8_t> write() const;

private:
    enum class ValueKind { Inline, Extra, DirectoryPointer, EndOffset };
    struct Entry {
        std::uint16_t tag;
        TiffType type;
        std::uint32_t count;
        ValueKind kind;
        std::array<std::uint8_t, 4> inline_value;  // values of at most 4 bytes
        std::size_t extra_offset;                  // Extra: place in the directory's extra data
        TiffDirectory target;                      // DirectoryPointer
    };
    struct Directory {
        std::vector<Entry> entries;
        std::vector<std::uint8_t> extra;
    };

    bool add(TiffDirectory dir, std::uint16_t tag, TiffType type, std::uint32_t count,
             std::span<const std::uint8_t> bytes);
    bool add_special(TiffDirectory dir, std::uint16_t tag, TiffType type, ValueKind kind, TiffDirectory target);
    Directory& at(TiffDirectory dir) { return dirs_[static_cast<std::size_t>(dir)]; }
    const Directory& at(TiffDirectory dir) const { return dirs_[static_cast<std::size_t>(dir)]; }
    static std::size_t table_size(const Directory& d) noexcept;
    std::uint32_t resolve(const Entry& e) const noexcept;

    std::array<Directory, 3> dirs_;
};

}  // namespace m3::cmd
