#pragma once
// 8-bit RGB pictures read from PNG or JPEG files, and written as JPEG (the bundled
// sample photo). A file is input from outside: broken or absurd files are refused with
// a message, never trusted.
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace bandharness {

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows of width × 3 bytes, packed
};

// Larger pictures are refused before memory is reserved for them.
inline constexpr long long kMaxPicturePixels = 150'000'000;

struct PictureError {
    std::string message;
};

// PNG or JPEG, told apart by the file's first bytes.
std::variant<RgbPicture, PictureError> read_picture(const std::filesystem::path& path);
// "" on success, else why not.
std::string write_jpeg(const std::filesystem::path& path, const RgbPicture& picture, int quality);

}  // namespace bandharness
