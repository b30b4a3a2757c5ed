#pragma once
// The two lens distortions (effect 10 magnifies the centre, effect 11 shrinks it). Each
// output pixel takes its Y from a source position inside a lens as large as the region,
// and the result goes through the look-up grid. The passes are ordered so the work can
// run in place: no pixel is read after it has been rewritten.
#include "imageproc/color/color_types.h"
#include "imageproc/color/lookup_grid.h"

namespace m3::imageproc::color {

struct LensGeometry {
    int width = 0, height = 0;  // the region
    int cx = 0, cy = 0;         // centre, even
    int radius = 1;

    LensGeometry(int region_width, int region_height) noexcept;
};

struct Position {
    int x, y;
    friend bool operator==(const Position&, const Position&) = default;
};

// Where output pixel (x, y) of the region reads from, region-relative.
[[nodiscard]] Position lens_source(const LensGeometry& lens, int effect, int x, int y) noexcept;

// Runs the distortion over the region (rows and pixels region-relative to `region`).
void apply_distortion(const YccImage& image, const Region& region, const LookupGrid& grid, int effect);

}  // namespace m3::imageproc::color
