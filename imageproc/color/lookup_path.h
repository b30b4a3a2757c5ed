#pragma once
// The look-up path: every pair of the region through the look-up grid, with the texture
// overlay added first when the effect has one.
#include <optional>

#include "imageproc/color/color_types.h"
#include "imageproc/color/lookup_grid.h"
#include "imageproc/color/texture.h"

namespace m3::imageproc::color {

// first_row: the block's first row in the whole image (texture rows continue across blocks).
void apply_lookup_path(const YccImage& image, const Region& region, const LookupGrid& grid,
                       const std::optional<TextureOverlay>& texture, long long first_row);

}  // namespace m3::imageproc::color
