#pragma once
// m3dither's work: a picture through R4ZDTH95.DLL band by band, the four encoded planes
// read back, decoded with jbigkit and composed into a preview.
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "host/result.h"
#include "rgb_image.h"

namespace m3dither {

struct DitherOptions {
    std::int32_t band_rows = 128;  // rows per band handed to DoConvertBand
    std::int32_t preview_scale = 1;  // the preview averages blocks of this many dots a side
};

struct DitherResult {
    // The JBIG stream of each plane in the order C, M, Y, K; empty for a plane without ink.
    std::array<std::vector<std::uint8_t>, 4> streams;
    picture::RgbImage preview;
};

inline constexpr const char* kPlaneNames[4] = {"C", "M", "Y", "K"};

// Loads R4ZDTH95.DLL from the driver directory of the current host root.
host::Result<DitherResult> dither_picture(const picture::RgbImage& image, const DitherOptions& options);

// The page the planes print: each dot takes away the light its ink absorbs; blocks of
// `scale` x `scale` dots are averaged.
host::Result<picture::RgbImage> compose_preview(const std::array<std::vector<std::uint8_t>, 4>& streams,
                                                std::int32_t width, std::int32_t height, std::int32_t scale);

}  // namespace m3dither
