/*
 * Moves the band origin held in the instance, using the page and band sizes set beforehand.
 */
#include "band_walk.h"

namespace m3::gdrv {

void start_band_walk(DeviceInstance& d) {
    d.band_x = d.landscape_banding != 0 ? d.page_width - d.band_width : 0;
    d.band_y = 0;
}

bool next_band(DeviceInstance& d) {
    if (d.landscape_banding != 0) {
        const std::int32_t next = d.band_x - d.band_width;
        // With page width 96 and band width 64, strips start at 32 and -32; the next would end at
        // -32, so the page is done.
        if (next + d.band_width <= 0) {
            return true;
        }
        d.band_x = next;
        return false;
    }
    const std::int32_t next = d.band_y + d.band_height;
    if (next >= d.page_height) {
        return true;
    }
    d.band_y = next;
    return false;
}

EngPoint band_origin(const DeviceInstance& d) { return EngPoint{d.band_x, d.band_y}; }

}  // namespace m3::gdrv
