#pragma once
// Shrinks a photo to the size it is drawn at, once, by area averaging (every target
// pixel the mean of the source pixels it covers), so the device context is handed an
// image of the printed size instead of stretching a large photo again in every band.
#include "printrun/document.h"

namespace m3print {

// `image` unchanged when it is not larger than `width` x `height` in both directions.
printrun::Image24 shrink_to(printrun::Image24 image, std::int32_t width, std::int32_t height);

}  // namespace m3print
