#pragma once
// The page as the graphics driver renders it, one band at a time: the photo laid over
// the rendered page (covering it, or fitted inside it with white around), white outside
// it, on a surface whose sides are rounded up to 16.
#include <cstdint>
#include <vector>

#include "rgb_image.h"

namespace bandharness {

class PageRenderer {
public:
    // `page_width` × `page_height`: the rendered page. `fit`: the whole photo inside the
    // page instead of covering it.
    PageRenderer(const picture::RgbImage& photo, std::int32_t page_width, std::int32_t page_height, bool fit);

    // Fills `band` (width × height pixels, 3 bytes each) with the surface at page
    // position (x, y); pixels off the page are white.
    void render(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                std::vector<std::uint8_t>& band) const;

private:
    const picture::RgbImage& photo_;
    // Photo position of page pixel centres, 16.16 fixed point: start + index × step.
    std::int64_t step_;
    std::int64_t start_x_, start_y_;
    std::int32_t photo_left_, photo_top_, photo_right_, photo_bottom_;  // page area the photo covers
};

// Band sizes the driver's surface takes: half the page (portrait rows, landscape
// columns by its rule), halved again `halvings` times as when memory is scarce.
std::int32_t portrait_band_rows(std::int32_t page_height16, int halvings);
std::int32_t landscape_strip_width(std::int32_t page_width16, int halvings);

}  // namespace bandharness
