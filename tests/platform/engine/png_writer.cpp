/*
 * Saves a 24-bit surface as an RGB PNG through libpng, one row at a time from the top, and returns
 * false for another format, a file that cannot be opened or a libpng error.
 */
#include "png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace engtest {

bool write_png(const SURFOBJ& surface, const std::string& path) {
    if (surface.format != ENG_FORMAT_24BPP) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports errors by jumping back here. The file is opened before this point, so its
    // owner still closes it on return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, surface.size.cx, surface.size.cy, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < surface.size.cy; ++y) {
        // The offset is signed because a bottom-up surface has a negative stride.
        png_write_row(png, surface.scan0 + static_cast<std::ptrdiff_t>(y) * surface.stride);  // R, G, B bytes
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace engtest
