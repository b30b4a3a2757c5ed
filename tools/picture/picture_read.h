#pragma once
// Reading a photo: PNG or JPEG, told apart by the first bytes, with every tool's rules in
// one place: the size and memory caps, the EXIF orientation (the picture comes out
// upright), an embedded ICC profile converted to sRGB, and CMYK JPEGs (also the inverted
// ones of Adobe's applications) turned into RGB.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "decode_limits.h"
#include "host/result.h"
#include "rgb_image.h"

namespace picture {

struct ReadOptions {
    DecodeLimits limits{};
    // When set, a JPEG is decoded at the smallest of the decoder's reduced scales whose
    // result still covers this size (long side over long side, short over short), so a
    // photo several times the page is never decoded in full.
    struct Size {
        std::int32_t width = 0;
        std::int32_t height = 0;
    };
    std::optional<Size> cover;
};

[[nodiscard]] host::Result<RgbImage> read_picture(const std::filesystem::path& file,
                                                  const ReadOptions& options = {});
// The same from bytes in memory; messages do not name a file.
[[nodiscard]] host::Result<RgbImage> decode_picture(std::span<const std::uint8_t> bytes,
                                                    const ReadOptions& options = {});

}  // namespace picture
