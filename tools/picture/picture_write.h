#pragma once
// Writing a picture as PNG or JPEG. A JPEG may carry an EXIF block (the APP1 payload,
// "Exif\0\0" first) and an ICC profile.
#include <cstdint>
#include <filesystem>
#include <span>

#include "host/result.h"
#include "rgb_image.h"

namespace picture {

[[nodiscard]] host::Status write_png(const std::filesystem::path& file, const RgbImage& image);

// Blocks a JPEG carries besides the picture.
struct JpegMetadata {
    std::span<const std::uint8_t> exif;
    std::span<const std::uint8_t> icc;
};
// `quality` 1 to 100; the Huffman tables are optimised for the picture.
[[nodiscard]] host::Status write_jpeg(const std::filesystem::path& file, const RgbImage& image,
                                      int quality = 90, const JpegMetadata& metadata = {});

}  // namespace picture
