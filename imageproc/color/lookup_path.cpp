#include "imageproc/color/lookup_path.h"

#include <vector>

#include "imageproc/color/pair_correction.h"

namespace m3::imageproc::color {

// Built twice, for the baseline processor and for one with AVX2 (32-bit vector multiplies
// for the grid's lerps); the loader picks the version the processor runs.
__attribute__((target_clones("avx2", "default")))
void apply_lookup_path(const YccImage& image, const Region& region, const LookupGrid& grid,
                       const std::optional<TextureOverlay>& texture, long long first_row) {
    if (region.empty()) return;
    if (!texture) {
        for (int y = region.y0; y < region.y0 + region.height; ++y) {
            std::uint8_t* pair = image.row(y) + region.x0 * 2;
            for (int x = 0; x < region.width; x += 2, pair += 4) correct_pair(pair, grid);
        }
        return;
    }
    std::vector<int> columns(static_cast<std::size_t>(region.width));
    for (int x = 0; x < region.width; ++x) columns[static_cast<std::size_t>(x)] = texture->tile_coordinate(region.x0 + x);
    for (int y = region.y0; y < region.y0 + region.height; ++y) {
        const int v = texture->tile_coordinate(first_row + y);
        std::uint8_t* pair = image.row(y) + region.x0 * 2;
        for (int x = 0; x < region.width; x += 2, pair += 4) {
            const int t0 = texture->offset(columns[static_cast<std::size_t>(x)], v);
            const int t1 = texture->offset(columns[static_cast<std::size_t>(x + 1)], v);
            correct_pair(pair, grid, t0, t1);
        }
    }
}

}  // namespace m3::imageproc::color
