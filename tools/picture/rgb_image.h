#pragma once
// The tools' one picture type: 8-bit RGB, rows top-down, 3 bytes a pixel, no padding.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace picture {

struct RgbImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;  // R, G, B, rows packed

    [[nodiscard]] std::uint8_t* at(std::int32_t x, std::int32_t y) {
        return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)) *
                                   3;
    }
    [[nodiscard]] const std::uint8_t* at(std::int32_t x, std::int32_t y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)) *
                                   3;
    }
};

// A `width` x `height` picture with every byte `fill`.
inline RgbImage blank_image(std::int32_t width, std::int32_t height, std::uint8_t fill = 0) {
    return RgbImage{
        width, height,
        std::vector<std::uint8_t>(
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, fill)};
}

}  // namespace picture
