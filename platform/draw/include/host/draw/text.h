#pragma once
// Fonts through FreeType. Faces are the DejaVu family, looked up by name in the font
// directory (M3_FONT_DIR, else /usr/share/fonts/truetype/dejavu); an unknown name or a
// missing file falls back to DejaVu Sans.
#include <string>
#include <string_view>

#include "host/draw/types.h"

namespace host::draw {

struct FontMetrics {
    int ascent = 0;   // pixels above the baseline
    int descent = 0;  // pixels below it
    int height = 0;   // ascent + descent: one line's cell
};

HOST_DRAW_API FontMetrics font_metrics(const Font& font);
// Advance width of a single line (no line breaks), in pixels.
HOST_DRAW_API int text_width(const Font& font, std::u32string_view text);
// The font file a face resolves to; empty when not even the fallback exists.
HOST_DRAW_API std::string font_file(const Font& font);

HOST_DRAW_API std::u32string utf8_to_u32(std::string_view text);
HOST_DRAW_API std::u32string utf16_to_u32(std::u16string_view text);

}  // namespace host::draw
