/*
 * Builds pictures and raw file bytes for tests, and reads pictures back as colour names.
 * quadrants() paints a scene whose four corners differ, stored_as() rearranges it for an EXIF
 * orientation, and quadrant_colours() names what a reader made of it, so a wrong turn or mirroring
 * shows as a changed order of names. The file builders call the image libraries directly to set
 * markers, profiles and EXIF data, or write headers whose size does not match the data behind
 * them.
 */
#include "picture_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <jpeglib.h>
#include <lcms2.h>
#include <libexif/exif-data.h>
#include <png.h>
#include <zlib.h>

#include "picture_write.h"

namespace m3test {
namespace {

void put_rgb(std::uint8_t* p, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    p[0] = r, p[1] = g, p[2] = b;
}

// A JPEG of `image` in memory, baseline or progressive.
Bytes encode_jpeg(const picture::RgbImage& image, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer with malloc and may replace it as it grows. Pointer and size
    // are final only after jpeg_finish_compress, so the copy is taken after that, and the caller
    // has to free the buffer.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that must be set first. They also reset the scan
    // settings, so the progressive choice has to follow.
    jpeg_set_defaults(&info);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const, but compression only reads the row.
        auto row = const_cast<JSAMPROW>(image.at(0, static_cast<std::int32_t>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// Writes the size into the first frame header (SOF0 to SOF2).
Bytes with_declared_size(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
    // The search starts behind the two-byte start marker, and the bound keeps the furthest write,
    // at i + 8, inside the data. Marker, length and precision take five bytes, then come height
    // and width, high byte first: a height of 300 is stored as 1, 44. The compressed data stays as
    // it was, so it still holds the original picture.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2) {
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8),
                     jpeg[i + 6] = static_cast<std::uint8_t>(height);
            jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8),
                     jpeg[i + 8] = static_cast<std::uint8_t>(width);
            return jpeg;
        }
    }
    throw std::runtime_error("no frame header");
}

// Takes over the profile and closes it, so callers must not use the handle again. The first save
// has no buffer and only reports the size needed.
Bytes profile_bytes(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// Writes the high byte first, as PNG wants it: 300 becomes 0, 0, 1, 44.
void put_u32(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers type and data, which is why those
// two are joined in `body` first. `type` must have at least four characters.
void put_chunk(Bytes& png, const char* type, const Bytes& data) {
    put_u32(png, static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    put_u32(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

}  // namespace

picture::RgbImage quadrants(std::int32_t width, std::int32_t height) {
    picture::RgbImage image = picture::blank_image(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // With an odd size the middle column or row goes to the right or bottom half: a width
            // of 5 gives two columns on the left and three on the right.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            std::uint8_t* p = image.at(x, y);
            if (!bottom && !right)
                put_rgb(p, 255, 0, 0);
            else if (!bottom)
                put_rgb(p, 0, 255, 0);
            else if (!right)
                put_rgb(p, 0, 0, 255);
            else
                put_rgb(p, 255, 255, 255);
        }
    }
    return image;
}

// Gives the pixels as a camera would store them under this orientation, so that a reader which
// honours the tag gets `upright` back. For orientation 6 and a 3 by 2 scene the result is 2 by 3,
// and its first pixel comes from X = 3 - 1 - 0 = 2, Y = 0, the scene's top right corner.
picture::RgbImage stored_as(const picture::RgbImage& upright, int orientation) {
    // The scene's side that the stored first row, and the stored first column, lie on.
    struct Sides {
        char row0, column0;
    };
    // Indexed by the orientation itself; entry 0 only fills the place. Values outside 1 to 8 are
    // treated as 1, upright.
    static constexpr Sides kSides[9] = {{'T', 'L'}, {'T', 'L'}, {'T', 'R'}, {'B', 'R'}, {'B', 'L'},
                                        {'L', 'T'}, {'R', 'T'}, {'R', 'B'}, {'L', 'B'}};
    const Sides s = kSides[orientation >= 1 && orientation <= 8 ? orientation : 1];
    const std::int32_t W = upright.width, H = upright.height;
    // When the first stored row lies on the scene's left or right side, rows run down the scene
    // and width and height change places.
    const bool rows_across = s.row0 == 'T' || s.row0 == 'B';
    picture::RgbImage stored =
        rows_across ? picture::blank_image(W, H) : picture::blank_image(H, W);
    for (std::int32_t r = 0; r < stored.height; ++r) {
        for (std::int32_t c = 0; c < stored.width; ++c) {
            std::int32_t X, Y;
            if (rows_across) {
                Y = s.row0 == 'T' ? r : H - 1 - r;
                X = s.column0 == 'L' ? c : W - 1 - c;
            } else {
                X = s.row0 == 'L' ? r : W - 1 - r;
                Y = s.column0 == 'T' ? c : H - 1 - c;
            }
            std::memcpy(stored.at(c, r), upright.at(X, Y), 3);
        }
    }
    return stored;
}

Bytes exif_orientation_block(int orientation, bool big_endian) {
    ExifData* data = exif_data_new();
    const ExifByteOrder order = big_endian ? EXIF_BYTE_ORDER_MOTOROLA : EXIF_BYTE_ORDER_INTEL;
    exif_data_set_byte_order(data, order);
    ExifEntry* entry = exif_entry_new();
    // The order matters: the entry finds its byte order through the content it belongs to, and
    // initializing it allocates the data that exif_set_short then writes to. The content holds a
    // reference of its own, so the unref further down gives up only the one made here.
    exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_set_short(entry->data, order, static_cast<ExifShort>(orientation));
    unsigned char* buffer = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &buffer, &size);
    Bytes block(buffer, buffer + size);
    std::free(buffer);
    exif_entry_unref(entry);
    exif_data_unref(data);
    // write_png_with() cuts off these six bytes without looking at them, so a block that lacks
    // them must not get out.
    if (block.size() < 6 || std::memcmp(block.data(), "Exif\0\0", 6) != 0) {
        throw std::runtime_error("libexif saved no EXIF header");
    }
    return block;
}

Bytes linear_rgb_profile() {
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    // A gamma of 1.0 makes the values linear in light, unlike sRGB, whose primaries and white
    // point these are. A reader that ignores the profile therefore ends up with different middle
    // tones.
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
    // One curve serves all three channels, so it is freed once; the profile keeps its own copy.
    cmsFreeToneCurve(linear);
    return profile_bytes(profile);
}

Bytes grey_profile() {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return profile_bytes(profile);
}

void write_png_with(const std::filesystem::path& file, const picture::RgbImage& image,
                    const Bytes& exif_block, const Bytes& icc) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr)
        throw std::runtime_error("cannot create " + file.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        throw std::runtime_error("libpng failed");
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A PNG eXIf chunk begins at the TIFF header, so the six-byte "Exif" prefix used in JPEG files
    // is dropped. An empty block, or one with nothing behind the prefix, writes no chunk.
    if (exif_block.size() > 6) {
        std::vector<png_byte> tiff(exif_block.begin() + 6, exif_block.end());
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(tiff.size()), tiff.data());
    }
    if (!icc.empty()) {
        png_set_iCCP(png, info, "test", PNG_COMPRESSION_TYPE_BASE, icc.data(),
                     static_cast<png_uint_32>(icc.size()));
    }
    // Writes the chunks that go before the pixels, so the EXIF data and profile must be set by
    // now.
    png_write_info(png, info);
    for (std::int32_t y = 0; y < image.height; ++y)
        png_write_row(png, image.at(0, y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

void write_cmyk_jpeg(const std::filesystem::path& file, std::int32_t width, std::int32_t height,
                     const InkAt& ink, bool adobe) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr)
        throw std::runtime_error("cannot create " + file.string());
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    // The defaults switch this marker on for CMYK, so the choice has to come after them.
    info.write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = row.data() + static_cast<std::size_t>(x) * 4;
            // `ink` must fill all four bytes, because the buffer still holds the previous row.
            ink(x, y, p);
            // Files with the Adobe marker customarily store CMYK inverted, so an ink value of 0 is
            // written as 255. Without the marker the values go in as given.
            if (adobe) {
                for (int k = 0; k < 4; ++k)
                    p[k] = static_cast<std::uint8_t>(255 - p[k]);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
}

// Only a 16 by 16 picture is encoded, so even the largest declared size costs next to nothing to
// make.
Bytes progressive_jpeg_declaring(std::uint16_t width, std::uint16_t height) {
    return with_declared_size(encode_jpeg(quadrants(16, 16), true), width, height);
}

Bytes baseline_jpeg_declaring(std::uint16_t width, std::uint16_t height) {
    return with_declared_size(encode_jpeg(quadrants(16, 16), false), width, height);
}

Bytes png_declaring(std::uint32_t width, std::uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put_u32(header, width);
    put_u32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    put_chunk(png, "IHDR", header);
    // One row of zeros: the rest of the declared picture is missing.
    Bytes row(1 + std::size_t{3} * std::min<std::uint32_t>(width, 1u << 16), 0);
    // The row is one filter byte and three bytes per pixel, 301 for a width of 100; the width is
    // capped at 65536 there, so a huge declared size needs no huge buffer. packed_size goes in as
    // the room available and comes back as the length used, hence the resize.
    Bytes packed(compressBound(static_cast<uLong>(row.size())));
    uLongf packed_size = static_cast<uLongf>(packed.size());
    compress(packed.data(), &packed_size, row.data(), static_cast<uLong>(row.size()));
    packed.resize(packed_size);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", {});
    return png;
}

void write_bytes(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives empty bytes, not an error.
Bytes read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string colour_name(const std::uint8_t* rgb) {
    // The wide bands absorb losses from JPEG and colour conversion, and values from 86 to 169
    // count as neither. For 250, 240, 10 the levels are 1, 1, 0, so the index is 4 + 2 + 0 = 6,
    // "yellow".
    auto level = [](std::uint8_t v) { return v >= 170 ? 1 : v <= 85 ? 0 : -1; };
    const int r = level(rgb[0]), g = level(rgb[1]), b = level(rgb[2]);
    if (r < 0 || g < 0 || b < 0)
        return "mixed";
    static const char* const kNames[8] = {"black", "blue",    "green",  "cyan",
                                          "red",   "magenta", "yellow", "white"};
    return kNames[r * 4 + g * 2 + b];
}

// Samples one pixel at the middle of each quarter, well away from the borders where colours blend:
// columns and rows 4 and 12 for a 16 by 16 picture. The order is top left, top right, bottom left,
// bottom right, so an upright quadrants() picture gives red, green, blue, white. Pictures under 4
// pixels either way give an empty list.
std::vector<std::string> quadrant_colours(const picture::RgbImage& image) {
    if (image.width < 4 || image.height < 4) return {};
    const std::int32_t x0 = image.width / 4, x1 = image.width * 3 / 4;
    const std::int32_t y0 = image.height / 4, y1 = image.height * 3 / 4;
    return {colour_name(image.at(x0, y0)), colour_name(image.at(x1, y0)), colour_name(image.at(x0, y1)),
            colour_name(image.at(x1, y1))};
}

}  // namespace m3test
