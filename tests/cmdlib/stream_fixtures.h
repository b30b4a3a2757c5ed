#pragma once
// Shared pieces of the command library tests: sample records, byte builders for
// expected streams and a hex dump that shows where two streams part.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/job_page_info.h"

namespace m3test {

using Bytes = std::vector<std::uint8_t>;

// A postcard photo at 300 dpi, 1181 x 1748 pixels (100 x 148 mm), colour, borderless,
// one copy, filled the way the graphics driver fills it.
inline m3::JobPageInfo postcard_record() {
    m3::JobPageInfo r{};
    r.SpecVersion = 0x401;
    r.MediaType = 258;
    r.XResolution = 300;
    r.YResolution = 300;
    r.Orientation = 1;
    r.PaperSize = 43;
    r.OutputPaperSize = 43;
    r.Scale = 100;
    r.Copies = 1;
    r.PrintQuality = -4;
    r.Color = 2;
    r.NupSetting = 0;
    r.Frame = 0;
    r.Reserved34 = 2;
    r.Reserved35 = 2;
    r.CommentMode = 2;
    return r;
}

inline m3::JobPageInfo postcard_page() {
    m3::JobPageInfo r = postcard_record();
    r.DeviceExtent = {1181, 1748};
    r.SourceArea = {1181, 1748};
    r.SourceArea16 = {1184, 1760};
    r.ImageSize = {1181, 1748};
    r.ImageSize16 = {1184, 1760};
    r.FittedSize = {1181, 1748};
    return r;
}

struct ByteWriter {
    Bytes bytes;
    ByteWriter& text(std::string_view s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    ByteWriter& u8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    ByteWriter& u16(std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        return *this;
    }
    ByteWriter& u32(std::uint32_t v) { return u16(static_cast<std::uint16_t>(v)).u16(static_cast<std::uint16_t>(v >> 16)); }
    // One directory entry: tag, type, count, value or offset.
    ByteWriter& entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        return u16(tag).u16(type).u32(count).u32(value);
    }
};

inline std::string hex_dump(const Bytes& b, std::size_t from, std::size_t to) {
    std::string out;
    char cell[24];
    for (std::size_t row = from & ~std::size_t{15}; row < to && row < b.size(); row += 16) {
        std::snprintf(cell, sizeof cell, "%5zu:", row);
        out += cell;
        for (std::size_t i = row; i < row + 16 && i < b.size(); ++i) {
            std::snprintf(cell, sizeof cell, " %02x", b[i]);
            out += cell;
        }
        out += '\n';
    }
    return out;
}

// Equal bytes, or a failure naming the first differing offset with both sides dumped.
inline ::testing::AssertionResult same_bytes(const Bytes& actual, const Bytes& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    const std::size_t from = at >= 32 ? at - 32 : 0;
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " (actual) and " << expected.size()
                                         << " (expected), first difference at offset " << at << "\nactual:\n"
                                         << hex_dump(actual, from, at + 48) << "expected:\n"
                                         << hex_dump(expected, from, at + 48);
}

inline std::uint16_t read16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}
inline std::uint32_t read32(const Bytes& b, std::size_t at) {
    return read16(b, at) | (static_cast<std::uint32_t>(read16(b, at + 2)) << 16);
}

// The value field of the entry with `tag` in the directory at `dir`, or nothing.
inline std::optional<std::uint32_t> entry_value(const Bytes& tiff, std::size_t dir, std::uint16_t tag) {
    const std::uint16_t n = read16(tiff, dir);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t e = dir + 2 + 12 * i;
        if (read16(tiff, e) == tag) {
            return read32(tiff, e + 8);
        }
    }
    return std::nullopt;
}

}  // namespace m3test
