/*
 * Encodes a bitmap as an 8-bit RGB PNG in memory and, on request, writes the bytes to a file.
 * libpng hands its output to append(), which grows the vector that encode_png() returns; libpng
 * errors come back as a long jump to the setjmp there and turn into an Error.
 */
#include <png.h>

#include <cstdio>
#include <memory>

#include "host/draw/bitmap.h"

namespace host::draw {
namespace {

void append(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
void flush(png_structp) {}
// libpng does not allow its error handler to return, so this jumps to the setjmp in encode_png();
// the message is dropped.
[[noreturn]] void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

}  // namespace

Result<std::vector<std::uint8_t>> encode_png(const Bitmap& bitmap) {
    if (bitmap.width() <= 0 || bitmap.height() <= 0) return Error{"an empty bitmap has no PNG"};
    std::vector<std::uint8_t> out;
    // Rows are converted before libpng runs, so a long jump leaves nothing to unwind.
    std::vector<std::vector<png_byte>> rows(bitmap.height(), std::vector<png_byte>(std::size_t(bitmap.width()) * 3));
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const Rgb c = bitmap.rgb(x, y);
            rows[y][3 * x] = c.r;
            rows[y][3 * x + 1] = c.g;
            rows[y][3 * x + 2] = c.b;
        }
    std::vector<png_bytep> pointers(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) pointers[i] = rows[i].data();

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (!png) return Error{"out of memory for the PNG encoder"};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return Error{"out of memory for the PNG encoder"};
    }
    // Must stand before the writing calls that can fail. png and info must not change after it, or
    // their values would be indeterminate on the way back.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Error{"the PNG encoder failed"};
    }
    png_set_write_fn(png, &out, append, flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width()), static_cast<png_uint_32>(bitmap.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Status write_png(const Bitmap& bitmap, const std::string& path) {
    // Encoding comes before fopen, so a failed encode leaves an existing file at path untouched.
    auto bytes = encode_png(bitmap);
    if (!bytes) return Error{bytes.message()};
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return Error{"cannot create " + path};
    if (std::fwrite(bytes->data(), 1, bytes->size(), file.get()) != bytes->size())
        return Error{"cannot write " + path};
    // Closed by hand because buffered data may fail to be written only at this point; release()
    // keeps the deleter from closing twice.
    if (std::fclose(file.release()) != 0) return Error{"cannot write " + path};
    return {};
}

}  // namespace host::draw
