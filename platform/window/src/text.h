#pragma once
// Text through FreeType: glyph coverage masks from DejaVu Sans, cached per size.
#include <cstdint>
#include <string_view>
#include <vector>

namespace host::win::detail {

struct Glyph {
    int width = 0;
    int height = 0;
    int left = 0;     // from the pen position to the mask's left edge
    int top = 0;      // from the baseline up to the mask's top edge
    int advance = 0;  // in pixels
    std::vector<std::uint8_t> coverage;
};

struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int height = 0;  // line height
};

// Glyphs stay valid for the life of the process. A missing font gives empty boxes.
const Glyph& glyph(char32_t ch, int pixel_height, bool bold);
FontMetrics font_metrics(int pixel_height, bool bold);
int text_width(std::u16string_view text, int pixel_height, bool bold);

inline constexpr int kDefaultTextHeight = 13;

}  // namespace host::win::detail
