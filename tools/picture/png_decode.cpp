// PNG decoding. A first pass with libpng's full interface reads the chunks before the
// image data under explicit limits (sides, chunk sizes, chunk count) and keeps the ICC
// profile and EXIF block; the pixels then come through libpng's simplified interface, which
// lays a transparent picture on white paper.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "raw_picture.h"

namespace picture {
namespace {

constexpr png_alloc_size_t kMaxChunkBytes = 16u << 20;
constexpr png_uint_32 kMaxCachedChunks = 1000;

struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->bytes.size() - reader->offset < length) {
        png_error(png, "the file ends early");
    }
    std::memcpy(out, reader->bytes.data() + reader->offset, length);
    reader->offset += length;
}

struct PassErrors {
    char message[200] = {};
};

void fail_pass(png_structp png, png_const_charp message) {
    auto* errors = static_cast<PassErrors*>(png_get_error_ptr(png));
    std::snprintf(errors->message, sizeof errors->message, "%s", message);
    png_longjmp(png, 1);
}
void ignore_warning(png_structp, png_const_charp) {}

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
};

// The chunks before the image data. Owns nothing across libpng's jump: the structs are
// destroyed by the caller.
bool read_chunks(png_structp png, png_infop info, MemoryReader& reader, Header& header,
                 RawPicture& picture) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_read_fn(png, &reader, read_from_memory);
    png_read_info(png, info);
    header.width = png_get_image_width(png, info);
    header.height = png_get_image_height(png, info);
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profile_length = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profile_length) != 0 &&
        profile != nullptr) {
        picture.icc.assign(profile, profile + profile_length);
    }
    png_bytep exif = nullptr;
    png_uint_32 exif_length = 0;
    if (png_get_eXIf_1(png, info, &exif_length, &exif) != 0 && exif != nullptr) {
        // Stored as a bare TIFF block; the EXIF reader takes it with the JPEG header.
        static constexpr std::uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
        picture.exif.assign(kExifHeader, kExifHeader + sizeof kExifHeader);
        picture.exif.insert(picture.exif.end(), exif, exif + exif_length);
    }
    return true;
}

// Whether the chunks, walked from the signature, reach the end chunk inside the file. The
// image reader stops once it has the image data, so a file cut after it (a transfer broken
// off) would otherwise pass as whole.
bool reaches_end_chunk(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kSignatureBytes = 8;
    constexpr std::size_t kChunkFrameBytes = 12;  // length, type and CRC around the data
    std::size_t at = kSignatureBytes;
    while (at + kChunkFrameBytes <= bytes.size()) {
        const std::size_t length = (std::size_t{bytes[at]} << 24) | (std::size_t{bytes[at + 1]} << 16) |
                                   (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (std::memcmp(&bytes[at + 4], "IEND", 4) == 0) return true;
        if (length > bytes.size() - at - kChunkFrameBytes) return false;
        at += kChunkFrameBytes + length;
    }
    return false;
}

}  // namespace

host::Result<RawPicture> decode_png(std::span<const std::uint8_t> bytes,
                                    const ReadOptions& options) {
    RawPicture picture;
    Header header;
    {
        PassErrors errors;
        png_structp png =
            png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, fail_pass, ignore_warning);
        if (png == nullptr)
            return host::Error{"not a readable PNG: out of memory"};
        png_infop info = png_create_info_struct(png);
        if (info == nullptr) {
            png_destroy_read_struct(&png, nullptr, nullptr);
            return host::Error{"not a readable PNG: out of memory"};
        }
        const png_uint_32 side = static_cast<png_uint_32>(options.limits.max_side);
        png_set_user_limits(png, side, side);
        png_set_chunk_malloc_max(png, kMaxChunkBytes);
        png_set_chunk_cache_max(png, kMaxCachedChunks);
        MemoryReader reader{bytes};
        const bool read = read_chunks(png, info, reader, header, picture);
        png_destroy_read_struct(&png, &info, nullptr);
        if (!read)
            return host::Error{std::string("not a readable PNG: ") + errors.message};
    }
    if (auto status = check_declared_size(header.width, header.height, options.limits); !status) {
        return host::Error{"PNG " + status.message()};
    }

    if (!reaches_end_chunk(bytes)) {
        return host::Error{"broken PNG: the file is cut short before its end chunk"};
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return host::Error{"not a readable PNG: " + std::string(image.message)};
    }
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<std::int32_t>(image.width);
    picture.height = static_cast<std::int32_t>(image.height);
    picture.samples.resize(PNG_IMAGE_SIZE(image));
    const png_color white{255, 255, 255};
    if (!png_image_finish_read(&image, &white, picture.samples.data(), 0, nullptr)) {
        const std::string why = image.message;
        png_image_free(&image);
        return host::Error{"broken PNG: " + why};
    }
    return picture;
}

}  // namespace picture
