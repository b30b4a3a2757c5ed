#pragma once
// An 8-bit RGB picture in memory, and reading and writing it as a file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace colorlab {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows of width x 3 bytes, packed

    RgbImage() = default;
    RgbImage(int w, int h, std::uint8_t fill = 0) : width(w), height(h), pixels(std::size_t(w) * h * 3, fill) {}
    [[nodiscard]] std::uint8_t* at(int x, int y) { return &pixels[(std::size_t(y) * width + x) * 3]; }
    [[nodiscard]] const std::uint8_t* at(int x, int y) const { return &pixels[(std::size_t(y) * width + x) * 3]; }
};

// The largest picture accepted: a bigger one is refused before any memory is reserved.
inline constexpr long long kMaxPixels = 120'000'000;
inline constexpr int kMaxSide = 30'000;

struct Error {
    std::string message;
};
template <typename T>
using Result = std::variant<T, Error>;

// PNG or JPEG, told apart by the file's first bytes.
[[nodiscard]] Result<RgbImage> read_picture(const std::filesystem::path& path);
[[nodiscard]] std::string write_png(const std::filesystem::path& path, const RgbImage& image);  // "" on success

// Box-filtered reduction to `width` pixels (height in proportion); no change if narrower.
[[nodiscard]] RgbImage shrink_to_width(const RgbImage& image, int width);

}  // namespace colorlab
