#pragma once
// Integer rectangles of the preview's screen layout.
#include <cstdint>

namespace m3::cmd::preview {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool contains(int px, int py) const noexcept {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
    bool empty() const noexcept { return width <= 0 || height <= 0; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace m3::cmd::preview
