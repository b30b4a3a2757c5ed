#pragma once
// Colour processing of a YCbCr 4:2:2 block: the corrections and effects of the image
// settings, driven in full mode by an analysis of the picture and its shooting data.
#include <cstdint>

#include "common/image_proc_param.h"

namespace m3::imageproc::color {

// ColorMode 1 runs the full automatic processing and reports IMGPROC_OK for every block
// it accepts; any other mode runs the basic look-up and reports by the end-of-block rule.
// A record that cannot be processed safely gets IMGPROC_BAD_SIZE, before any pixel changes.
[[nodiscard]] std::uint32_t process_color(ImageProcParam& p);

}  // namespace m3::imageproc::color
