#pragma once
// The EXIF orientation: how the stored rows must be turned or mirrored to stand upright.
#include <cstdint>
#include <span>

#include "rgb_image.h"

namespace picture {

// 1 to 8 as EXIF numbers them; 1 (as stored) when the block is absent, unreadable or
// holds no valid orientation.
[[nodiscard]] int exif_orientation(std::span<const std::uint8_t> exif_block);

// The picture turned upright from one stored with `orientation`.
[[nodiscard]] RgbImage upright(RgbImage stored, int orientation);
// The inverse: the picture as a camera with `orientation` would have stored it.
[[nodiscard]] RgbImage as_stored(const RgbImage& upright_image, int orientation);

}  // namespace picture
