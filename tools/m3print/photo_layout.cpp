#include "photo_layout.h"

#include <algorithm>
#include <cstring>

namespace m3print {
namespace {

bool is_landscape(std::int64_t width, std::int64_t height) { return width > height; }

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

printrun::Image24 turn(const printrun::Image24& image, Turn way) {
    const bool half = way == Turn::Half;
    printrun::Image24 out{half ? image.width : image.height, half ? image.height : image.width,
                          std::vector<std::uint8_t>(static_cast<std::size_t>(image.width) * image.height * 3)};
    for (std::int32_t y = 0; y < image.height; ++y) {
        for (std::int32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* src = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
            std::int32_t ox = 0;
            std::int32_t oy = 0;
            switch (way) {
                case Turn::Clockwise:  // the left column becomes the top row
                    ox = image.height - 1 - y;
                    oy = x;
                    break;
                case Turn::Anticlockwise:  // the right column becomes the top row
                    ox = y;
                    oy = image.width - 1 - x;
                    break;
                case Turn::Half:
                    ox = image.width - 1 - x;
                    oy = image.height - 1 - y;
                    break;
            }
            std::memcpy(out.pixels.data() + (static_cast<std::size_t>(oy) * out.width + ox) * 3, src, 3);
        }
    }
    return out;
}

PlacedPhoto place_photo(printrun::Image24 photo, EngSize page, Placement placement, bool reversed) {
    if (photo.width != photo.height && page.cx != page.cy &&
        is_landscape(photo.width, photo.height) != is_landscape(page.cx, page.cy)) {
        photo = turn(photo, is_landscape(page.cx, page.cy) ? Turn::Anticlockwise : Turn::Clockwise);
    }
    if (reversed) {
        photo = turn(photo, Turn::Half);
    }
    const std::int64_t pw = photo.width;
    const std::int64_t ph = photo.height;
    switch (placement) {
        case Placement::Stretch:
            break;
        case Placement::Fill: {
            // The largest part of the photo with the page's proportions.
            std::int64_t w = pw;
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
