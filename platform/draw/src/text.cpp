/*
 * Measures text, draws it as coverage values, turns it into outlines, and decodes UTF-8 and
 * UTF-16. font_file() matches a Font to a DejaVu file, and the single Engine opens that file once
 * and resizes its face on each request. All users of a face share its current size and glyph slot,
 * so a function takes the engine's lock, calls face(), and holds the lock until it has read its
 * last glyph. Without a usable font, measuring, drawing and outlining give empty results instead
 * of failing.
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>

#include "font_engine.h"
#include "host/draw/text.h"

namespace host::draw {
namespace {

std::string font_dir() {
    const char* env = std::getenv("M3_FONT_DIR");
    // A variable that is set but empty counts as unset.
    return env && *env ? std::string(env) : std::string("/usr/share/fonts/truetype/dejavu");
}

bool file_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// One FreeType library and one face per file, behind one lock: FreeType objects are not
// safe to share between threads.
class Engine {
public:
    static Engine& instance() {
        static Engine engine;
        return engine;
    }
    std::mutex& lock() { return lock_; }

    // The face sized for `font`, or null when no font file can be opened.
    FT_Face face(const Font& font) {
        if (!library_) return nullptr;
        const std::string path = font_file(font);
        if (path.empty()) return nullptr;
        auto it = faces_.find(path);
        if (it == faces_.end()) {
            FT_Face f = nullptr;
            // A failed open is stored as null too, so the same path is not tried again while the
            // program runs.
            if (FT_New_Face(library_, path.c_str(), 0, &f) != 0) f = nullptr;
            it = faces_.emplace(path, f).first;
        }
        FT_Face f = it->second;
        if (!f) return nullptr;
        // Set at every call, since all heights of one file share the face and the last caller may
        // have left another size. A zero or negative height becomes 1.
        const int px = std::clamp(font.height, 1, 2000);
        if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(px)) != 0) return nullptr;
        return f;
    }

private:
    Engine() {
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    ~Engine() {
        // Faces belong to the library and must go before it.
        for (auto& [path, f] : faces_)
            if (f) FT_Done_Face(f);
        if (library_) FT_Done_FreeType(library_);
    }
    std::mutex lock_;
    FT_Library library_ = nullptr;
    std::map<std::string, FT_Face> faces_;
};

FontMetrics metrics_of(FT_Face f) {
    FontMetrics m;
    // FreeType gives these in 1/64 pixel, with the descender below zero; both are rounded up.
    // Ascender 1184 gives (1184 + 63) / 64 = 19, descender -256 gives 4, so the height is 23.
    m.ascent = static_cast<int>((f->size->metrics.ascender + 63) / 64);
    m.descent = static_cast<int>((-f->size->metrics.descender + 63) / 64);
    m.height = m.ascent + m.descent;
    return m;
}

}  // namespace

std::string font_file(const Font& font) {
    const std::string name = lower(font.face);
    const bool bold = font.weight >= 600;
    std::string family = "DejaVuSans";
    // The order decides: mono wins over the rest, and a name holding both serif and sans, such as
    // "sans serif", is not taken for a serif face.
    if (name.find("mono") != std::string::npos || name.find("courier") != std::string::npos)
        family = "DejaVuSansMono";
    else if (name.find("serif") != std::string::npos && name.find("sans") == std::string::npos)
        family = "DejaVuSerif";
    else if (name.find("condensed") != std::string::npos)
        family = "DejaVuSansCondensed";
    const bool serif = family == "DejaVuSerif" || family == "DejaVuSerifCondensed";
    std::string style;
    if (bold && font.italic) style = serif ? "-BoldItalic" : "-BoldOblique";
    else if (bold) style = "-Bold";
    else if (font.italic) style = serif ? "-Italic" : "-Oblique";
    const std::string dir = font_dir() + "/";
    // Falls back from the styled file to the plain family and then to DejaVuSans; an empty result
    // means none of them exists.
    for (const std::string& candidate : {dir + family + style + ".ttf", dir + family + ".ttf", dir + "DejaVuSans.ttf"})
        if (file_exists(candidate)) return candidate;
    return {};
}

FontMetrics font_metrics(const Font& font) {
    Engine& e = Engine::instance();
    std::lock_guard guard(e.lock());
    FT_Face f = e.face(font);
    if (!f) return {};
    return metrics_of(f);
}

int text_width(const Font& font, std::u32string_view text) {
    Engine& e = Engine::instance();
    std::lock_guard guard(e.lock());
    FT_Face f = e.face(font);
    if (!f) return 0;
    long width = 0;
    for (char32_t c : text) {
        if (FT_Load_Char(f, c, FT_LOAD_DEFAULT) != 0) continue;
        // Each advance is rounded to a whole pixel before summing, just as the pen in
        // render_text() moves: 650 / 64 counts as 10. A glyph that does not load adds nothing in
        // either.
        width += (f->glyph->advance.x + 32) / 64;
    }
    return static_cast<int>(width);
}

namespace detail {

// Calls plot with the non-zero coverage values of each rendered glyph. visible serves only to skip
// whole lines and glyphs, so plot can get points outside it and must test them itself. The lock is
// held during plot.
void render_text(const Font& font, std::u32string_view text, Point top_left, const Rect& visible,
                 const std::function<void(int, int, std::uint8_t)>& plot) {
    Engine& e = Engine::instance();
    std::lock_guard guard(e.lock());
    FT_Face f = e.face(font);
    if (!f) return;
    const FontMetrics m = metrics_of(f);
    const int baseline = top_left.y + m.ascent;
    if (visible.empty() || top_left.y + m.height < visible.top - m.height || top_left.y > visible.bottom + m.height)
        return;
    const long slack = font.height;  // glyphs may reach a little beyond their advance
    long pen_x = top_left.x;
    for (char32_t c : text) {
        if (pen_x > visible.right + slack) break;
        if (FT_Load_Char(f, c, FT_LOAD_DEFAULT) != 0) continue;
        const long advance = (f->glyph->advance.x + 32) / 64;
        // Left of the view a glyph is loaded for its advance but not rendered, which saves the
        // rasterizing.
        if (pen_x + advance + slack < visible.left) {
            pen_x += advance;
            continue;
        }
        if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            pen_x += advance;
            continue;
        }
        const FT_GlyphSlot g = f->glyph;
        const FT_Bitmap& bm = g->bitmap;
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            for (unsigned row = 0; row < bm.rows; ++row) {
                // Rows lie pitch bytes apart, which may be more than width. bitmap_top counts
                // upwards from the baseline, so it is subtracted below.
                const unsigned char* src = bm.buffer + static_cast<long>(row) * bm.pitch;
                for (unsigned col = 0; col < bm.width; ++col)
                    if (src[col]) plot(static_cast<int>(pen_x + g->bitmap_left + col), baseline - g->bitmap_top + int(row), src[col]);
            }
        }
        pen_x += advance;
    }
}

namespace {

// Collects a glyph's contours; curves become eight segments each.
struct OutlineSink {
    std::vector<std::vector<Point>>* out;
    double x0, y0;  // the glyph origin in pixels (y down)
    FT_Vector last{};

    // FreeType's y axis points up and the bitmap's down, so y is subtracted; 64 units make a
    // pixel.
    Point at(const FT_Vector& v) const {
        return {static_cast<int>(std::lround(x0 + v.x / 64.0)), static_cast<int>(std::lround(y0 - v.y / 64.0))};
    }
    void add(const FT_Vector& v) {
        out->back().push_back(at(v));
        last = v;
    }
    // FreeType starts every contour with a move, which opens the list the other callbacks append
    // to. Returning 0 lets the decomposition go on.
    static int move(const FT_Vector* to, void* user) {
        auto* self = static_cast<OutlineSink*>(user);
        self->out->emplace_back();
        self->add(*to);
        return 0;
    }
    static int line(const FT_Vector* to, void* user) {
        static_cast<OutlineSink*>(user)->add(*to);
        return 0;
    }
    static int conic(const FT_Vector* c, const FT_Vector* to, void* user) {
        auto* self = static_cast<OutlineSink*>(user);
        // Copied first, because add() overwrites last at every step. From (0,0) by (64,128) to
        // (128,0), step 4 gives (64,64): one pixel right and one up.
        const FT_Vector p0 = self->last;
        for (int i = 1; i <= 8; ++i) {
            const double t = i / 8.0, u = 1 - t;
            FT_Vector v;
            v.x = static_cast<FT_Pos>(u * u * p0.x + 2 * u * t * c->x + t * t * to->x);
            v.y = static_cast<FT_Pos>(u * u * p0.y + 2 * u * t * c->y + t * t * to->y);
            self->add(v);
        }
        self->last = *to;
        return 0;
    }
    static int cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* self = static_cast<OutlineSink*>(user);
        const FT_Vector p0 = self->last;
        for (int i = 1; i <= 8; ++i) {
            const double t = i / 8.0, u = 1 - t;
            FT_Vector v;
            v.x = static_cast<FT_Pos>(u * u * u * p0.x + 3 * u * u * t * c1->x + 3 * u * t * t * c2->x + t * t * t * to->x);
            v.y = static_cast<FT_Pos>(u * u * u * p0.y + 3 * u * u * t * c1->y + 3 * u * t * t * c2->y + t * t * t * to->y);
            self->add(v);
        }
        self->last = *to;
        return 0;
    }
};

}  // namespace

std::vector<std::vector<Point>> text_outlines(const Font& font, std::u32string_view text, Point top_left) {
    std::vector<std::vector<Point>> out;
    Engine& e = Engine::instance();
    std::lock_guard guard(e.lock());
    FT_Face f = e.face(font);
    if (!f) return out;
    const double baseline = top_left.y + metrics_of(f).ascent;
    double pen_x = top_left.x;
    FT_Outline_Funcs funcs{};
    funcs.move_to = &OutlineSink::move;
    funcs.line_to = &OutlineSink::line;
    funcs.conic_to = &OutlineSink::conic;
    funcs.cubic_to = &OutlineSink::cubic;
    for (char32_t c : text) {
        // Asks for outlines even where the font has embedded bitmaps, which could not be
        // decomposed.
        if (FT_Load_Char(f, c, FT_LOAD_NO_BITMAP) != 0) continue;
        if (f->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            OutlineSink sink{&out, pen_x, baseline};
            FT_Outline_Decompose(&f->glyph->outline, &funcs, &sink);
        }
        pen_x += (f->glyph->advance.x + 32) / 64;
    }
    return out;
}

}  // namespace detail

std::u32string utf8_to_u32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        if ((c >> 5) == 6) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c >> 4) == 14) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c >> 3) == 30) {
            extra = 3;
            cp = c & 0x07;
        }
        // The whole sequence must fit in the string. A stray continuation byte leaves extra at 0
        // and fails here too.
        bool ok = extra > 0 && n - i > extra;
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc & 0xC0) == 0x80;
            // E2 82 AC builds 2, then 0x82, then 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            // Only one byte is skipped, so decoding resumes right after it: a string ending in E2
            // 82 yields two U+FFFD.
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

std::u32string utf16_to_u32(std::u16string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without its partner
        // becomes U+FFFD below.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            out.push_back(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            out.push_back(U'\uFFFD');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace host::draw
