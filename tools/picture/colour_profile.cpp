/*
 * Converts decoded samples of three or four channels to 8-bit sRGB. to_srgb first asks
 * profile_transform for a Little CMS transform; a null one selects the fallback, which hands RGB
 * over unchanged and sends CMYK through cmyk_to_rgb. In every case the samples leave the
 * RawPicture, so it can be converted only once.
 */
#include "colour_profile.h"

#include <lcms2.h>

#include <memory>

namespace picture {
namespace {

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformCloser {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformCloser>;

constexpr std::size_t kRowsPerCall = 64;

// A profile that cannot be read, or is for other samples, is ignored as viewers ignore
// it: the picture still prints, as if it carried none.
Transform profile_transform(const RawPicture& raw) {
    if (raw.icc.empty())
        return nullptr;
    Profile source(
        cmsOpenProfileFromMem(raw.icc.data(), static_cast<cmsUInt32Number>(raw.icc.size())));
    if (!source)
        return nullptr;
    const cmsColorSpaceSignature wanted = raw.channels == 4 ? cmsSigCmykData : cmsSigRgbData;
    if (cmsGetColorSpace(source.get()) != wanted)
        return nullptr;
    Profile srgb(cmsCreate_sRGBProfile());
    if (!srgb)
        return nullptr;
    // The reversed layout reads 255 as no ink, matching the inversion cmyk_to_rgb does by hand.
    const cmsUInt32Number input = raw.channels == 3   ? TYPE_RGB_8
                                  : raw.inverted_cmyk ? TYPE_CMYK_8_REV
                                                      : TYPE_CMYK_8;
    // Both profiles close on return, which is allowed because a Little CMS transform no longer
    // needs them once created. A failed creation yields null and so takes the fallback too.
    return Transform(
        cmsCreateTransform(source.get(), input, srgb.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0));
}

// Multiplies the light left by the ink and by black; adding 127 rounds to nearest. Ink 100 and
// black 50 give 155 * 205 = 31775, plus 127 and divided by 255 is 125, where plain division would
// give 124.
std::uint8_t ink_to_light(unsigned ink, unsigned black) {
    return static_cast<std::uint8_t>(((255 - ink) * (255 - black) + 127) / 255);
}

void cmyk_to_rgb(const RawPicture& raw, RgbImage& image) {
    const std::size_t pixels =
        static_cast<std::size_t>(raw.width) * static_cast<std::size_t>(raw.height);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* s = raw.samples.data() + i * 4;
        unsigned c = s[0], m = s[1], y = s[2], k = s[3];
        if (raw.inverted_cmyk)
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        std::uint8_t* d = image.pixels.data() + i * 3;
        d[0] = ink_to_light(c, k);
        d[1] = ink_to_light(m, k);
        d[2] = ink_to_light(y, k);
    }
}

}  // namespace

RgbImage to_srgb(RawPicture& raw) {
    const Transform transform = profile_transform(raw);
    if (raw.channels == 3 && !transform) {
        return RgbImage{raw.width, raw.height, std::move(raw.samples)};
    }
    RgbImage image = blank_image(raw.width, raw.height);
    if (!transform) {
        cmyk_to_rgb(raw, image);
    } else {
        const std::size_t width = static_cast<std::size_t>(raw.width);
        const std::size_t in_stride = width * static_cast<std::size_t>(raw.channels);
        for (std::size_t y = 0; y < static_cast<std::size_t>(raw.height); y += kRowsPerCall) {
            const std::size_t rows =
                std::min(kRowsPerCall, static_cast<std::size_t>(raw.height) - y);
            // The count is in pixels, not bytes. The last band may be shorter: 100 rows go as 64
            // and then 36.
            cmsDoTransform(transform.get(), raw.samples.data() + y * in_stride,
                           image.pixels.data() + y * width * 3,
                           static_cast<cmsUInt32Number>(rows * width));
        }
    }
    raw.samples.clear();
    raw.samples.shrink_to_fit();
    return image;
}

}  // namespace picture
