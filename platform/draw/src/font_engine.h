#pragma once
// Glyph rendering shared by the pixel target and text measuring.
#include <cstdint>
#include <functional>
#include <string_view>

#include "host/draw/text.h"
#include "host/draw/types.h"

namespace host::draw::detail {

// Calls plot(x, y, coverage 1..255) for every covered pixel of one line of text whose
// cell's top-left is `top_left`. Glyphs wholly outside `visible` are not rendered.
// Missing fonts draw nothing.
void render_text(const Font& font, std::u32string_view text, Point top_left, const Rect& visible,
                 const std::function<void(int, int, std::uint8_t)>& plot);

}  // namespace host::draw::detail
