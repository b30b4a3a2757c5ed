/*
 * Checks a client's raster header and spreads each line into three bytes per pixel. check has to
 * pass before a RasterPage is built, since the constructor reserves memory from the header's size
 * and write_line reads as many bytes as the width and depth imply. Gray and black samples go to
 * all three channels, black ones inverted.
 */
#include "raster_page.h"

#include <algorithm>

namespace printerapp {

// A page of a client's raster is at most a large-format sheet at the printer's
// resolution; a header claiming more is refused before memory is reserved.
constexpr unsigned long long kMaxPagePixels = 120'000'000ULL;

std::optional<std::string> RasterPage::check(const RasterFormat& f) {
    if (f.width == 0 || f.height == 0) return std::string("the raster page has no pixels");
    // Widened before multiplying, so a huge width times height cannot wrap round and pass the
    // limit.
    if (static_cast<unsigned long long>(f.width) * f.height > kMaxPagePixels) {
        return "the raster page of " + std::to_string(f.width) + " x " + std::to_string(f.height) + " pixels is too large";
    }
    const bool known = (f.space == RasterSpace::Rgb && f.bits_per_pixel == 24) ||
                       (f.space != RasterSpace::Rgb && (f.bits_per_pixel == 8 || f.bits_per_pixel == 1));
    if (!known) return "raster of " + std::to_string(f.bits_per_pixel) + " bits per pixel in this colour space is not taken";
    // Rounded up to whole bytes: 10 pixels of 1 bit need (10 + 7) / 8 = 2.
    if (f.bytes_per_line != (static_cast<unsigned long long>(f.width) * f.bits_per_pixel + 7) / 8) {
        return std::string("the raster header's bytes per line do not match its width");
    }
    return std::nullopt;
}

RasterPage::RasterPage(const RasterFormat& format)
    : format_(format), pixels_(static_cast<std::size_t>(format.width) * format.height * 3, 0xff) {}

void RasterPage::write_line(unsigned y, const unsigned char* line) {
    if (y >= format_.height) return;
    // complete() compares this count with the height, so each line is to be written once.
    ++lines_written_;
    std::uint8_t* out = pixels_.data() + static_cast<std::size_t>(y) * format_.width * 3;
    const unsigned w = format_.width;
    if (format_.space == RasterSpace::Rgb) {
        std::copy(line, line + static_cast<std::size_t>(w) * 3, out);
        return;
    }
    for (unsigned x = 0; x < w; ++x) {
        std::uint8_t v;
        if (format_.bits_per_pixel == 1) {
            // The leftmost pixel is the top bit: pixel 10 is in byte 1 under mask 0x20.
            const bool set = (line[x / 8] & (0x80 >> (x % 8))) != 0;
            v = format_.space == RasterSpace::Black ? (set ? 0 : 255) : (set ? 255 : 0);
        } else {
            v = format_.space == RasterSpace::Black ? static_cast<std::uint8_t>(255 - line[x]) : line[x];
        }
        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = v;
    }
}

}  // namespace printerapp
