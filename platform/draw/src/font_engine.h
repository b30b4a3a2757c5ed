#pragma once
// Glyph rendering shared by the pixel target and text measuring.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "host/draw/text.h"
#include "host/draw/types.h"

namespace host::draw::detail {

// Calls plot(x, y, coverage 1..255) for every covered pixel of one line of text whose
// cell's top-left is `top_left`. Glyphs wholly outside `visible` are not rendered.
// Missing fonts draw nothing.
void render_text(const Font& font, std::u32string_view text, Point top_left, const Rect& visible,
                 const std::function<void(int, int, std::uint8_t)>& plot);

// The outlines of one line of text as closed polygons in pixels, curves flattened; the
// cell's top-left is `top_left`.
std::vector<std::vector<Point>> text_outlines(const Font& font, std::u32string_view text, Point top_left);

}  // namespace host::draw::detail
