#pragma once
// Local tone correction: lifts the luminance of each pixel by a gain that depends on the
// pixel's own luminance and on the mean luminance of its surroundings (a coarse grid of
// block means, smoothed edge-aware and interpolated back to every pixel). Dark pixels in
// dark surroundings are lifted most; highlights keep their value; Cb and Cr stay.
#include <vector>

#include "imageproc/color/color_types.h"

namespace m3::imageproc::color {

struct LocalToneBlocks {
    int block_width = 0, block_height = 0;
    int columns = 0, rows = 0;  // 0 when the correction is skipped
    [[nodiscard]] bool skipped() const noexcept { return columns == 0; }
};

// The block layout for a region, or a skipped one (blocks of 0 pixels or too many blocks).
[[nodiscard]] LocalToneBlocks local_tone_blocks(int region_width, int region_height) noexcept;

// Edge-aware smoothing of the block means (row-major, columns x rows).
[[nodiscard]] std::vector<int> smooth_block_means(const std::vector<int>& means, int columns, int rows);

// table_set 0..2.
void apply_local_tone(const YccImage& image, const Region& region, int table_set);

}  // namespace m3::imageproc::color
