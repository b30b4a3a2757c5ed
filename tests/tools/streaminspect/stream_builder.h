#pragma once
// Valid job streams for the inspector tests, made by the command library's own page
// header and page end writers around W x H YCbCr 4:2:2 image bytes, with the offsets
// of every piece so a test can break exactly one field.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "cmdlib/job_language.h"
#include "cmdlib/page_stream.h"
#include "cmdlib/stream_fixtures.h"
#include "common/job_page_info.h"

namespace m3test {

// A colour photo job at 300 dpi on postcard paper, borderless, one copy, of a W x H image.
inline m3::JobPageInfo photo_page(std::int32_t width, std::int32_t height) {
    m3::JobPageInfo r = postcard_record();
    r.ImageSize = {width, height};
    return r;
}

// The image bytes the command library delivers: rows of the width rounded up to even,
// two bytes a pixel. The pattern differs from pixel to pixel and never spells a marker.
inline Bytes ycc_image(std::uint32_t width, std::uint32_t height, std::uint8_t seed = 0) {
    const std::uint32_t even = width + (width & 1u);
    Bytes image(std::size_t{even} * height * 2);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>((i * 37 + seed * 11 + 5) % 251);
    }
    return image;
}

// Where the pieces of one page lie in the stream.
struct PageLayout {
    std::size_t start = 0;
    std::size_t tiff = 0;       // the "II" of the TIFF header
    std::size_t image = 0;      // first image byte
    std::size_t page_end = 0;   // the "P" of "PAGE END"
    std::size_t end = 0;        // one past the page's last byte
};

struct BuiltStream {
    Bytes bytes;
    std::vector<PageLayout> pages;
};

inline void append(Bytes& out, const Bytes& piece) { out.insert(out.end(), piece.begin(), piece.end()); }

// Appends one page: page header, the image, the page end with `count` (the image
// length unless given).
inline PageLayout append_page(BuiltStream& s, const m3::JobPageInfo& page, const Bytes& image,
                              std::optional<std::uint32_t> count = std::nullopt) {
    PageLayout layout;
    layout.start = s.bytes.size();
    append(s.bytes, m3::cmd::page_job_language(page));
    layout.tiff = s.bytes.size();
    append(s.bytes, m3::cmd::page_tiff(page).value());
    layout.image = s.bytes.size();
    append(s.bytes, image);
    layout.page_end = s.bytes.size();
    append(s.bytes, m3::cmd::page_end(count.value_or(static_cast<std::uint32_t>(image.size()))));
    layout.end = s.bytes.size();
    s.pages.push_back(layout);
    return layout;
}

inline BuiltStream one_page_stream(std::int32_t width = 6, std::int32_t height = 4) {
    BuiltStream s;
    append_page(s, photo_page(width, height), ycc_image(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)));
    return s;
}

// The offset of the first occurrence of `text` at or after `from`.
inline std::size_t find_text(const Bytes& b, std::string_view text, std::size_t from = 0) {
    for (std::size_t i = from; i + text.size() <= b.size(); ++i) {
        if (std::equal(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(i),
                       [](char c, std::uint8_t v) { return static_cast<std::uint8_t>(c) == v; })) {
            return i;
        }
    }
    return SIZE_MAX;
}

inline void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b.at(at) = static_cast<std::uint8_t>(v);
    b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, static_cast<std::uint16_t>(v));
    put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}
inline void replace_text(Bytes& b, std::string_view from, std::string_view to) {
    const std::size_t at = find_text(b, from);
    if (at == SIZE_MAX) throw std::invalid_argument("no such text in the stream");
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + from.size()));
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), to.begin(), to.end());
}

}  // namespace m3test
