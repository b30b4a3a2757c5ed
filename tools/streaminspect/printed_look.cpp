/*
 * Turns a decoded page grey when its job lines ask for it.
 */
#include "printed_look.h"

namespace m3::stream {

bool prints_in_grey(const Page& page) {
    for (const JobLine& line : page.header_lines) {
        // The first RENDERMODE line decides; later ones are not looked at.
        if (line.kind == LineKind::Set && line.key == "RENDERMODE") return line.value == "GRAYSCALE";
    }
    return false;
}

void show_as_printed(const Page& page, picture::RgbImage& image) {
    if (!prints_in_grey(page)) return;
    // The weights sum to 1024, so white stays 255; adding 512 rounds.
    for (std::size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
        std::uint8_t* p = image.pixels.data() + i;
        // The luminance weights of the printer's YCbCr, in 1/1024.
        const auto y = static_cast<std::uint8_t>((306 * p[0] + 601 * p[1] + 117 * p[2] + 512) >> 10);
        p[0] = p[1] = p[2] = y;
    }
}

}  // namespace m3::stream
