/*
 * Gives parsers a read-only window on a byte span that it borrows, so the bytes must outlive the
 * view and any text taken from it. The fixed-size reads, starts_with and text go through has
 * first, while find clamps its own search range. Failure shows in the result: nullopt from the
 * number reads and find, false from starts_with, an empty view from text.
 */
#pragma once
// Bounds-checked little-endian reads over untrusted bytes. Every read says whether the
// bytes are there; none reads past the end, whatever offset it is given.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace m3::stream {

class ByteView {
public:
    explicit ByteView(std::span<const std::uint8_t> bytes) noexcept : bytes_(bytes) {}

    std::size_t size() const noexcept { return bytes_.size(); }
    std::span<const std::uint8_t> bytes() const noexcept { return bytes_; }

    // Whether `count` bytes start at `at`; safe for any values.
    bool has(std::uint64_t at, std::uint64_t count) const noexcept {
        // The order matters: once `at` is known to be within the size, the subtraction cannot
        // wrap, whereas `at + count` could. With 10 bytes, at 8 and count 2 pass, count 3 fails.
        return at <= bytes_.size() && bytes_.size() - at >= count;
    }

    std::optional<std::uint16_t> u16(std::uint64_t at) const noexcept {
        if (!has(at, 2)) return std::nullopt;
        return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
    }

    std::optional<std::uint32_t> u32(std::uint64_t at) const noexcept {
        if (!has(at, 4)) return std::nullopt;
        // Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24
        // would not fit a signed int.
        return static_cast<std::uint32_t>(bytes_[at]) | static_cast<std::uint32_t>(bytes_[at + 1]) << 8 |
               static_cast<std::uint32_t>(bytes_[at + 2]) << 16 | static_cast<std::uint32_t>(bytes_[at + 3]) << 24;
    }

    bool starts_with(std::uint64_t at, std::string_view text) const noexcept {
        return has(at, text.size()) &&
               std::equal(text.begin(), text.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at),
                          [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    }

    // The first occurrence of `text` at or after `from` that starts before `limit`.
    std::optional<std::size_t> find(std::size_t from, std::string_view text,
                                    std::size_t limit = SIZE_MAX) const noexcept {
        if (text.empty() || from >= bytes_.size()) return std::nullopt;
        // A match may run past `limit` as long as it starts before it: limit 10 and a four-byte
        // text give stop 13, so the last start tried is 9.
        const std::size_t stop =
            limit >= bytes_.size() ? bytes_.size() : std::min(bytes_.size(), limit + text.size() - 1);
        if (stop <= from) return std::nullopt;
        const auto end = bytes_.begin() + static_cast<std::ptrdiff_t>(stop);
        const auto hit = std::search(bytes_.begin() + static_cast<std::ptrdiff_t>(from), end, text.begin(),
                                     text.end(), [](std::uint8_t b, char a) { return static_cast<std::uint8_t>(a) == b; });
        if (hit == end) return std::nullopt;
        const auto at = static_cast<std::size_t>(hit - bytes_.begin());
        if (at >= limit) return std::nullopt;
        return at;
    }

    // An empty result can mean a range outside the bytes as well as a count of 0.
    std::string_view text(std::size_t at, std::size_t count) const noexcept {
        if (!has(at, count)) return {};
        return {reinterpret_cast<const char*>(bytes_.data()) + at, count};
    }

private:
    std::span<const std::uint8_t> bytes_;
};

}  // namespace m3::stream
