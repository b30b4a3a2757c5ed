/*
 * Writes an RGB pixel buffer to a PNG file through libpng's simplified API.
 */
#include "png_file.h"

#include <png.h>

namespace m3::stream {

std::optional<std::string> write_png(const std::filesystem::path& file, const RgbImage& image) {
    // libpng is not told the buffer's length, so a buffer too short for the dimensions would be
    // read past its end.
    if (image.pixels.size() != std::size_t{image.width} * image.height * 3) {
        return std::string("the image buffer does not match its size");
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&png, file.c_str(), 0, image.pixels.data(), 0, nullptr) == 0) {
        std::string why = png.message;
        png_image_free(&png);
        return "cannot write " + file.string() + ": " + why;
    }
    return std::nullopt;
}

}  // namespace m3::stream
