#include "orientation.h"

#include <libexif/exif-data.h>

#include <cstring>
#include <memory>

namespace picture {
namespace {

struct ExifFree {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

// Where the upright pixel (x, y) comes from in a stored picture of `w` x `h`.
struct Source {
    std::int32_t x, y;
};
Source source_of(int orientation, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    switch (orientation) {
        case 2:
            return {w - 1 - x, y};  // mirrored left to right
        case 3:
            return {w - 1 - x, h - 1 - y};  // turned half round
        case 4:
            return {x, h - 1 - y};  // mirrored top to bottom
        case 5:
            return {y, x};  // mirrored along the main diagonal
        case 6:
            return {y, h - 1 - x};  // needs a quarter turn clockwise
        case 7:
            return {w - 1 - y, h - 1 - x};  // mirrored along the other diagonal
        case 8:
            return {w - 1 - y, x};  // needs a quarter turn anticlockwise
        default:
            return {x, y};
    }
}

bool swaps_sides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

}  // namespace

int exif_orientation(std::span<const std::uint8_t> exif_block) {
    if (exif_block.empty())
        return 1;
    std::unique_ptr<ExifData, ExifFree> data(exif_data_new());
    if (!data)
        return 1;
    // Read only what is there: no entries made up for a "fixed" block.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), exif_block.data(),
                        static_cast<unsigned int>(exif_block.size()));
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 ||
        entry->size < 2 || entry->data == nullptr) {
        return 1;
    }
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
    return value >= 1 && value <= 8 ? value : 1;
}

RgbImage upright(RgbImage stored, int orientation) {
    if (orientation <= 1 || orientation > 8)
        return stored;
    const std::int32_t w = stored.width, h = stored.height;
    RgbImage out = swaps_sides(orientation) ? blank_image(h, w) : blank_image(w, h);
    for (std::int32_t y = 0; y < out.height; ++y) {
        for (std::int32_t x = 0; x < out.width; ++x) {
            const Source s = source_of(orientation, x, y, w, h);
            std::memcpy(out.at(x, y), stored.at(s.x, s.y), 3);
        }
    }
    return out;
}

RgbImage as_stored(const RgbImage& upright_image, int orientation) {
    // Every orientation undoes itself but the two quarter turns, which undo each other.
    const int inverse = orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
    return upright(upright_image, inverse);
}

}  // namespace picture
