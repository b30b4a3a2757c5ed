#pragma once
// The icons, bitmaps and image lists the window system holds.
#include <cstdint>
#include <vector>

#include "host/window/types.h"

namespace host::win::detail {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;  // top-down 0xAARRGGBB
    bool has_alpha = false;           // icons: blend by alpha; bitmaps: opaque
};

const Image* find_icon(HICON icon);
const Image* find_bitmap(HBITMAP bitmap);

}  // namespace host::win::detail
