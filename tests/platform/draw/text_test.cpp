// Text through FreeType: faces, measuring, and laying text out in a rectangle.
#include <gtest/gtest.h>

#include "draw_fixtures.h"
#include "host/draw/device_context.h"
#include "host/draw/text.h"

namespace host::draw {
namespace {

using testing::ink_box;
using testing::ink_count;

// Touching edges count as inside, since right and bottom are exclusive in both rectangles.
bool inside(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// Only the file name is looked for, so the fonts may live in any directory. With its extension,
// "DejaVuSans.ttf" cannot match the bold or mono files by accident.
TEST(Fonts, FacesResolveToDejaVuWithAFallback) {
    EXPECT_NE(font_file({"DejaVu Sans", 12, 400, false}).find("DejaVuSans.ttf"), std::string::npos);
    EXPECT_NE(font_file({"DejaVu Sans", 12, 700, false}).find("DejaVuSans-Bold.ttf"), std::string::npos);
    EXPECT_NE(font_file({"DejaVu Sans Mono", 12, 400, false}).find("DejaVuSansMono.ttf"), std::string::npos);
    EXPECT_NE(font_file({"DejaVu Serif", 12, 400, true}).find("DejaVuSerif-Italic.ttf"), std::string::npos);
    EXPECT_NE(font_file({"No Such Face", 12, 400, false}).find("DejaVuSans.ttf"), std::string::npos);
}

TEST(Fonts, MeasuresGrowWithSizeWeightAndLength) {
    const Font normal{"DejaVu Sans", 14, 400, false};
    const Font bold{"DejaVu Sans", 14, 700, false};
    const Font big{"DejaVu Sans", 28, 400, false};
    const FontMetrics m = font_metrics(normal);
    EXPECT_GT(m.ascent, 0);
    EXPECT_GT(m.descent, 0);
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_GT(text_width(bold, U"Preview"), text_width(normal, U"Preview"));
    // Doubling the size need not double the width to the pixel; the slack of 3 leaves room for
    // rounding.
    EXPECT_NEAR(text_width(big, U"Preview"), 2 * text_width(normal, U"Preview"), 3);
    EXPECT_GT(text_width(normal, U"Preview page"), text_width(normal, U"Preview"));
    EXPECT_EQ(text_width(normal, U""), 0);

    // One pixel is enough, because measuring depends on the font and not on the size of the
    // target.
    Bitmap b(1, 1);
    PixelTarget t(b);
    DeviceContext dc(t);
    dc.set_font(normal);
    // The height adds up over the lines, while the width is that of the widest one, here the
    // second.
    const Size two = dc.measure_text("ab\nabc");
    EXPECT_EQ(two.height, 2 * m.height);
    EXPECT_EQ(two.width, text_width(normal, U"abc"));
    EXPECT_EQ(dc.measure_text(u"abc").width, two.width) << "UTF-16 measures as UTF-8 does";
}

TEST(Utf, DecodingReplacesBrokenSequences) {
    EXPECT_EQ(utf8_to_u32("a\xC3\xA9z"), U"a\u00E9z");
    EXPECT_EQ(utf8_to_u32("\xE2\x82\xAC"), U"\u20AC");
    EXPECT_EQ(utf8_to_u32("\xC3"), U"\uFFFD") << "cut short";
    // The bad lead byte alone is replaced. The bracket after it is no continuation byte, so it is
    // kept and decoded as usual.
    EXPECT_EQ(utf8_to_u32("\xC3(x"), U"\uFFFD(x");
    // The pair combines as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600; a high surrogate with nothing
    // after it, as in the next line, becomes U+FFFD.
    EXPECT_EQ(utf16_to_u32(u"\xD83D\xDE00!"), U"\U0001F600!");
    EXPECT_EQ(utf16_to_u32(std::u16string(1, char16_t(0xD800))), U"\uFFFD");
}

// The format is what draw_text receives; the enum picks which gap between ink and box the test
// then measures.
struct Placement {
    const char* name;
    unsigned format;
    enum { Left, Center, Right } horizontal;
};

class TextPlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(TextPlacement, InkLiesInsideItsRectangleWhereAsked) {
    Bitmap b(200, 60);
    PixelTarget t(b);
    DeviceContext dc(t);
    dc.set_font({"DejaVu Sans", 14, 400, false});
    // Without a filled background, just the glyph pixels can count as ink, and that is what the
    // placement checks need.
    dc.set_background_mode(Background::Transparent);
    const Rect box{20, 10, 180, 50};
    dc.draw_text(box, "Paper size", GetParam().format | TextSingleLine | TextVCenter);
    const Rect ink = ink_box(b);
    // Has to come first: the gaps measured below mean nothing for an empty ink rectangle.
    ASSERT_FALSE(ink.empty()) << "something was drawn";
    EXPECT_TRUE(inside(ink, box));
    // Vertically centred: the ink's middle near the box's middle.
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, (box.top + box.bottom) / 2.0, 4);
    // A glyph's ink need not start at the very edge of its cell, hence the few pixels allowed.
    // Centred text is judged by comparing its left and right gaps with each other.
    switch (GetParam().horizontal) {
    case Placement::Left: EXPECT_LE(ink.left - box.left, 3); break;
    case Placement::Right: EXPECT_LE(box.right - ink.right, 3); break;
    case Placement::Center: EXPECT_NEAR(ink.left - box.left, box.right - ink.right, 4); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Layout, TextPlacement,
                         ::testing::Values(Placement{"Left", TextLeft, Placement::Left},
                                           Placement{"Center", TextCenter, Placement::Center},
                                           Placement{"Right", TextRight, Placement::Right}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayout, TooLongTextIsClippedOrEndsInAnEllipsis) {
    const std::string text = "A rather long label that cannot fit";
    const Rect box{10, 10, 70, 30};
    // Draws the same text in the same box on a fresh bitmap each time, so that the results differ
    // by the format flags alone.
    auto draw = [&](unsigned format) {
        Bitmap b(200, 40);
        PixelTarget t(b);
        DeviceContext dc(t);
        dc.set_background_mode(Background::Transparent);
        dc.draw_text(box, text, format | TextSingleLine);
        return b;
    };
    const Bitmap clipped = draw(TextLeft);
    EXPECT_TRUE(inside(ink_box(clipped), box));
    const Bitmap unclipped = draw(TextLeft | TextNoClip);
    // Shows that the text really is wider than the box; otherwise the two checks for staying
    // inside would prove nothing.
    EXPECT_GT(ink_box(unclipped).right, box.right);
    const Bitmap ellipsis = draw(TextLeft | TextEndEllipsis);
    EXPECT_TRUE(inside(ink_box(ellipsis), box));
    // The ellipsis version ends in three dots: sparse ink in its last few pixels, where
    // the clipped text runs into letters.
    const Rect ink = ink_box(ellipsis);
    // The strip is 3 pixels wide and 20 high, 60 in all, of which fewer than 12 may be inked.
    EXPECT_LT(ink_count(ellipsis, {ink.right - 3, box.top, ink.right, box.bottom}), 12);
}

TEST(TextLayout, OpaqueBackgroundFillsTheCellAndLinesStack) {
    Bitmap b(120, 80);
    PixelTarget t(b);
    DeviceContext dc(t);
    dc.set_font({"DejaVu Sans", 12, 400, false});
    dc.set_background(system_color(SysColor::Highlight));
    dc.set_text_color(system_color(SysColor::HighlightText));
    dc.set_background_mode(Background::Opaque);
    dc.text_out({5, 5}, "Item");
    // Measured with the font still selected, so it is the size of the cell that text_out has just
    // filled, from (5, 5) to its last pixel at width - 1 and height - 1.
    const Size cell = dc.measure_text("Item");
    EXPECT_EQ(b.rgb(5, 5), system_color(SysColor::Highlight));
    EXPECT_EQ(b.rgb(5 + cell.width - 1, 5 + cell.height - 1), system_color(SysColor::Highlight));
    EXPECT_EQ(b.rgb(5 + cell.width + 1, 5), (Rgb{255, 255, 255}));

    Bitmap m(120, 80);
    PixelTarget mt(m);
    DeviceContext mdc(mt);
    mdc.set_background_mode(Background::Transparent);
    // draw_text returns the height of the laid-out text, not that of the box. No font is set on
    // this context, so the expected line height is taken from its own state.
    const int height = mdc.draw_text({0, 0, 120, 80}, "one\ntwo", TextLeft);
    EXPECT_EQ(height, 2 * font_metrics(mdc.state().font).height);
    EXPECT_GT(ink_count(m, {0, height / 2, 120, height}), 0) << "the second line is drawn below the first";
    // The bitmap already holds the two lines from above, so the wrapping is judged by the returned
    // height and not by ink.
    const int wrapped = mdc.draw_text({0, 0, 40, 80}, "word word word", TextLeft | TextWordBreak);
    EXPECT_GE(wrapped, 2 * font_metrics(mdc.state().font).height);
}

TEST(TextLayout, GreyTextUsesItsColour) {
    Bitmap b(100, 30);
    PixelTarget t(b);
    DeviceContext dc(t);
    dc.set_background_mode(Background::Transparent);
    dc.set_text_color(system_color(SysColor::GrayText));
    dc.draw_text({0, 0, 100, 30}, "Disabled", TextSingleLine | TextVCenter);
    // The darkest ink is the grey itself, never black.
    int darkest = 255;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x) darkest = std::min<int>(darkest, b.rgb(x, y).g);
    EXPECT_EQ(darkest, system_color(SysColor::GrayText).g);
}

TEST(TextLayout, OutlinedTextStrokesTheGlyphEdgesOnly) {
    // A large "O": its outline is drawn, its counter and the stroke's middle are not.
    Bitmap b(80, 80);
    PixelTarget t(b);
    DeviceContext dc(t);
    dc.set_font({"DejaVu Sans", 60, 700, false});
    dc.set_pen({PenStyle::Solid, {0, 0, 0}, 1});
    dc.outline_text({5, 0}, "O");
    Bitmap filled(80, 80);
    PixelTarget ft(filled);
    DeviceContext fdc(ft);
    // Same font and same origin as the outline, so the two ink boxes can be compared side by side;
    // 2 pixels are allowed for the pen running along the edge.
    fdc.set_font(dc.state().font);
    fdc.set_background_mode(Background::Transparent);
    fdc.text_out({5, 0}, "O");
    const Rect outline = ink_box(b), solid = ink_box(filled);
    ASSERT_FALSE(outline.empty());
    EXPECT_NEAR(outline.left, solid.left, 2);
    EXPECT_NEAR(outline.right, solid.right, 2);
    EXPECT_NEAR(outline.top, solid.top, 2);
    EXPECT_NEAR(outline.bottom, solid.bottom, 2);
    // Even doubled, the outline's ink must stay below that of the solid letter, which a filled "O"
    // could not manage.
    EXPECT_LT(ink_count(b, b.bounds()) * 2, ink_count(filled, filled.bounds())) << "edges, not the filled glyph";
}

}  // namespace
}  // namespace host::draw
