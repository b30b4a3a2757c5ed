#pragma once
// The icons and bitmaps image_generator draws at build time (generated_images.cpp).
#include <cstdint>

#include "host/window/resources.h"

namespace m3kvrc {

extern const host::win::ResourceImage kGeneratedIcons[];
extern const std::uint32_t kGeneratedIconCount;
extern const host::win::ResourceImage kGeneratedBitmaps[];
extern const std::uint32_t kGeneratedBitmapCount;

}  // namespace m3kvrc
