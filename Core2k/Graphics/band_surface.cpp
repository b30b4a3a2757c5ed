/*
 * Creates the bitmap that a page is drawn into band by band, and runs each page over it.
 * enable_surface sizes the page and band and must succeed before banding starts. start_banding
 * then clears the bitmap and places the first band, and finish_band hands the drawn pixels to
 * PageSequence, clears the bitmap again and moves on until the walk reports the last band. Page
 * size, band size and band position are shared through the device instance. The dither answer
 * stands apart and needs only the luminance weights.
 */
#include "band_surface.h"

#include <algorithm>
#include <cstring>

#include "abort_check.h"
#include "band_walk.h"
#include "engine/engine.h"
#include "geometry.h"
#include "host/last_error.h"
#include "page_sequence.h"
#include "spooler_port.h"

namespace m3::gdrv {
namespace {

constexpr std::uint32_t kQualityMode = 1;
constexpr std::int32_t kBandAlign = 16;
constexpr std::int32_t kBoundsLimit = 32767;

// The threshold of each cell of the 8 x 8 dither matrix.
constexpr std::uint8_t kThresholds[8][8] = {
    {64, 62, 51, 2, 1, 2, 6, 30},   {58, 60, 47, 3, 2, 3, 6, 37},   {40, 45, 24, 11, 4, 6, 12, 17},
    {10, 10, 14, 18, 57, 54, 31, 13}, {2, 4, 10, 35, 63, 62, 50, 2},  {1, 2, 7, 39, 59, 61, 48, 1},
    {2, 6, 12, 20, 43, 45, 26, 11}, {55, 54, 27, 13, 9, 9, 13, 15},
};
constexpr std::int32_t kMaxLevel = 63;

// Landscape bands are strips about half the page wide, kept on 16-pixel steps.
std::int32_t half_strip(std::int32_t width) { return (width / 2 + kBandAlign) / kBandAlign * kBandAlign; }

void whiten(SURFOBJ& surface) {
    if (surface.bits != nullptr && surface.bits_size != 0) {
        std::memset(surface.bits, 0xFF, surface.bits_size);
    }
}

// An aborted job is refused here, so start_banding and finish_band both return 0 for it without
// touching the bitmap.
DeviceInstance* validated_band(SURFOBJ* surface) {
    DeviceInstance* d = instance_of(surface);
    if (d == nullptr || (d->flags & kAborted) != 0) {
        return nullptr;
    }
    return d;
}

// A missing or empty setting counts as quality mode, which hooks the full set of drawing calls.
std::uint32_t read_prior_mode(const DeviceInstance& d) {
    auto value = spooler_port().printer_data(d.printer, u"PriorMode");
    return value && !value->empty() ? (*value)[0] : kQualityMode;
}

}  // namespace

std::uint32_t hook_set(std::uint32_t prior_mode) {
    if (prior_mode == kQualityMode) {
        return HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_LINETO |
               HOOK_GRADIENTFILL;
    }
    return HOOK_GRADIENTFILL;
}

HSURF enable_surface(void* instance) {
    DeviceInstance* d = valid_instance(instance);
    if (d == nullptr) {
        host::set_last_error(host::kErrorInvalidParameter);
        return nullptr;
    }
    const std::int32_t quality = d->devmode.Public.dmPrintQuality;
    d->page_width = round_up_16(micrometres_to_pixels(d->right - d->left, quality));
    d->page_height = round_up_16(micrometres_to_pixels(d->bottom - d->top, quality));
    d->page_bounds = EngRect{-kBoundsLimit, -kBoundsLimit, kBoundsLimit, kBoundsLimit};
    if (d->page_width <= 0 || d->page_height <= 0) {
        return nullptr;
    }
    d->landscape_banding = d->devmode.Public.dmOrientation == kLandscape ? 1 : 0;

    // Portrait bands keep the full page width and start at half its height; each failed allocation
    // halves the height again, until it reaches 0 and the call gives up.
    EngSize band{d->page_width, d->page_height / 2};
    if (d->landscape_banding != 0) {
        band = EngSize{half_strip(d->page_width), d->page_height};
    }
    HSURF surface = nullptr;
    while (surface == nullptr) {
        if (band.cx <= 0 || band.cy <= 0) {
            return nullptr;
        }
        surface = EngCreateBitmap(band, 0, ENG_FORMAT_24BPP, ENG_BITMAP_TOPDOWN, nullptr);
        if (surface != nullptr) {
            break;
        }
        if (d->landscape_banding != 0) {
            // The rounding adds a whole step, so 48 becomes 32 but 32 stays 32. Without the test
            // below, a failing allocation would loop forever at that width.
            const std::int32_t narrower = half_strip(band.cx);
            if (narrower >= band.cx) {
                return nullptr;  // a 16-pixel strip no longer shrinks
            }
            band.cx = narrower;
        } else {
            band.cy /= 2;
        }
    }
    d->band_width = band.cx;
    d->band_height = band.cy;
    // The earlier surface goes only once its successor exists, so a failed allocation leaves it in
    // place.
    if (d->surface != nullptr) {
        EngDeleteSurface(d->surface);
    }
    d->surface = surface;
    EngMarkBandingSurface(surface);
    d->prior_mode = read_prior_mode(*d);
    EngAssociateSurface(surface, d->engine_device, hook_set(d->prior_mode));
    return surface;
}

void disable_surface(void* instance) {
    DeviceInstance* d = valid_instance(instance);
    if (d == nullptr) {
        return;
    }
    if (d->surface != nullptr) {
        EngDeleteSurface(d->surface);
        d->surface = nullptr;
    }
    // The abort check must not reach a surface that is gone.
    d->current_surface = nullptr;
}

int start_banding(SURFOBJ* surface, EngPoint* origin) {
    DeviceInstance* d = validated_band(surface);
    if (d == nullptr) {
        return 0;
    }
    set_current_surface(*d, surface);
    whiten(*surface);
    start_band_walk(*d);
    if (origin != nullptr) {
        *origin = band_origin(*d);
    }
    return 1;
}

int finish_band(SURFOBJ* surface, EngPoint* origin) {
    DeviceInstance* d = validated_band(surface);
    if (d == nullptr) {
        return 0;
    }
    set_current_surface(*d, surface);
    PageSequence pages(*d);
    // The pixels must be handed on before whiten overwrites them, and before next_band moves the
    // origin away from the band they belong to.
    if (surface->format == ENG_FORMAT_24BPP) {
        pages.band_drawn(*surface);
    }
    whiten(*surface);
    const bool last = next_band(*d);
    if (origin != nullptr) {
        *origin = last ? kPageDone : band_origin(*d);
    }
    // page_drawn runs after the last band alone; its failure turns the whole call into a failure
    // even though the origin is already written.
    if (last && !pages.page_drawn()) {
        return 0;
    }
    return 1;
}

std::uint32_t dither_color(void* instance, std::uint32_t mode, std::uint32_t color, std::uint32_t* pattern) {
    DeviceInstance* d = valid_instance(instance);
    if (d == nullptr || (d->flags & kAborted) != 0 || mode != DM_MONOCHROME || pattern == nullptr) {
        return 0;
    }
    const std::int32_t red = color & 0xFF;
    const std::int32_t green = (color >> 8) & 0xFF;
    const std::int32_t blue = (color >> 16) & 0xFF;
    const std::int16_t* w = d->luminance_weights;
    // The weights are in 256ths. Pure red with a weight of 74 gives 255 * 74 / 256 = 73, and level
    // (73 + 2) / 4 = 18, so cells with a threshold up to 18 are set.
    const std::int32_t grey = (red * w[0] + green * w[1] + blue * w[2]) / 256;
    const std::int32_t level = std::min((grey + 2) / 4, kMaxLevel);

    std::uint32_t rows[8] = {};
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            if (level >= kThresholds[i][j]) {
                // Each pixel is two bits wide: the pattern is magnified twice across.
                rows[i] |= (1u << (15 - 2 * j)) | (1u << (14 - 2 * j));
            }
        }
        // The eight cells fill 16 bits; copying them into the upper half makes the row 32 pixels
        // wide.
        rows[i] |= rows[i] << 16;
    }
    // The caller's buffer must hold 32 words, one for each row of a 32 x 32 pattern.
    std::memset(pattern, 0, 32 * sizeof(std::uint32_t));
    // Each matrix row is used twice, so cells are two pixels high as well as wide, and the 16 rows
    // are then repeated below.
    for (int r = 0; r < 16; ++r) {
        pattern[r] = rows[r / 2];
        pattern[r + 16] = rows[r / 2];
    }
    return DCR_DRIVER;
}

}  // namespace m3::gdrv
