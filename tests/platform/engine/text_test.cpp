// Text: glyphs at the caller's positions, ink inside the expected box, the font
// transform, simulated bold, face information and opaque or transparent backgrounds.
#include <memory>
#include <string>

#include "engine_fixture.h"

namespace {

using engtest::Bitmap;
using engtest::Brush;

// unique_ptr calls its deleter only for a non-null pointer, so a font or string that could not be
// made needs no special case. The tests declare fonts before the strings laid out with them, and
// reverse destruction order therefore deletes each string first.
struct FontDeleter {
    void operator()(FONTOBJ* f) const { EngDeleteFont(f); }
};
using Font = std::unique_ptr<FONTOBJ, FontDeleter>;
struct StringDeleter {
    void operator()(STROBJ* s) const { EngDeleteString(s); }
};
using String = std::unique_ptr<STROBJ, StringDeleter>;

// Asks the engine for one position per UTF-16 unit, then builds the string from those same
// positions. A failed layout gives a null String, so pos is never used unfilled.
String layout(FONTOBJ* font, const std::u16string& text, EngPoint origin) {
    std::vector<EngPoint> pos(text.size());
    const auto* t = reinterpret_cast<const uint16_t*>(text.data());
    if (!EngLayoutText(font, t, uint32_t(text.size()), origin, pos.data())) return nullptr;
    return String(EngCreateString(font, t, uint32_t(text.size()), pos.data()));
}

// The smallest box round the pixels that equal ink exactly, with right and bottom exclusive: a
// single pixel at (3, 4) gives {3, 4, 4, 5}. The box starts inside out so that the first hit sets
// all four sides; with no ink it stays that way, left at the width and right at 0.
EngRect ink_box(const Bitmap& b, uint32_t ink) {
    EngRect r{b.width(), b.height(), 0, 0};
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.get(x, y) == ink) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    return r;
}

// Draws transparently: no opaque rectangle and no background brush are passed, so only the
// foreground brush reaches dst. Returns the engine's own result, nonzero for success. The brush
// lives until after the call that uses it.
int draw(Bitmap& dst, STROBJ* s, FONTOBJ* f, uint32_t colour) {
    Brush fore(EngCreateSolidBrush(colour));
    return EngTextOut(dst.so(), s, f, nullptr, nullptr, nullptr, fore.get(), nullptr, nullptr, engtest::kCopyPen);
}

TEST(Text, InkLiesInsideTheFontsBoxAroundTheBaseline) {
    Font font(EngCreateFont("DejaVu Sans", 40, 0, nullptr));
    ASSERT_NE(font, nullptr);
    Bitmap dst(200, 100, ENG_FORMAT_24BPP);
    String s = layout(font.get(), u"Hgj", EngPoint{20, 60});
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(draw(dst, s.get(), font.get(), engtest::kRed));
    const EngRect ink = ink_box(dst, engtest::kRed);
    const EngFontInfo* info = FONTOBJ_pifi(font.get());
    // Font units become pixels by multiplying by the size before dividing, as integer division
    // first would give 0. The descender is negative below the baseline, hence the minus sign: -512
    // in a 2048-unit em gives -40 * -512 / 2048 = 10 pixels.
    const int ascent = 40 * info->ascender / info->units_per_em, descent = -40 * info->descender / info->units_per_em;
    // The extra pixel allows for the truncating divisions above and for outlines rounded to whole
    // pixels.
    EXPECT_GE(ink.top, 60 - ascent - 1);
    EXPECT_LE(ink.top, 60 - 25);       // a capital reaches well above the baseline
    EXPECT_GE(ink.bottom, 60 + 5);     // g and j go below it
    EXPECT_LE(ink.bottom, 60 + descent + 1);
    EXPECT_GE(ink.left, 20);
    // Allows each of the three glyphs a full em of 40 pixels, so the ink must end by x = 140.
    EXPECT_LE(ink.right, 20 + 3 * 40);
    // The run's background rectangle holds every ink pixel.
    EXPECT_LE(s->background.left, ink.left);
    EXPECT_LE(s->background.top, ink.top);
    EXPECT_GE(s->background.right, ink.right);
    EXPECT_GE(s->background.bottom, ink.bottom);
    EXPECT_EQ(s->glyph_count, 3u);
}

TEST(Text, GlyphsGoWhereTheCallerPutsThem) {
    Font font(EngCreateFont("DejaVuSans.ttf", 30, 0, nullptr));
    ASSERT_NE(font, nullptr);
    const uint16_t text[] = {u'I', u'I'};
    const EngPoint pos[] = {{10, 40}, {70, 45}};
    String s(EngCreateString(font.get(), text, 2, pos));
    Bitmap dst(120, 60, ENG_FORMAT_8BPP);
    ASSERT_TRUE(draw(dst, s.get(), font.get(), engtest::kWhite));
    // The two origins are 60 pixels apart, the width of each half, so both halves hold the glyph
    // at the same offset.
    const int left = dst.count(255, 0, 0, 60, 60), right = dst.count(255, 60, 0, 120, 60);
    // Without this, two empty halves would pass the equality check.
    EXPECT_GT(left, 0);
    EXPECT_EQ(left, right);  // the same glyph, moved
    // The baselines are at 40 and 45. The bottom is exclusive, so 45 means the last inked row is
    // 44, just above the lower baseline.
    EXPECT_EQ(ink_box(dst, 255).bottom, 45);  // 'I' sits on the lower baseline
}

TEST(Text, SimulatedBoldInksMore) {
    Font plain(EngCreateFont("DejaVu Sans", 40, 0, nullptr));
    Font bold(EngCreateFont("DejaVu Sans", 40, FO_SIM_BOLD | FO_DBCS_FONT, nullptr));
    ASSERT_NE(bold, nullptr);
    // Both flags must survive in the font object, as callers read them back from there.
    EXPECT_EQ(bold->flags & (FO_SIM_BOLD | FO_DBCS_FONT), uint32_t(FO_SIM_BOLD | FO_DBCS_FONT));
    // At one bit per pixel no partly covered shade exists, so count(1) is exactly the amount of
    // ink.
    Bitmap a(200, 80, ENG_FORMAT_1BPP), b(200, 80, ENG_FORMAT_1BPP);
    String sa = layout(plain.get(), u"Ill", EngPoint{10, 50});
    String sb = layout(bold.get(), u"Ill", EngPoint{10, 50});
    ASSERT_TRUE(draw(a, sa.get(), plain.get(), engtest::kWhite));
    ASSERT_TRUE(draw(b, sb.get(), bold.get(), engtest::kWhite));
    // Bold must add more than a quarter: 400 plain pixels would require at least 501 bold ones.
    // Multiplying first keeps the integer bound from rounding down to the plain count.
    EXPECT_GT(b.count(1), a.count(1) * 5 / 4);
}

TEST(Text, FontTransformScalesGlyphsAndTheNotionalMapping) {
    // Doubles x and leaves y alone, so width and height can be checked apart.
    const EngXform wide{2, 0, 0, 1, 0, 0};
    Font plain(EngCreateFont("DejaVu Sans", 40, 0, nullptr));
    Font stretched(EngCreateFont("DejaVu Sans", 40, 0, &wide));
    ASSERT_NE(stretched, nullptr);
    Bitmap a(300, 80, ENG_FORMAT_24BPP), b(300, 80, ENG_FORMAT_24BPP);
    String sa = layout(plain.get(), u"MM", EngPoint{10, 50});
    String sb = layout(stretched.get(), u"MM", EngPoint{10, 50});
    ASSERT_TRUE(draw(a, sa.get(), plain.get(), engtest::kRed));
    ASSERT_TRUE(draw(b, sb.get(), stretched.get(), engtest::kRed));
    const EngRect ia = ink_box(a, engtest::kRed), ib = ink_box(b, engtest::kRed);
    // The tolerance covers whole-pixel edges: a plain run 60 pixels wide allows 111 to 129
    // stretched.
    EXPECT_NEAR(double(ib.right - ib.left) / (ia.right - ia.left), 2.0, 0.15);
    EXPECT_EQ(ib.bottom - ib.top, ia.bottom - ia.top);

    const EngFontInfo* info = FONTOBJ_pifi(stretched.get());
    EngPoint v{10000, 0};
    // The same point serves as input and output, so the mapping must work in place.
    ASSERT_TRUE(XFORMOBJ_bApplyXform(FONTOBJ_pxoGetXform(stretched.get()), XF_LTOL, 1, &v, &v));
    // The notional mapping includes both the size and the caller's transform. With a 2048-unit em,
    // 10000 units become 195.3 pixels at size 40 and 390.6 after doubling; the long vector makes a
    // wrong scale far larger than the one-pixel rounding allowance.
    EXPECT_NEAR(v.x, 10000.0 * 40 / info->units_per_em * 2, 1);
    EXPECT_EQ(v.y, 0);
}

TEST(Text, FaceNamesAndVerticalFaces) {
    Font vertical(EngCreateFont("@DejaVu Sans Mono", 20, FO_DBCS_FONT, nullptr));
    ASSERT_NE(vertical, nullptr);
    const EngFontInfo* info = FONTOBJ_pifi(vertical.get());
    EXPECT_EQ(info->face_name[0], u'@');
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info->face_name)), u"@DejaVu Sans Mono");
    EXPECT_EQ(EngCreateFont("No Such Face", 20, 0, nullptr), nullptr);
    EXPECT_EQ(EngCreateFont("../../etc/passwd", 20, 0, nullptr), nullptr);
    EXPECT_EQ(EngCreateFont("DejaVu Sans", 0, 0, nullptr), nullptr);
    EXPECT_EQ(EngCreateFont("DejaVu Sans", 100000, 0, nullptr), nullptr);
    // The first transform flattens all heights to zero and so has no inverse; the second scales x
    // far beyond any usable glyph size. Both must be refused when the font is created, not when it
    // draws.
    const EngXform flat{1, 0, 0, 0, 0, 0}, huge{1e9f, 0, 0, 1, 0, 0};
    EXPECT_EQ(EngCreateFont("DejaVu Sans", 20, 0, &flat), nullptr);
    EXPECT_EQ(EngCreateFont("DejaVu Sans", 20, 0, &huge), nullptr);
}

TEST(Text, OpaqueRectangleUnderTheGlyphsAndExtraRectangles) {
    Font font(EngCreateFont("DejaVu Sans", 30, 0, nullptr));
    String s = layout(font.get(), u"Ab", EngPoint{10, 40});
    Bitmap dst(100, 60, ENG_FORMAT_24BPP);
    dst.fill(engtest::kGreen);
    Brush fore(EngCreateSolidBrush(engtest::kRed)), back(EngCreateSolidBrush(engtest::kWhite));
    const EngRect opaque{5, 5, 80, 50};
    // No count is passed with the extra rectangles; the all-zero one ends the list.
    const EngRect extra[] = {{10, 45, 60, 47}, {0, 0, 0, 0}};
    ASSERT_TRUE(EngTextOut(dst.so(), s.get(), font.get(), nullptr, extra, &opaque, fore.get(), back.get(), nullptr,
                           engtest::kCopyPen));
    EXPECT_EQ(dst.get(6, 6), engtest::kWhite);
    EXPECT_EQ(dst.get(90, 30), engtest::kGreen);            // outside the opaque rectangle
    // The extra rectangle is painted with the foreground brush over the opaque one: 50 wide by 2
    // high is 100 pixels.
    EXPECT_EQ(dst.count(engtest::kRed, 10, 45, 60, 47), 100); // the underline
    // Stops at row 44, above the underline's first row at 45, so only glyph pixels are counted.
    EXPECT_GT(dst.count(engtest::kRed, 5, 5, 80, 44), 50);   // glyph ink
    // The three colours must add up to all 6000 pixels, which rules out blended edge shades.
    EXPECT_EQ(dst.count(engtest::kWhite) + dst.count(engtest::kRed) + dst.count(engtest::kGreen), 100 * 60);

    // Transparent: only ink changes the background.
    Bitmap clear(100, 60, ENG_FORMAT_24BPP);
    clear.fill(engtest::kGreen);
    ASSERT_TRUE(draw(clear, s.get(), font.get(), engtest::kRed));
    EXPECT_EQ(clear.count(engtest::kRed) + clear.count(engtest::kGreen), 100 * 60);
}

}  // namespace
