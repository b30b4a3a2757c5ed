/*
 * Works out how far screen patterns are enlarged for the print quality, and the brush origin that
 * keeps them in step with the page.
 */
#include "magnification.h"

#include <algorithm>

namespace m3::gdrv {

namespace {
constexpr std::int32_t kDefaultMagnification = 4;
constexpr std::int32_t kScreenDpiTimesFour = 600;  // a screen pixel is a quarter of 1/150 inch
}  // namespace

std::int32_t magnification(std::int32_t print_quality) {
    if (print_quality <= 0) return kDefaultMagnification;
    return std::max<std::int32_t>(1, print_quality * 4 / kScreenDpiTimesFour);
}

std::int32_t magnification(const DeviceInstance& d) { return magnification(d.devmode.Public.dmPrintQuality); }

EngPoint page_aligned_origin(EngPoint band_origin, EngSize pattern) {
    if (pattern.cx <= 0 || pattern.cy <= 0) return EngPoint{0, 0};
    // Band row 1000 with a 32-row pattern leaves 8, so the origin is 24 and the band begins at
    // pattern row 8.
    return EngPoint{pattern.cx - band_origin.x % pattern.cx, pattern.cy - band_origin.y % pattern.cy};
}

EngPoint hook_band_origin(const DeviceInstance& d) { return EngPoint{d.band_x, d.band_y}; }

}  // namespace m3::gdrv
