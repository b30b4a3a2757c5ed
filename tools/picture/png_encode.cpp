/*
 * Writes an RGB picture to a PNG file through libpng's simplified interface, returning libpng's
 * message when that fails.
 */
#include <png.h>

#include "picture_write.h"

namespace picture {

host::Status write_png(const std::filesystem::path& file, const RgbImage& image) {
    // libpng gets only a pointer, not the buffer's length, so the size must match exactly: 4 x 2
    // pixels need 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3) {
        return host::Error{"cannot write " + file.string() +
                           ": the image buffer does not match its size"};
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // Row stride 0 means rows packed without padding.
    if (png_image_write_to_file(&png, file.c_str(), 0, image.pixels.data(), 0, nullptr) == 0) {
        const std::string why = png.message;
        png_image_free(&png);
        return host::Error{"cannot write " + file.string() + ": " + why};
    }
    return {};
}

}  // namespace picture
