#pragma once
// How colour processing reads its record: the checks before any pixel is touched, the
// settings and shooting data, the block's rows as an image, and the region within them.
#include <cstdint>
#include <optional>

#include "common/image_proc_param.h"
#include "imageproc/color/color_types.h"

namespace m3::imageproc::color {

[[nodiscard]] Settings read_settings(const void* image_settings) noexcept;
[[nodiscard]] ShotFields read_shot_info(const void* shot_info) noexcept;

// The block's rows at Destination, or the result code that refuses the record: a missing
// buffer, a zero size, rows shorter than the width, or too small a capacity.
struct BlockWindow {
    YccImage image;
    std::uint32_t rows = 0;
};
[[nodiscard]] std::optional<BlockWindow> open_block(const ImageProcParam& p, std::uint32_t& refusal) noexcept;

// The region clipped to the image and to the block's rows, in block rows, widened to whole
// pixel pairs.
[[nodiscard]] Region block_region(const ImageProcParam& p, std::uint32_t rows) noexcept;

// Copies the block from Source to Destination when they differ, so every step can work in
// place on Destination.
void copy_block_to_destination(const ImageProcParam& p, const BlockWindow& block) noexcept;

}  // namespace m3::imageproc::color
