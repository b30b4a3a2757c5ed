/*
 * Turns characters into 8-bit coverage masks and line metrics through FreeType. The free functions
 * at the end go through one lazily built FontCache, which opens a regular and a bold face once and
 * then renders a glyph the first time its character, size and weight are asked for. Both faces
 * carry their current pixel size as shared state, so the size is set again before each use and the
 * whole step runs under the cache's mutex.
 */
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace host::win::detail {
namespace {

const char* const kRegularFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};
const char* const kBoldFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
};

class FontCache {
public:
    FontCache() {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return;
        }
        regular_ = open(kRegularFonts);
        bold_ = open(kBoldFonts);
        // Without a bold file, bold text falls back to the regular face. Both members then hold
        // the same FT_Face, which the destructor must release once.
        if (!bold_) bold_ = regular_;
    }
    ~FontCache() {
        if (bold_ && bold_ != regular_) FT_Done_Face(bold_);
        if (regular_) FT_Done_Face(regular_);
        if (library_) FT_Done_FreeType(library_);
    }

    const Glyph& get(char32_t ch, int size, bool bold) {
        std::lock_guard lock(mutex_);
        auto key = std::make_tuple(ch, size, bold);
        auto it = glyphs_.find(key);
        if (it != glyphs_.end()) return *it->second;
        auto g = std::make_unique<Glyph>(render(ch, size, bold));
        // Entries are not evicted and the Glyph sits on the heap, so the returned reference
        // outlives the lock and later insertions.
        return *glyphs_.emplace(key, std::move(g)).first->second;
    }

    FontMetrics metrics(int size, bool bold) {
        std::lock_guard lock(mutex_);
        FT_Face face = bold ? bold_ : regular_;
        // Without a usable face the metrics are proportions of the size: 13 gives ascent 10,
        // descent 2 and height 15.
        if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0)
            return {size * 4 / 5, size / 5, size + size / 5};
        FontMetrics m;
        m.ascent = static_cast<int>(face->size->metrics.ascender >> 6);
        // FreeType uses 26.6 fixed point and a negative descender, so -192 becomes a descent of 3
        // pixels.
        m.descent = static_cast<int>(-face->size->metrics.descender >> 6);
        m.height = static_cast<int>(face->size->metrics.height >> 6);
        return m;
    }

private:
    template <std::size_t N>
    FT_Face open(const char* const (&paths)[N]) {
        if (!library_) return nullptr;
        for (const char* path : paths) {
            FT_Face face = nullptr;
            if (std::filesystem::exists(path) && FT_New_Face(library_, path, 0, &face) == 0) return face;
        }
        return nullptr;
    }

    Glyph render(char32_t ch, int size, bool bold) {
        Glyph g;
        FT_Face face = bold ? bold_ : regular_;
        if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0 ||
            FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
            // No font: an outlined box keeps text visible and measurable.
            g.width = size / 2;
            g.height = size * 2 / 3;
            g.left = 1;
            g.top = g.height;
            g.advance = size / 2 + 2;
            g.coverage.assign(static_cast<std::size_t>(g.width) * g.height, 0);
            for (int x = 0; x < g.width; ++x) g.coverage[x] = g.coverage[(g.height - 1) * g.width + x] = 255;
            for (int y = 0; y < g.height; ++y) g.coverage[y * g.width] = g.coverage[y * g.width + g.width - 1] = 255;
            return g;
        }
        FT_GlyphSlot slot = face->glyph;
        g.width = static_cast<int>(slot->bitmap.width);
        g.height = static_cast<int>(slot->bitmap.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        // Adding half a pixel (32/64) rounds to nearest: an advance of 480 (7.5 pixels) gives 8.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        // Source rows are pitch bytes apart, which may exceed the width; the copy packs them
        // tightly.
        g.coverage.resize(static_cast<std::size_t>(g.width) * g.height);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                g.coverage[static_cast<std::size_t>(y) * g.width + x] = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
        return g;
    }

    std::mutex mutex_;
    FT_Library library_ = nullptr;
    FT_Face regular_ = nullptr;
    FT_Face bold_ = nullptr;
    std::map<std::tuple<char32_t, int, bool>, std::unique_ptr<Glyph>> glyphs_;
};

FontCache& cache() {
    static FontCache fonts;
    return fonts;
}

}  // namespace

const Glyph& glyph(char32_t ch, int pixel_height, bool bold) { return cache().get(ch, pixel_height, bold); }

FontMetrics font_metrics(int pixel_height, bool bold) { return cache().metrics(pixel_height, bold); }

int text_width(std::u16string_view text, int pixel_height, bool bold) {
    int width = 0;
    for (char16_t c : text) width += glyph(c, pixel_height, bold).advance;
    return width;
}

}  // namespace host::win::detail
