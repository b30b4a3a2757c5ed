/*
 * Scales a photo onto a page by working backwards: each page pixel inside the photo's area gets a
 * fixed-point position in the photo, and the four photo pixels around it are blended. The
 * constructor settles the step, the offsets and the covered area once. Rendering only reads them
 * and works from page positions, so bands may come in any order or overlap and still agree. The
 * two functions at the end choose band sizes.
 */
#include "band_renderer.h"

#include <algorithm>

namespace bandharness {
namespace {

constexpr int kFraction = 16;
constexpr std::int64_t kOne = std::int64_t{1} << kFraction;

}  // namespace

PageRenderer::PageRenderer(const picture::RgbImage& photo, std::int32_t page_width, std::int32_t page_height, bool fit)
    : photo_(photo) {
    // One step size for both axes keeps the photo's proportions.
    const std::int64_t step_w = std::int64_t{photo.width} * kOne / page_width;
    const std::int64_t step_h = std::int64_t{photo.height} * kOne / page_height;
    // A larger step makes the photo smaller on the page. For 3000 × 2000 on 1000 × 1000 the steps
    // are 3.0 and 2.0: fitting takes 3.0 and shows 1000 × 666 with 167 white rows above, covering
    // takes 2.0 and cuts the width.
    step_ = fit ? std::max(step_w, step_h) : std::min(step_w, step_h);
    const std::int64_t shown_w = std::min<std::int64_t>(page_width, std::int64_t{photo.width} * kOne / step_);
    const std::int64_t shown_h = std::min<std::int64_t>(page_height, std::int64_t{photo.height} * kOne / step_);
    photo_left_ = static_cast<std::int32_t>((page_width - shown_w) / 2);
    photo_top_ = static_cast<std::int32_t>((page_height - shown_h) / 2);
    photo_right_ = photo_left_ + static_cast<std::int32_t>(shown_w);
    photo_bottom_ = photo_top_ + static_cast<std::int32_t>(shown_h);
    // Centre the sampled part of the photo: the photo pixels left over are split.
    start_x_ = (std::int64_t{photo.width} * kOne - shown_w * step_) / 2 + step_ / 2 - kOne / 2;
    start_y_ = (std::int64_t{photo.height} * kOne - shown_h * step_) / 2 + step_ / 2 - kOne / 2;
}

void PageRenderer::render(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                          std::vector<std::uint8_t>& band) const {
    band.assign(std::size_t(width) * height * 3, 0xFF);
    // Where the band misses the photo's area these limits cross, the loops do not run and the
    // white stays.
    const std::int32_t left = std::max(x, photo_left_);
    const std::int32_t right = std::min(x + width, photo_right_);
    const std::int32_t top = std::max(y, photo_top_);
    const std::int32_t bottom = std::min(y + height, photo_bottom_);
    const std::size_t stride = std::size_t(photo_.width) * 3;
    for (std::int32_t py = top; py < bottom; ++py) {
        // When the photo is enlarged the first positions are negative, -0.25 for step 0.5;
        // clamping keeps them, and those past the last row, inside the photo.
        const std::int64_t fy = std::clamp<std::int64_t>(start_y_ + (py - photo_top_) * step_, 0,
                                                         std::int64_t{photo_.height - 1} * kOne);
        const std::int32_t r0 = static_cast<std::int32_t>(fy >> kFraction);
        const std::int32_t r1 = std::min(r0 + 1, photo_.height - 1);
        const std::int64_t wy = fy & (kOne - 1);
        std::uint8_t* out = band.data() + (std::size_t(py - y) * width + (left - x)) * 3;
        for (std::int32_t px = left; px < right; ++px, out += 3) {
            const std::int64_t fx = std::clamp<std::int64_t>(start_x_ + (px - photo_left_) * step_, 0,
                                                             std::int64_t{photo_.width - 1} * kOne);
            const std::int32_t c0 = static_cast<std::int32_t>(fx >> kFraction);
            const std::int32_t c1 = std::min(c0 + 1, photo_.width - 1);
            const std::int64_t wx = fx & (kOne - 1);
            const std::uint8_t* a = photo_.pixels.data() + r0 * stride + c0 * 3;
            const std::uint8_t* b = photo_.pixels.data() + r0 * stride + c1 * 3;
            const std::uint8_t* c = photo_.pixels.data() + r1 * stride + c0 * 3;
            const std::uint8_t* d = photo_.pixels.data() + r1 * stride + c1 * 3;
            for (int k = 0; k < 3; ++k) {
                const std::int64_t upper = a[k] * (kOne - wx) + b[k] * wx;
                const std::int64_t lower = c[k] * (kOne - wx) + d[k] * wx;
                // The weights multiply to a total of 2^32, so the shift by 32 brings the sum back
                // to 0 to 255, rounded down. The sums need 64 bits.
                out[k] = static_cast<std::uint8_t>((upper * (kOne - wy) + lower * wy) >> (2 * kFraction));
            }
        }
    }
}

std::int32_t portrait_band_rows(std::int32_t page_height16, int halvings) {
    std::int32_t rows = page_height16 / 2;
    for (int i = 0; i < halvings && rows > 1; ++i) {
        rows /= 2;
    }
    // At least one row, so that a caller stepping by this value moves on.
    return std::max(rows, 1);
}

std::int32_t landscape_strip_width(std::int32_t page_width16, int halvings) {
    // The next multiple of 16 above half the width, even when half is itself a multiple: 2400
    // gives 1216, 48 gives 32, and 32 gives 32 again, which ends the halving.
    auto rule = [](std::int32_t w) { return (w / 2 + 16) / 16 * 16; };
    std::int32_t width = rule(page_width16);
    for (int i = 0; i < halvings; ++i) {
        const std::int32_t next = rule(width);
        if (next >= width) {
            break;  // 16 pixels no longer shrink
        }
        width = next;
    }
    return width;
}

}  // namespace bandharness
