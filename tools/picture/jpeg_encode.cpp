/*
 * Writes an RGB image to a JPEG file through libjpeg, with optional EXIF and ICC data. write_jpeg
 * checks its input and opens the file, then encode runs the whole libjpeg sequence on it. A fatal
 * libjpeg error jumps back into encode, which returns false with the message for write_jpeg to put
 * in its status.
 */
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "jpeg_errors.h"
#include "picture_write.h"

namespace picture {
namespace {

// Kept apart from the objects with destructors, which the jump out of libjpeg would skip.
bool encode(std::FILE* file, const RgbImage& image, int quality, const JpegMetadata& metadata,
            std::string& error) {
    // Zeroed so that the destroy call after a jump finds null pointers even if creation itself
    // failed.
    jpeg_compress_struct info{};
    JpegErrors errors{};
    jumping_errors(info.err, errors);
    if (setjmp(errors.escape)) {
        jpeg_destroy_compress(&info);
        error = errors.message;
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Derives its defaults from in_color_space, so that must be set first; it would also overwrite
    // quality and coding options set earlier.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    if (!metadata.exif.empty()) {
        // Markers must come after jpeg_start_compress and before the first scanline.
        jpeg_write_marker(&info, JPEG_APP0 + 1, metadata.exif.data(),
                          static_cast<unsigned int>(metadata.exif.size()));
    }
    if (!metadata.icc.empty()) {
        // Splits a long profile over several markers, so it needs no size check like the one for
        // EXIF.
        jpeg_write_icc_profile(&info, metadata.icc.data(),
                               static_cast<unsigned int>(metadata.icc.size()));
    }
    const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
    while (info.next_scanline < info.image_height) {
        auto row =
            const_cast<JSAMPROW>(image.pixels.data() + std::size_t{info.next_scanline} * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

host::Status write_jpeg(const std::filesystem::path& file, const RgbImage& image, int quality,
                        const JpegMetadata& metadata) {
    // encode reads rows by pointer with no bounds check, so the buffer must hold exactly width *
    // height * 3 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3) {
        return host::Error{"cannot write " + file.string() +
                           ": the image buffer does not match its size"};
    }
    // A marker's 16-bit length counts its own two bytes: 65535 - 2 = 65533.
    if (metadata.exif.size() > 65533)
        return host::Error{"cannot write " + file.string() + ": the EXIF block is too large"};
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(file.c_str(), "wb"),
                                                        &std::fclose);
    if (!out)
        return host::Error{"cannot create " + file.string() + ": " + std::strerror(errno)};
    std::string error;
    if (!encode(out.get(), image, quality, metadata, error))
        return host::Error{"cannot encode JPEG: " + error};
    // Buffered bytes may fail only now, for instance on a full disk, and the closing deleter
    // discards fclose's result.
    if (std::fflush(out.get()) != 0 || std::ferror(out.get()))
        return host::Error{"cannot write " + file.string()};
    return {};
}

}  // namespace picture
