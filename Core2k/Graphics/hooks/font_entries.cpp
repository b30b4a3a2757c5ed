// The font entries: glyphs by handle, and no driver data attached to fonts.
#include "drawing_entries.h"

namespace m3::gdrv {

namespace {
constexpr std::uint32_t kGlyphsByHandle = 1;
}  // namespace

std::uint32_t get_glyph_mode(void*, FONTOBJ*) { return kGlyphsByHandle; }

void destroy_font(FONTOBJ*) {}

}  // namespace m3::gdrv
