/*
 * Reads PNG and JPEG files into packed 8-bit RGB and writes such pictures as JPEG. The reader
 * looks at the first bytes, not the file name, and hands the file to libpng's simplified API or to
 * libjpeg. Both decoders check the dimensions before they size the pixel buffer. Failures come
 * back as messages; libjpeg's fatal errors get there through a longjmp out of its error handler.
 */
#include "picture_io.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include <jpeglib.h>
#include <png.h>

namespace bandharness {
namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A failed open gives an empty pointer, for which the deleter is not called; callers test for it.
File open_file(const std::filesystem::path& path, const char* mode) {
    return File(std::fopen(path.c_str(), mode), &std::fclose);
}

// The product is formed in 64 bits, so large header values cannot wrap below the limit. 12000 x
// 12000 (144 million) passes, 13000 x 13000 (169 million) does not.
bool plausible_size(long long w, long long h) { return w > 0 && h > 0 && w * h <= kMaxPicturePixels; }

std::variant<RgbPicture, PictureError> read_png(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return PictureError{"not a readable PNG: " + std::string(image.message)};
    }
    if (!plausible_size(image.width, image.height)) {
        // After a successful begin, libpng holds state that must be released on any path that
        // skips the finishing read.
        png_image_free(&image);
        return PictureError{"PNG of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                            " pixels is too large"};
    }
    // PNG_IMAGE_SIZE depends on the format, so this must precede the resize. libpng converts other
    // layouts to it.
    image.format = PNG_FORMAT_RGB;
    RgbPicture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    // A transparent picture is laid on white paper.
    const png_color white{255, 255, 255};
    // A row stride of 0 means tightly packed rows, width x 3 bytes here.
    if (!png_image_finish_read(&image, &white, picture.pixels.data(), 0, nullptr)) {
        const std::string why = image.message;
        png_image_free(&image);
        return PictureError{"broken PNG: " + why};
    }
    return picture;
}

// manager must stay the first member: libjpeg hands back a pointer to it, which jpeg_fail casts to
// the whole struct.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which exits the process. An error_exit handler must not
// return, so it saves the text and jumps to the setjmp of the running call.
void jpeg_fail(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->escape, 1);
}

// Kept apart from the objects with destructors, which longjmp would skip.
bool decode_jpeg(std::FILE* file, RgbPicture& picture, std::string& error) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpeg_fail;
    std::uint8_t* volatile pixels = nullptr;
    // Returns zero when first called and non-zero when jpeg_fail jumps back. It must be set before
    // the first libjpeg call that can fail.
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        error = errors.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Reading the header picks a default output space, so the override belongs between that and
    // the start of decompression.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (!plausible_size(info.output_width, info.output_height) || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        error = "unusable JPEG size or colour layout";
        return false;
    }
    picture.width = static_cast<int>(info.output_width);
    picture.height = static_cast<int>(info.output_height);
    picture.pixels.resize(std::size_t(picture.width) * picture.height * 3);
    pixels = picture.pixels.data();
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, which moves the row and ends the loop. At
        // width 100, row 2 starts at byte 600.
        JSAMPROW row = pixels + std::size_t(info.output_scanline) * picture.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    // A file cut short is reported by libjpeg as a warning; it is refused here.
    const bool cut_short = errors.manager.num_warnings > 0;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (cut_short) {
        error = "JPEG data is damaged or cut short";
        return false;
    }
    return true;
}

}  // namespace

std::variant<RgbPicture, PictureError> read_picture(const std::filesystem::path& path) {
    File file = open_file(path, "rb");
    if (!file) {
        return PictureError{"cannot open " + path.string() + ": " + std::strerror(errno)};
    }
    unsigned char magic[8] = {};
    const std::size_t got = std::fread(magic, 1, sizeof magic, file.get());
    if (got == sizeof magic && png_sig_cmp(magic, 0, sizeof magic) == 0) {
        // read_png opens the file again by path, so this handle is closed first.
        file.reset();
        return read_png(path);
    }
    if (got >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
        // libjpeg reads from the current position, and the signature check has already consumed
        // bytes.
        std::rewind(file.get());
        RgbPicture picture;
        std::string error;
        if (!decode_jpeg(file.get(), picture, error)) {
            return PictureError{"broken JPEG: " + error};
        }
        return picture;
    }
    return PictureError{path.string() + " is neither a PNG nor a JPEG file"};
}

namespace {

// Expects pixels to hold width x height x 3 bytes; the rows are read without a check.
bool encode_jpeg(std::FILE* file, const RgbPicture& picture, int quality, std::string& error) {
    jpeg_compress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpeg_fail;
    if (setjmp(errors.escape)) {
        jpeg_destroy_compress(&info);
        error = errors.message;
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Takes its defaults from in_color_space, which must be set by now, and resets the quality,
    // which must follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const, but compression only reads the samples.
        auto row = const_cast<JSAMPROW>(picture.pixels.data() + std::size_t(info.next_scanline) * picture.width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

std::string write_jpeg(const std::filesystem::path& path, const RgbPicture& picture, int quality) {
    File file = open_file(path, "wb");
    if (!file) {
        return "cannot create " + path.string() + ": " + std::strerror(errno);
    }
    std::string error;
    if (!encode_jpeg(file.get(), picture, quality, error)) {
        return "cannot encode JPEG: " + error;
    }
    // Flushing brings out errors on bytes still buffered, such as a full disk; the closing
    // deleter's result is not seen.
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        return "cannot write " + path.string();
    }
    return "";
}

}  // namespace bandharness
