#pragma once
// Raster lines from a client (PWG or Apple raster) gathered into an 8-bit RGB page.
// The header is the client's: every colour space the printer advertises is taken, any
// other is refused before a line is read.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace printerapp {

enum class RasterSpace { Rgb, Gray, Black };  // Black: 0 is white

struct RasterFormat {
    unsigned width = 0;
    unsigned height = 0;
    unsigned bits_per_pixel = 0;
    unsigned bytes_per_line = 0;
    RasterSpace space = RasterSpace::Rgb;
};

class RasterPage {
public:
    // nullopt with the reason when the format is one the printer does not take.
    static std::optional<std::string> check(const RasterFormat& format);
    explicit RasterPage(const RasterFormat& format);

    // Line `y`, bytes_per_line long. Lines never written stay white.
    void write_line(unsigned y, const unsigned char* line);
    // Every line of the page arrived (a stream cut short leaves the rest unwritten).
    bool complete() const { return lines_written_ >= format_.height; }

    unsigned width() const { return format_.width; }
    unsigned height() const { return format_.height; }
    std::vector<std::uint8_t>& pixels() { return pixels_; }

private:
    RasterFormat format_;
    std::vector<std::uint8_t> pixels_;
    unsigned lines_written_ = 0;
};

}  // namespace printerapp
