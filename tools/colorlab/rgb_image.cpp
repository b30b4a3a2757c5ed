/*
 * Reads PNG and JPEG files into packed RGB pixels, writes PNG, and reduces pictures by averaging.
 * The reader picks the decoder from the file's first bytes, and both decoders check the size in
 * the header before they allocate pixels. Failures come back as text that starts with the path.
 */
#include "rgb_image.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <memory>

namespace colorlab {
namespace {

// The sides are tested before the product, and long long holds it without overflow. 30000 x 4000
// is exactly the pixel limit and passes; 30000 x 4001 does not.
bool size_acceptable(long long w, long long h) { return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels; }

Result<RgbImage> read_png(const std::filesystem::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return Error{path.string() + ": " + png.message};
    if (!size_acceptable(png.width, png.height)) {
        png_image_free(&png);
        return Error{path.string() + ": the picture is too large"};
    }
    png.format = PNG_FORMAT_RGB;
    RgbImage image(int(png.width), int(png.height));
    // A row stride of 0 means packed rows, as RgbImage stores them. With no background given,
    // transparent pixels are blended onto the buffer, which starts out black.
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        const std::string message = png.message;
        png_image_free(&png);
        return Error{path.string() + ": " + message};
    }
    return image;
}

// manager must stay the first member: jpeg_fail turns libjpeg's pointer to it back into a pointer
// to the whole struct.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return, so this stores the message and jumps back to
// the setjmp in read_jpeg.
void jpeg_fail(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->escape, 1);
}

// libjpeg reports errors by jumping out; everything owned across the jump is plain.
Result<RgbImage> read_jpeg(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return Error{path.string() + ": cannot open"};
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpeg_fail;
    // Held by a plain pointer that is set before setjmp and not changed after it, so its value is
    // still defined after a jump.
    RgbImage* image = new RgbImage;
    // Must come before the first libjpeg call that can fail. info was zeroed, so destroying it is
    // valid even if its creation failed.
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        delete image;
        return Error{path.string() + ": " + errors.message};
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    if (!size_acceptable(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        delete image;
        return Error{path.string() + ": the picture is too large"};
    }
    // Makes libjpeg expand grey files too, so that each scanline is width x 3 bytes and fits a row
    // of the picture.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    *image = RgbImage(int(info.output_width), int(info.output_height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->at(0, int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    RgbImage result = std::move(*image);
    delete image;
    return result;
}

}  // namespace

Result<RgbImage> read_picture(const std::filesystem::path& path) {
    // Zero-filled, so a file of just three bytes can still be compared against the four-byte PNG
    // test.
    unsigned char magic[8] = {};
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return Error{path.string() + ": cannot open"};
        in.read(reinterpret_cast<char*>(magic), sizeof magic);
        if (in.gcount() < 3) return Error{path.string() + ": too short to be a picture"};
    }
    if (magic[0] == 0x89 && magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G') return read_png(path);
    if (magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) return read_jpeg(path);
    return Error{path.string() + ": neither a PNG nor a JPEG file"};
}

std::string write_png(const std::filesystem::path& path, const RgbImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr))
        return path.string() + ": " + png.message;
    return {};
}

RgbImage shrink_to_width(const RgbImage& image, int width) {
    if (width <= 0 || width >= image.width) return image;
    // A very wide picture keeps at least one row: 3000 x 2 reduced to width 100 would otherwise
    // give height 0.
    const int height = std::max(1, int((long long)image.height * width / image.width));
    RgbImage out(width, height);
    for (int y = 0; y < height; ++y) {
        const int y0 = int((long long)y * image.height / height), y1 = std::max(y0 + 1, int((long long)(y + 1) * image.height / height));
        for (int x = 0; x < width; ++x) {
            // Each box ends where the next begins, so no column is lost or counted twice. Ten
            // columns reduced to four give 0-2, 2-5, 5-7 and 7-10, end excluded.
            const int x0 = int((long long)x * image.width / width), x1 = std::max(x0 + 1, int((long long)(x + 1) * image.width / width));
            long long sum[3] = {};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c) sum[c] += image.at(sx, sy)[c];
            const long long n = (long long)(y1 - y0) * (x1 - x0);
            for (int c = 0; c < 3; ++c) out.at(x, y)[c] = std::uint8_t(sum[c] / n);
        }
    }
    return out;
}

}  // namespace colorlab
