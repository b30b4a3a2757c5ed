/*
 * Opens a TrueType face through FreeType and blends its rendered glyphs into an RGB picture. The
 * opened face is held for the life of the object, and draw loads one glyph at a time into its
 * slot. A moved-from font has no face left, so draw must not be called on it.
 */
#include "label_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace colorlab {

struct LabelFont::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face goes first, because FT_Done_FreeType also destroys the faces its library still
    // owns. The null checks cover an open that failed halfway.
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

host::Result<LabelFont> LabelFont::open(const std::filesystem::path& file, int pixel_height) {
    LabelFont font;
    font.face_ = std::make_unique<Face>();
    font.height_ = pixel_height;
    if (FT_Init_FreeType(&font.face_->library)) return host::Error{"cannot start FreeType"};
    if (FT_New_Face(font.face_->library, file.c_str(), 0, &font.face_->face))
        return host::Error{file.string() + ": cannot open the font"};
    if (FT_Set_Pixel_Sizes(font.face_->face, 0, FT_UInt(pixel_height))) return host::Error{file.string() + ": cannot size the font"};
    return font;
}

LabelFont::LabelFont(LabelFont&& other) noexcept : face_(std::move(other.face_)), height_(other.height_) {}
LabelFont::~LabelFont() = default;

void LabelFont::draw(RgbImage& image, int x, int baseline, const std::string& text) const {
    constexpr int kInk = 30;
    FT_Face face = face_->face;
    for (unsigned char ch : text) {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot g = face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                // bitmap_top counts upwards from the baseline while picture rows count downwards,
                // hence the subtraction.
                const int px = x + g->bitmap_left + int(col), py = baseline - g->bitmap_top + int(row);
                if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
                const int a = g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col];
                std::uint8_t* p = image.at(px, py);
                // Coverage 128 over white gives (255 * 127 + 30 * 128) / 255 = 142.
                for (int c = 0; c < 3; ++c) p[c] = std::uint8_t((p[c] * (255 - a) + kInk * a) / 255);
            }
        // The advance is in 1/64 pixel: 640 moves 10 pixels.
        x += int(g->advance.x >> 6);
    }
}

}  // namespace colorlab
