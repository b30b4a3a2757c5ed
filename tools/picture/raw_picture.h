#pragma once
// A picture as its decoder delivers it, before the colour profile and the orientation are
// applied: RGB or CMYK samples and the metadata blocks that say how to read them.
#include <cstdint>
#include <span>
#include <vector>

#include "host/result.h"
#include "picture_read.h"

namespace picture {

struct RawPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int channels = 3;            // 3: R, G, B; 4: C, M, Y, K
    bool inverted_cmyk = false;  // CMYK stored as 255 - ink, as Adobe's applications write it
    std::vector<std::uint8_t> samples;
    std::vector<std::uint8_t> icc;   // the embedded profile, empty when none
    std::vector<std::uint8_t> exif;  // the EXIF block with its "Exif\0\0" header, empty when none
};

[[nodiscard]] host::Result<RawPicture> decode_jpeg(std::span<const std::uint8_t> bytes,
                                                   const ReadOptions& options);
[[nodiscard]] host::Result<RawPicture> decode_png(std::span<const std::uint8_t> bytes,
                                                  const ReadOptions& options);

// The checks every decoder makes on the declared size before it reserves memory.
[[nodiscard]] host::Status check_declared_size(std::int64_t width, std::int64_t height,
                                               const DecodeLimits& limits);

}  // namespace picture
