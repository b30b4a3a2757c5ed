#pragma once
// Picture files made by the tests: photos with a known upright content stored under any
// EXIF orientation, CMYK JPEGs as printers' and Adobe's applications write them, an ICC
// profile, and hostile headers that declare huge sizes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "rgb_image.h"

namespace m3test {

using Bytes = std::vector<std::uint8_t>;

// Red top left, green top right, blue bottom left, white bottom right: every turn and
// mirror of it differs.
picture::RgbImage quadrants(std::int32_t width, std::int32_t height);

// The rows a camera stores for `upright` when it tags them with EXIF `orientation`,
// worked out from the tag's own definition (which sides of the scene the stored first
// row and first column lie on).
picture::RgbImage stored_as(const picture::RgbImage& upright, int orientation);

// An EXIF block (APP1 payload, "Exif\0\0" first) holding only the orientation tag.
Bytes exif_orientation_block(int orientation, bool big_endian = false);

// An RGB profile with sRGB's primaries and a straight (gamma 1) tone curve.
Bytes linear_rgb_profile();
// A grey profile, which does not describe RGB samples.
Bytes grey_profile();

// A PNG written with libpng's full interface, carrying an eXIf chunk (the EXIF block
// without its "Exif\0\0" header, as PNG stores it) and an iCCP profile when given.
void write_png_with(const std::filesystem::path& file, const picture::RgbImage& image,
                    const Bytes& exif_block, const Bytes& icc);

using InkAt = std::function<void(std::int32_t x, std::int32_t y, std::uint8_t ink[4])>;
// A CMYK JPEG of the inks; `adobe` stores them inverted with Adobe's marker, as Adobe's
// applications do, otherwise plain and without the marker.
void write_cmyk_jpeg(const std::filesystem::path& file, std::int32_t width, std::int32_t height,
                     const InkAt& ink, bool adobe);

// A small progressive JPEG whose frame header then claims `width` x `height`.
Bytes progressive_jpeg_declaring(std::uint16_t width, std::uint16_t height);
// A baseline JPEG of 16 x 16 whose frame header claims `width` x `height`.
Bytes baseline_jpeg_declaring(std::uint16_t width, std::uint16_t height);
// A PNG whose header claims `width` x `height`, with one row of image data.
Bytes png_declaring(std::uint32_t width, std::uint32_t height);

void write_bytes(const std::filesystem::path& file, const Bytes& bytes);
Bytes read_bytes(const std::filesystem::path& file);

// "red", "green", "blue", "white", "black", "cyan", "magenta", "yellow" or "mixed".
std::string colour_name(const std::uint8_t* rgb);
// The colours at the centres of the four quadrants, top left first, then top right,
// bottom left, bottom right; empty for a picture too small to have them.
std::vector<std::string> quadrant_colours(const picture::RgbImage& image);

}  // namespace m3test
