#pragma once
// A page's YCbCr 4:2:2 image turned back into RGB, by the image library's own format
// translation, so a decoded page shows exactly what the printer is sent.
#include <cstdint>
#include <span>
#include <string>

#include "host/result.h"
#include "rgb_image.h"
#include "stream_model.h"

namespace m3::stream {

// The image of `page` in `stream_bytes` (the bytes the page was parsed from), or why
// it cannot be decoded: no size in the header, or fewer image bytes than the rows of
// the width rounded up to even need.
[[nodiscard]] host::Result<picture::RgbImage> decode_page_image(const Page& page,
                                                              std::span<const std::uint8_t> stream_bytes);

// YCbCr 4:2:2 rows (each of the width rounded up to even pixels) to RGB.
[[nodiscard]] host::Result<picture::RgbImage> decode_ycc422(std::span<const std::uint8_t> ycc,
                                                          std::uint32_t width, std::uint32_t height);

}  // namespace m3::stream
