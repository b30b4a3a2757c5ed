// A small page drawn with every service, written to engine_test_page.png in the test
// build folder for a person to look at, and checked for a few landmarks.
#include <cmath>

#include "engine_fixture.h"
#include "png_writer.h"

namespace {

using engtest::Bitmap;
using engtest::Brush;

// Drawing calls are asserted, so a failure stops before the file is written. The landmarks only
// use EXPECT, so a page with a wrong colour is still saved and can be looked at.
TEST(TestPage, RendersEveryKindOfDrawing) {
    Bitmap page(400, 300, ENG_FORMAT_24BPP);
    page.fill(engtest::kWhite);
    // Gradient band across the top.
    const EngVertex band[] = {{0, 0, 0xFF00, 0, 0, 0}, {400, 40, 0, 0, 0xFF00, 0}};
    const EngGradientRect band_mesh{0, 1};
    ASSERT_TRUE(EngGradientFill(page.so(), nullptr, nullptr, band, 2, &band_mesh, 1, nullptr, nullptr, GRADIENT_FILL_RECT_H));
    // A hatched rectangle and a pattern-brush rectangle.
    Brush hatch(EngCreateHatchBrush(ENG_HATCH_DIAGCROSS, 0x008000, engtest::kWhite));
    const EngRect hatch_rect{10, 50, 110, 130};
    // 0xF0 copies the pattern and ignores the source, which is why the source surface can be null.
    ASSERT_TRUE(EngBitBlt(page.so(), nullptr, nullptr, nullptr, nullptr, &hatch_rect, nullptr, nullptr, hatch.get(), nullptr, 0xF0F0));
    // A winding-filled star with a wide outline.
    engtest::Path star(EngCreatePath());
    for (int i = 0; i < 5; ++i) {
        // Same construction as a star drawn in one stroke: steps of 144 degrees from the top, here
        // around (180, 95) with radius 45.
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        const EngPointFix p = engtest::fix(180 + 45 * std::cos(a), 95 + 45 * std::sin(a));
        if (i == 0) PATHOBJ_bMoveTo(star.get(), p); else PATHOBJ_bPolyLineTo(star.get(), &p, 1);
    }
    // Closing adds the fifth edge to the outline; without it the stroke would end open at the last
    // point.
    PATHOBJ_bCloseFigure(star.get());
    // Red is the low byte, so 0x00C0FF is red 255 with green 192, and 0x800000 is a half-bright
    // blue.
    Brush gold(EngCreateSolidBrush(0x00C0FF)), navy(EngCreateSolidBrush(0x800000));
    LINEATTRS wide{LA_GEOMETRIC, 3.0f, 0};
    ASSERT_TRUE(EngStrokeAndFillPath(page.so(), star.get(), nullptr, nullptr, navy.get(), &wide, gold.get(), nullptr,
                                     engtest::kCopyPen, FP_WINDINGMODE));
    // A Bézier curve, cosmetic.
    engtest::Path curve(EngCreatePath());
    PATHOBJ_bMoveTo(curve.get(), engtest::fix(240, 130));
    const EngPointFix c[] = {engtest::fix(260, 40), engtest::fix(340, 160), engtest::fix(390, 60)};
    PATHOBJ_bPolyBezierTo(curve.get(), c, 3);
    Brush black(EngCreateSolidBrush(0));
    LINEATTRS thin{0, 0, 1};
    ASSERT_TRUE(EngStrokePath(page.so(), curve.get(), nullptr, nullptr, black.get(), nullptr, &thin, engtest::kCopyPen));
    // A small image stretched with halftone.
    Bitmap image(8, 8, ENG_FORMAT_24BPP);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) image.set(x, y, (x + y) % 2 ? 0xFF0000u : 0x00FFFFu);
    // An 8 x 8 image onto 80 x 80 pixels: each source pixel grows tenfold, and halftone blends
    // between them, so the squares get soft borders.
    const EngRect to{10, 150, 90, 230}, from{0, 0, 8, 8};
    ASSERT_TRUE(EngStretchBlt(page.so(), image.so(), nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr, HALFTONE));
    // Text, opaque and transparent.
    FONTOBJ* font = EngCreateFont("DejaVu Sans", 28, 0, nullptr);
    ASSERT_NE(font, nullptr);
    const std::u16string text = u"Engine page";
    // One position for each UTF-16 unit. EngLayoutText fills them from the start point, and they
    // must be ready before the string is created from them.
    std::vector<EngPoint> pos(text.size());
    ASSERT_TRUE(EngLayoutText(font, reinterpret_cast<const uint16_t*>(text.data()), uint32_t(text.size()), EngPoint{110, 200}, pos.data()));
    STROBJ* s = EngCreateString(font, reinterpret_cast<const uint16_t*>(text.data()), uint32_t(text.size()), pos.data());
    Brush pale(EngCreateSolidBrush(0xE0E0E0));
    // The string's own background rectangle is passed as the opaque area, so s must stay alive
    // through this call.
    ASSERT_TRUE(EngTextOut(page.so(), s, font, nullptr, nullptr, &s->background, black.get(), pale.get(), nullptr, engtest::kCopyPen));
    // The string was made from the font, so it is deleted first.
    EngDeleteString(s);
    EngDeleteFont(font);
    // A triangle gradient and two lines.
    const EngVertex tri[] = {{300, 180, 0xFF00, 0, 0, 0}, {390, 290, 0, 0xFF00, 0, 0}, {230, 290, 0, 0, 0xFF00, 0}};
    const EngGradientTriangle tri_mesh{0, 1, 2};
    ASSERT_TRUE(EngGradientFill(page.so(), nullptr, nullptr, tri, 3, &tri_mesh, 1, nullptr, nullptr, GRADIENT_FILL_TRIANGLE));
    ASSERT_TRUE(EngLineTo(page.so(), nullptr, black.get(), 10, 290, 220, 240, nullptr, engtest::kCopyPen));
    ASSERT_TRUE(EngLineTo(page.so(), nullptr, black.get(), 10, 295, 220, 295, nullptr, engtest::kCopyPen));

    EXPECT_EQ(page.get(0, 0), engtest::kRed);
    // The star's centre is gold only under the winding rule; the alternate rule would leave the
    // white page showing. The outline, 3 pixels wide, does not reach it.
    EXPECT_EQ(page.get(180, 95), 0x00C0FFu);
    // On the horizontal line at y = 295, which runs from x = 10 to 219.
    EXPECT_EQ(page.get(100, 295), 0u);
    // The output folder comes from the build as a macro and must already exist, as opening the
    // file does not create folders.
    EXPECT_TRUE(engtest::write_png(*page.so(), std::string(M3_ENGINE_TEST_OUTPUT_DIR) + "/engine_test_page.png"));
}

}  // namespace
