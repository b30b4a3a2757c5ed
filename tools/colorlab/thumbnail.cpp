/*
 * Reduces a picture by giving each output pixel the average of its own box of source pixels; a
 * width that is not positive or not smaller returns a copy.
 */
#include "thumbnail.h"

#include <algorithm>

namespace colorlab {

RgbImage shrink_to_width(const RgbImage& image, int width) {
    if (width <= 0 || width >= image.width)
        return image;
    // 4000 x 3000 at width 360 gives height 270. The product is formed in long long before
    // dividing.
    const int height = std::max(1, int((long long)image.height * width / image.width));
    RgbImage out = picture::blank_image(width, height);
    for (int y = 0; y < height; ++y) {
        const int y0 = int((long long)y * image.height / height),
                  y1 = std::max(y0 + 1, int((long long)(y + 1) * image.height / height));
        for (int x = 0; x < width; ++x) {
            // Five columns reduced to two give boxes 0-2 and 2-5, so box sizes may differ.
            const int x0 = int((long long)x * image.width / width),
                      x1 = std::max(x0 + 1, int((long long)(x + 1) * image.width / width));
            long long sum[3] = {};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += image.at(sx, sy)[c];
            // Counted per box because of those uneven sizes; the division rounds down.
            const long long n = (long long)(y1 - y0) * (x1 - x0);
            for (int c = 0; c < 3; ++c)
                out.at(x, y)[c] = std::uint8_t(sum[c] / n);
        }
    }
    return out;
}

}  // namespace colorlab
