/*
 * Turns, crops and positions a photo for the printable page. place_photo first brings the photo to
 * the page's orientation, then applies the half turn of a reversed job, and only then compares
 * proportions, so the crop and the target rectangle are worked out from the turned size. Pixels
 * are indexed as three bytes each with no padding between rows. turn and crop build new images and
 * leave their input as it was.
 */
#include "photo_layout.h"

#include <algorithm>
#include <cstring>

namespace m3print {
namespace {

// A square counts as not landscape, so place_photo rules out squares before it compares two
// orientations.
bool is_landscape(std::int64_t width, std::int64_t height) { return width > height; }

// The rectangle must lie inside the image: nothing is clamped here, and the copy would run past
// the pixels.
printrun::Image24 crop(const printrun::Image24& image, std::int32_t x, std::int32_t y, std::int32_t w,
                       std::int32_t h) {
    printrun::Image24 out{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
    for (std::int32_t row = 0; row < h; ++row) {
        const std::uint8_t* src =
            image.pixels.data() + (static_cast<std::size_t>(y + row) * image.width + x) * 3;
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(row) * w * 3, src, static_cast<std::size_t>(w) * 3);
    }
    return out;
}

}  // namespace

// In tiles of 32 x 32 pixels: a quarter turn reads rows and writes columns, and a tile's
// columns stay in the cache while it is written.
printrun::Image24 turn(const printrun::Image24& image, Turn way) {
    const bool half = way == Turn::Half;
    printrun::Image24 out{half ? image.width : image.height, half ? image.height : image.width,
                          std::vector<std::uint8_t>(static_cast<std::size_t>(image.width) * image.height * 3)};
    const std::int32_t w = image.width, h = image.height;
    if (half) {
        for (std::int32_t y = 0; y < h; ++y) {
            const std::uint8_t* src = image.pixels.data() + static_cast<std::size_t>(y) * w * 3;
            // Row y lands on row h - 1 - y and is written backwards from its last pixel. In a 4 x
            // 3 image pixel (0, 0) goes to (3, 2), at byte (2 * 4 + 3) * 3 = 33.
            std::uint8_t* dst = out.pixels.data() + (static_cast<std::size_t>(h - 1 - y) * w + (w - 1)) * 3;
            for (std::int32_t x = 0; x < w; ++x, src += 3, dst -= 3) dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
        }
        return out;
    }
    constexpr std::int32_t kTile = 32;
    const std::size_t out_stride = static_cast<std::size_t>(out.width) * 3;
    for (std::int32_t ty = 0; ty < h; ty += kTile) {
        // The last tile is cut at the edge: a height of 70 gives rows 0-31, 32-63 and 64-69.
        const std::int32_t y_end = std::min(ty + kTile, h);
        for (std::int32_t tx = 0; tx < w; tx += kTile) {
            const std::int32_t x_end = std::min(tx + kTile, w);
            for (std::int32_t y = ty; y < y_end; ++y) {
                const std::uint8_t* src = image.pixels.data() + (static_cast<std::size_t>(y) * w + tx) * 3;
                // Clockwise: (x, y) goes to (h - 1 - y, x), the left column becoming the top
                // row; anticlockwise: to (y, w - 1 - x), the right column becoming it.
                const bool clockwise = way == Turn::Clockwise;
                const std::size_t ox = static_cast<std::size_t>(clockwise ? h - 1 - y : y);
                std::uint8_t* dst = out.pixels.data() +
                                    static_cast<std::size_t>(clockwise ? tx : w - 1 - tx) * out_stride + ox * 3;
                // One source pixel to the right is one output row down when turning clockwise and
                // one row up otherwise, hence the signed step.
                const std::ptrdiff_t step = clockwise ? static_cast<std::ptrdiff_t>(out_stride)
                                                      : -static_cast<std::ptrdiff_t>(out_stride);
                for (std::int32_t x = tx; x < x_end; ++x, src += 3, dst += step) {
                    dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
                }
            }
        }
    }
    return out;
}

PlacedPhoto place_photo(printrun::Image24 photo, EngSize page, Placement placement, bool reversed) {
    // A square photo or a square page has no orientation to match, so no quarter turn is made.
    if (photo.width != photo.height && page.cx != page.cy &&
        is_landscape(photo.width, photo.height) != is_landscape(page.cx, page.cy)) {
        photo = turn(photo, is_landscape(page.cx, page.cy) ? Turn::Anticlockwise : Turn::Clockwise);
    }
    if (reversed) {
        photo = turn(photo, Turn::Half);
    }
    // Taken after the turns, which may swap the sides, and in 64 bits so that the products below
    // do not overflow.
    const std::int64_t pw = photo.width;
    const std::int64_t ph = photo.height;
    switch (placement) {
        case Placement::Stretch:
            break;
        case Placement::Fill: {
            // The largest part of the photo with the page's proportions.
            std::int64_t w = pw;
            // A 3000 x 2000 photo on a 1500 x 1200 page gives h = 2400, more than the photo has,
            // so h becomes 2000 and w 2000 * 1500 / 1200 = 2500; 250 columns are cut from each
            // side.
            std::int64_t h = pw * page.cy / page.cx;
            if (h > ph) {
                h = ph;
                w = std::max<std::int64_t>(1, ph * page.cx / page.cy);
            }
            h = std::max<std::int64_t>(1, h);
            if (w != pw || h != ph) {
                photo = crop(photo, static_cast<std::int32_t>((pw - w) / 2), static_cast<std::int32_t>((ph - h) / 2),
                             static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
            }
            break;
        }
        case Placement::Fit: {
            std::int64_t w = page.cx;
            // The same photo and page give h = 2000 * 1500 / 3000 = 1000, centred as the target
            // (0, 100, 1500, 1100). The pixels are not scaled here, only the target is.
            std::int64_t h = std::max<std::int64_t>(1, ph * page.cx / pw);
            if (h > page.cy) {
                h = page.cy;
                w = std::max<std::int64_t>(1, pw * page.cy / ph);
            }
            const auto x = static_cast<std::int32_t>((page.cx - w) / 2);
            const auto y = static_cast<std::int32_t>((page.cy - h) / 2);
            return {std::move(photo), {x, y, x + static_cast<std::int32_t>(w), y + static_cast<std::int32_t>(h)}};
        }
    }
    return {std::move(photo), {0, 0, page.cx, page.cy}};
}

}  // namespace m3print
