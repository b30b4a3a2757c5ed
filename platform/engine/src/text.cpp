// Fonts and text: faces of the font directory through FreeType, glyphs rendered
// one bit deep at the positions the caller gives, simulated bold and italic.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "internal.h"

namespace {

// FreeType's library object is not thread-safe: every face operation holds this lock.
std::mutex g_ft_mutex;
// Created by the first successful EngCreateFont and kept from then on. Code that opens a face
// needs it set.
FT_Library g_ft = nullptr;
// Also guarded by g_ft_mutex, since EngSetFontDirectory may replace it while another thread looks
// for a font.
std::string g_font_dir = M3_ENGINE_FONT_DIR;

constexpr double kItalicShear = 0.2;      // x shift per unit of height above the baseline
constexpr int kBoldStrengthDivisor = 24;  // emboldening: em / 24 wider

// Glyph images are kept one byte a pixel: an em of 4096 pixels is 16 MB a glyph.
constexpr int32_t kMaxEmHeight = 4096;
constexpr float kMaxTransformScale = 16;

// NaN and infinity have no fixed-point form, and a zero determinant would flatten glyphs to a line
// or a point. The translation is not tested because EngCreateFont drops it.
bool reasonable(const EngXform& m) {
    for (float v : {m.m11, m.m12, m.m21, m.m22}) {
        if (!std::isfinite(v) || std::fabs(v) > kMaxTransformScale) return false;
    }
    return m.m11 * m.m22 - m.m12 * m.m21 != 0;
}

struct GlyphImage {
    int left = 0, top = 0, width = 0, height = 0;  // device position of the bitmap
    std::vector<std::uint8_t> bits;                // one byte a pixel, 1 = ink
};

// Callers hold the FONTOBJ base, and the entry points cast it back, so a FONTOBJ passed in must
// come from EngCreateFont.
struct FontImpl : FONTOBJ {
    FT_Face face = nullptr;
    EngXform transform{1, 0, 0, 1, 0, 0};
    // Maps font design units to device pixels: the transform times em height / units per em.
    XFORMOBJ notional{};
    EngFontInfo info{};
    // Takes g_ft_mutex, which is not recursive: destroying a font while holding that lock would
    // deadlock.
    ~FontImpl() {
        std::lock_guard lock(g_ft_mutex);
        if (face) FT_Done_Face(face);
    }
};

// Holds finished images at device positions, so drawing the string needs neither FreeType nor the
// font it was made from.
struct StringImpl : STROBJ {
    std::vector<GlyphImage> glyphs;
};

std::string normalised_name(std::string s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' || c == '-' || c == '_') continue;
        // tolower is undefined for negative values, which a plain char above 127 may have; hence
        // the cast.
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

std::vector<std::string> font_directories() {
    std::vector<std::string> dirs;
    std::size_t start = 0;
    // Empty entries are skipped, so "/a::/b" gives two directories. After the last entry start
    // becomes size + 1, which ends the loop.
    while (start <= g_font_dir.size()) {
        const std::size_t end = std::min(g_font_dir.find(':', start), g_font_dir.size());
        if (end > start) dirs.push_back(g_font_dir.substr(start, end - start));
        start = end + 1;
    }
    return dirs;
}

bool font_file_extension(const std::filesystem::path& p) { return p.extension() == ".ttf" || p.extension() == ".ttc"; }

// A face's family and style as one normalised name ("wenquanyizenhei", "dejavusansbold").
std::string face_name_of(const std::string& file) {
    // Only face 0 is read, so a collection file is known by its first face. Needs g_ft set and the
    // lock held.
    FT_Face face = nullptr;
    if (FT_New_Face(g_ft, file.c_str(), 0, &face)) return {};
    std::string name = face->family_name ? face->family_name : "";
    const std::string style = face->style_name ? face->style_name : "";
    // Plain styles add nothing: "DejaVu Sans" with style "Book" gives "dejavusans", while "Bold"
    // gives "dejavusansbold".
    if (style != "Regular" && style != "Book" && style != "Medium") name += style;
    FT_Done_Face(face);
    return normalised_name(name);
}

// A file of the font directories (a colon-separated list): the name itself, or the
// file whose stem or whose face (family and style) matches the name without spaces,
// dashes and case. Called with the FreeType lock held.
std::string find_font_file(const std::string& face) {
    namespace fs = std::filesystem;
    // With an error code, a directory that cannot be opened yields no entries instead of throwing.
    std::error_code ec;
    // Path parts are refused so that a face name cannot lead outside the font directories.
    if (face.find('/') != std::string::npos || face.find("..") != std::string::npos) return {};
    const std::string want = normalised_name(face);
    // Directory order counts first: a stem match in an earlier directory wins over an exact file
    // name in a later one.
    for (const std::string& d : font_directories()) {
        const fs::path dir(d);
        if (fs::is_regular_file(dir / face, ec)) return (dir / face).string();
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file(ec) || !font_file_extension(entry.path())) continue;
            if (normalised_name(entry.path().stem().string()) == want) return entry.path().string();
        }
    }
    // This pass opens every font file until one matches, so it runs only after file names have
    // failed in all directories.
    for (const std::string& d : font_directories()) {
        for (const auto& entry : fs::directory_iterator(fs::path(d), ec)) {
            if (!entry.is_regular_file(ec) || !font_file_extension(entry.path())) continue;
            if (face_name_of(entry.path().string()) == want) return entry.path().string();
        }
    }
    return {};
}

// A face asked for as "<face> Bold" that has no bold file of its own is the plain face
// emboldened by the engine (simulated bold), the way applications expect a bold style
// of every face. Returns the file and whether the bold is simulated.
std::pair<std::string, bool> find_font(const std::string& face) {
    // The full name goes first, so a real bold file is preferred to a simulated one.
    std::string file = find_font_file(face);
    if (!file.empty()) return {file, false};
    constexpr std::string_view kBold = " Bold";
    // The suffix is matched with its exact case, and the name must be longer than it, so " Bold"
    // alone does not become a search for an empty name.
    if (face.size() > kBold.size() && face.compare(face.size() - kBold.size(), kBold.size(), kBold) == 0) {
        file = find_font_file(face.substr(0, face.size() - kBold.size()));
        if (!file.empty()) return {file, true};
    }
    return {{}, false};
}

// Faces that hold the unified ideographs are of the double-byte class.
bool double_byte_face(FT_Face face) {
    constexpr FT_ULong kFirstIdeograph = 0x4E00;
    // Index 0 is FreeType's answer for a character the face lacks.
    return FT_Get_Char_Index(face, kFirstIdeograph) != 0;
}

FT_Matrix to_ft_matrix(const EngXform& m) {
    // FreeType's y axis points up, the device's down: conjugate by the flip.
    auto fixed = [](double v) { return static_cast<FT_Fixed>(std::lround(v * 65536.0)); };
    FT_Matrix ft;
    ft.xx = fixed(m.m11);
    ft.xy = fixed(-m.m21);
    ft.yx = fixed(-m.m12);
    ft.yy = fixed(m.m22);
    return ft;
}

// Renders one glyph at a baseline origin; false when the face has no such glyph.
bool render_glyph(FontImpl& font, std::uint32_t index, EngPoint origin, GlyphImage& out) {
    // Held to the end, because the transform and the glyph slot belong to the face and the next
    // load overwrites them.
    std::lock_guard lock(g_ft_mutex);
    FT_Face face = font.face;
    EngXform m = font.transform;
    // Works on a copy, so the font's own transform stays upright. Device y is negative above the
    // baseline, hence the minus: with the identity transform, a point 10 pixels up (y = -10) moves
    // 2 pixels right.
    if (font.flags & FO_SIM_ITALIC) m.m21 -= static_cast<float>(kItalicShear * m.m22);
    FT_Matrix matrix = to_ft_matrix(m);
    // The transform stays on the face between calls and EngLayoutText sets another one, so it is
    // set before each load.
    FT_Set_Transform(face, &matrix, nullptr);
    // Embedded bitmaps are skipped because neither the transform nor the emboldening below applies
    // to them.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO)) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && (font.flags & FO_SIM_BOLD)) {
        // In 26.6 units, with one pixel (64) as the least: an em of 12 gives 32, raised to 64, and
        // an em of 48 gives 128, two pixels. The outline is already transformed here, so it widens
        // along the device's x axis only.
        const FT_Pos strength = std::max<FT_Pos>(64, (font.em_height * 64) / kBoldStrengthDivisor);
        FT_Outline_EmboldenXY(&slot->outline, strength, 0);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO)) return false;
    const FT_Bitmap& bm = slot->bitmap;
    out.left = origin.x + slot->bitmap_left;
    // bitmap_top counts upward from the baseline: a baseline at 100 and a top of 12 put the first
    // row at 88.
    out.top = origin.y - slot->bitmap_top;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    // A blank glyph such as a space has no pixels; it succeeds with an empty image.
    out.bits.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < out.width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            out.bits[static_cast<std::size_t>(y) * out.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
    }
    return true;
}

// Renders every glyph at its own position and gathers the box around the ink. One glyph that fails
// drops the whole string. The caller owns the result and frees it with EngDeleteString. Must be
// called without g_ft_mutex, which render_glyph takes for each glyph.
StringImpl* make_string(FontImpl* font, const std::vector<std::uint32_t>& glyphs, const EngPoint* positions) {
    auto s = std::make_unique<StringImpl>();
    s->glyph_count = static_cast<uint32_t>(glyphs.size());
    bool any = false;
    EngRect box{0, 0, 0, 0};
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        GlyphImage g;
        if (!render_glyph(*font, glyphs[i], positions[i], g)) return nullptr;
        // Blank glyphs stay out of the box, since an empty rectangle would still pull its edges. A
        // string of blanks keeps the box 0, 0, 0, 0.
        if (g.width > 0 && g.height > 0) {
            const EngRect r{g.left, g.top, g.left + g.width, g.top + g.height};
            if (!any) {
                // The first box replaces the initial one; a union with 0, 0, 0, 0 would stretch it
                // to the device origin.
                box = r;
                any = true;
            } else {
                box = EngRect{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                              std::max(box.bottom, r.bottom)};
            }
        }
        s->glyphs.push_back(std::move(g));
    }
    // EngTextOut sizes its ink mask by this box, so it has to enclose each glyph image.
    s->background = box;
    return s.release();
}

bool valid_font(const FONTOBJ* font) { return font && static_cast<const FontImpl*>(font)->face; }

}  // namespace

extern "C" {

ENG_API void EngSetFontDirectory(const char* directory) {
    std::lock_guard lock(g_ft_mutex);
    // Null or an empty name restores the built-in directory. Fonts already created keep the face
    // they opened.
    g_font_dir = directory && *directory ? directory : M3_ENGINE_FONT_DIR;
}

ENG_API FONTOBJ* EngCreateFont(const char* face, int32_t em_height, uint32_t flags, const EngXform* transform) {
    if (!face || em_height <= 0 || em_height > kMaxEmHeight) return nullptr;
    if (transform && !reasonable(*transform)) return nullptr;
    return eng::guarded<FONTOBJ*>(nullptr, [&]() -> FONTOBJ* {
        // The leading '@' is no part of the name searched for; it is put back in front of the
        // family name reported in info.
        const bool vertical = face[0] == '@';
        const std::string name = vertical ? face + 1 : face;
        std::string file;
        bool simulated_bold = false;
        {
            std::lock_guard lock(g_ft_mutex);
            if (!g_ft && FT_Init_FreeType(&g_ft)) return nullptr;
            std::tie(file, simulated_bold) = find_font(name);
            if (file.empty()) return nullptr;
        }
        // Declared outside the locked block below, so on an early return the lock is released
        // before the destructor takes it again.
        auto font = std::make_unique<FontImpl>();
        {
            std::lock_guard lock(g_ft_mutex);
            if (FT_New_Face(g_ft, file.c_str(), 0, &font->face)) {
                font->face = nullptr;
                return nullptr;
            }
            // A width of 0 makes FreeType use the height for both.
            if (FT_Set_Pixel_Sizes(font->face, 0, static_cast<FT_UInt>(em_height))) return nullptr;
            if (double_byte_face(font->face)) flags |= FO_DBCS_FONT;
        }
        if (simulated_bold) flags |= FO_SIM_BOLD;
        font->flags = flags | FO_TYPE_TRUETYPE;
        font->em_height = em_height;
        // The translation is dropped because the glyph positions alone place the text.
        if (transform) font->transform = EngXform{transform->m11, transform->m12, transform->m21, transform->m22, 0, 0};
        // An em of 32 pixels over 2048 units gives 0.015625, so 1024 design units measure 16
        // pixels.
        const double scale = double(em_height) / font->face->units_per_EM;
        const EngXform& t = font->transform;
        font->notional.xform = EngXform{float(t.m11 * scale), float(t.m12 * scale), float(t.m21 * scale),
                                        float(t.m22 * scale), 0, 0};
        std::u16string face_name = vertical ? u"@" : u"";
        const char* family = font->face->family_name ? font->face->family_name : name.c_str();
        // Each byte becomes one UTF-16 unit. Without the cast a signed char such as 0xE9 would
        // widen to 0xFFE9.
        for (const char* c = family; *c; ++c) face_name.push_back(static_cast<unsigned char>(*c));
        // At most 63 units are copied, which leaves index 63 for the terminator.
        const std::size_t n = std::min<std::size_t>(face_name.size(), 63);
        std::copy_n(face_name.begin(), n, font->info.face_name);
        font->info.face_name[n] = 0;
        font->info.units_per_em = font->face->units_per_EM;
        font->info.ascender = font->face->ascender;
        font->info.descender = font->face->descender;
        return font.release();
    });
}

// The cast makes the FontImpl destructor run, which closes the face. Strings made from the font
// remain usable.
ENG_API void EngDeleteFont(FONTOBJ* font) { delete static_cast<FontImpl*>(font); }

ENG_API XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* font) {
    // Points into the font and is valid until EngDeleteFont.
    return valid_font(font) ? &static_cast<FontImpl*>(font)->notional : nullptr;
}

ENG_API EngFontInfo* FONTOBJ_pifi(FONTOBJ* font) {
    return valid_font(font) ? &static_cast<FontImpl*>(font)->info : nullptr;
}

ENG_API STROBJ* EngCreateGlyphString(FONTOBJ* font, const uint32_t* glyphs, uint32_t count,
                                     const EngPoint* positions) {
    // A count of 0 may come with null arrays and gives an empty string object.
    if (!valid_font(font) || (count && (!glyphs || !positions))) return nullptr;
    return eng::guarded<STROBJ*>(nullptr, [&]() -> STROBJ* {
        return make_string(static_cast<FontImpl*>(font), std::vector<std::uint32_t>(glyphs, glyphs + count), positions);
    });
}

ENG_API STROBJ* EngCreateString(FONTOBJ* font, const uint16_t* text, uint32_t count, const EngPoint* positions) {
    if (!valid_font(font) || (count && (!text || !positions))) return nullptr;
    return eng::guarded<STROBJ*>(nullptr, [&]() -> STROBJ* {
        auto* f = static_cast<FontImpl*>(font);
        std::vector<std::uint32_t> glyphs;
        {
            std::lock_guard lock(g_ft_mutex);
            // Each UTF-16 unit is looked up by itself; a character the face lacks becomes glyph 0,
            // the face's missing-glyph shape.
            for (uint32_t i = 0; i < count; ++i) glyphs.push_back(FT_Get_Char_Index(f->face, text[i]));
        }
        // Called after the lock is released, since render_glyph locks the same mutex.
        return make_string(f, glyphs, positions);
    });
}

ENG_API void EngDeleteString(STROBJ* string) { delete static_cast<StringImpl*>(string); }

ENG_API int EngLayoutText(FONTOBJ* font, const uint16_t* text, uint32_t count, EngPoint origin,
                          EngPoint* positions) {
    if (!valid_font(font) || (count && (!text || !positions))) return 0;
    return eng::guarded(0, [&]() -> int {
        auto* f = static_cast<FontImpl*>(font);
        std::lock_guard lock(g_ft_mutex);
        FT_Matrix matrix = to_ft_matrix(f->transform);
        FT_Set_Transform(f->face, &matrix, nullptr);
        // The pen is kept unrounded so that rounding errors do not add up: advances of 7.5 give 0,
        // 8, 15, where rounding each advance would give 0, 8, 16.
        double x = origin.x, y = origin.y;
        for (uint32_t i = 0; i < count; ++i) {
            positions[i] = EngPoint{static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
            // On failure the positions up to and including this one have already been written.
            if (FT_Load_Char(f->face, text[i], FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO)) return 0;
            // Advances come back transformed, in 26.6 with y up.
            x += f->face->glyph->advance.x / 64.0;
            // Subtracted because a FreeType advance upward means a smaller device y.
            y -= f->face->glyph->advance.y / 64.0;
        }
        return 1;
    });
}

ENG_API int EngTextOut(SURFOBJ* target, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, const EngRect* extra,
                       const EngRect* opaque, BRUSHOBJ* fore, BRUSHOBJ* opaque_brush,
                       const EngPoint* brush_origin, uint32_t mix) {
    return eng::guarded(0, [&]() -> int {
        if (!eng::is_drawable(target) || !string) return 0;
        // Only the low byte of the mix is used, and it must be 1 to 16.
        const std::uint32_t fore_mix = mix & 0xFF;
        if (fore_mix < 1 || fore_mix > 16) return 0;
        eng::ResolvedBrush fore_brush;
        // Both brushes are resolved before any painting, so one that cannot be resolved leaves the
        // target untouched.
        if (!eng::resolve_brush(fore, *target, brush_origin, fore_brush)) return 0;
        constexpr std::uint8_t kPatternCopy = 0xF0;
        if (opaque) {
            eng::ResolvedBrush back;
            if (!eng::resolve_brush(opaque_brush, *target, brush_origin, back)) return 0;
            eng::Coverage box;
            // Cut to the surface first, so an oversized rectangle does not allocate cells for
            // pixels that do not exist.
            box.reset(eng::intersect(*opaque, EngRect{0, 0, target->size.cx, target->size.cy}));
            std::fill(box.cells.begin(), box.cells.end(), std::uint8_t{1});
            eng::paint_coverage(*target, clip, box, back, kPatternCopy);
        }
        const auto* s = static_cast<const StringImpl*>(string);
        // All glyphs go into one mask painted once, so where two glyphs overlap the mix is applied
        // a single time; with an inverting mix a second pass would undo the first.
        eng::Coverage ink;
        ink.reset(eng::intersect(s->background, EngRect{0, 0, target->size.cx, target->size.cy}));
        for (const GlyphImage& g : s->glyphs) {
            for (int y = 0; y < g.height; ++y) {
                for (int x = 0; x < g.width; ++x) {
                    if (g.bits[static_cast<std::size_t>(y) * g.width + x]) ink.mark(g.left + x, g.top + y);
                }
            }
        }
        const std::uint8_t rop = eng::rop3_of_mix(fore_mix);
        eng::paint_coverage(*target, clip, ink, fore_brush, rop);
        // The extra rectangles form an array ended by an empty one, and null means none. Each bar
        // is painted by itself after the ink, with the same brush and mix, so a pixel shared with
        // a glyph is mixed again.
        for (const EngRect* r = extra; r && !eng::is_empty(*r); ++r) {
            eng::Coverage bar;
            bar.reset(eng::intersect(*r, EngRect{0, 0, target->size.cx, target->size.cy}));
            std::fill(bar.cells.begin(), bar.cells.end(), std::uint8_t{1});
            eng::paint_coverage(*target, clip, bar, fore_brush, rop);
        }
        return 1;
    });
}

}  // extern "C"
