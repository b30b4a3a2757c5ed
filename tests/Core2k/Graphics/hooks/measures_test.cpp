// Each drawing measure called directly on a band of a device instance: what it draws,
// what it leaves to the engine, and what it does with degenerate input.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>

#include "Core2k/Graphics/hooks/magnification.h"
#include "Core2k/Graphics/hooks/realized_brush.h"
#include "hook_fixture.h"
#include "host/last_error.h"

namespace {

using hooktest::Bitmap;
using hooktest::HookFixture;
using hooktest::kBlack;
using hooktest::kWhite;
namespace gd = m3::gdrv;

// Red sits in the low byte and blue in the high byte of a 24-bit colour.
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kCopyPen = 0x0D0D;

// Owns a path for one scope, so an ASSERT that leaves the test early still frees it.
struct PathPtr {
    PATHOBJ* p = EngCreatePath();
    ~PathPtr() { EngDeletePath(p); }
};

// Turns whole pixels into the fixed-point units that paths take, ENG_FIX_ONE to a pixel.
EngPointFix fix(int x, int y) { return EngPointFix{x * ENG_FIX_ONE, y * ENG_FIX_ONE}; }

// Needs at least one point, because the first is read without a check for an empty list. Closing
// adds the edge back to the start, so a triangle takes three points, not four.
void polyline(PATHOBJ* path, std::initializer_list<EngPoint> points, bool close) {
    auto it = points.begin();
    PATHOBJ_bMoveTo(path, fix(it->x, it->y));
    for (++it; it != points.end(); ++it) {
        const EngPointFix p = fix(it->x, it->y);
        PATHOBJ_bPolyLineTo(path, &p, 1);
    }
    if (close) PATHOBJ_bCloseFigure(path);
}

// Collects exactly black positions as a set, so two drawings can be compared whatever the order or
// overlap of their pixels. The size must not exceed the band, since at() does no range check.
std::set<std::pair<int, int>> black_pixels(const HookFixture& fx, EngSize size) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            if (fx.at(x, y) == kBlack) out.insert({x, y});
    return out;
}

// ---- the common preamble --------------------------------------------------------

using Draw = std::function<int(HookFixture&, SURFOBJ*)>;

// One row per drawing entry. The draw function returns the entry's own result, and the three flags
// tell the tests below where that entry departs from the others.
struct PreambleCase {
    const char* name;
    Draw draw;
    bool sets_error;      // an invalid instance also sets ERROR_INVALID_PARAMETER
    bool draws_aborted;   // draws even when the job is aborted
    bool draws_no_page;   // draws even when no page is open
};

// Both bytes of the operation are 0xF0, which yields the brush alone, so the source surface can be
// null.
int draw_bit_blt(HookFixture& fx, SURFOBJ* s) {
    const EngRect r{2, 2, 10, 10};
    return gd::bit_blt(s, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, fx.solid_brush(kBlack), nullptr,
                       0xF0F0);
}
// The source is solid black, so whichever scaling mode is used the target pixels come out black.
int draw_stretch(HookFixture&, SURFOBJ* s) {
    Bitmap src(2, 2);
    src.fill(kBlack);
    const EngRect to{2, 2, 10, 10}, from{0, 0, 2, 2};
    return gd::stretch_blt(s, src.so(), nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr, COLORONCOLOR);
}
// The result is kept in a variable because the string and then the font have to be deleted before
// returning.
int draw_text(HookFixture& fx, SURFOBJ* s) {
    FONTOBJ* font = EngCreateFont("DejaVu Sans", 20, 0, nullptr);
    const std::uint16_t text[] = {'H'};
    const EngPoint at{4, 24};
    STROBJ* str = EngCreateString(font, text, 1, &at);
    const int ok = gd::text_out(s, str, font, nullptr, nullptr, nullptr, fx.solid_brush(kBlack), nullptr, nullptr,
                                kCopyPen);
    EngDeleteString(str);
    EngDeleteFont(font);
    return ok;
}
int draw_stroke(HookFixture& fx, SURFOBJ* s) {
    PathPtr path;
    polyline(path.p, {{2, 5}, {20, 5}}, false);
    return gd::stroke_path(s, path.p, nullptr, nullptr, fx.solid_brush(kBlack), nullptr, nullptr, kCopyPen);
}
int draw_fill(HookFixture& fx, SURFOBJ* s) {
    PathPtr path;
    polyline(path.p, {{2, 2}, {20, 2}, {2, 20}}, true);
    return gd::fill_path(s, path.p, nullptr, fx.solid_brush(kBlack), nullptr, kCopyPen, FP_ALTERNATEMODE);
}
// The right and bottom bounds are one past the line: x runs from 2 to 20, giving 21, and y stays
// at 5, giving 6.
int draw_line(HookFixture& fx, SURFOBJ* s) {
    const EngRect bounds{2, 5, 21, 6};
    return gd::line_to(s, nullptr, fx.solid_brush(kBlack), 2, 5, 20, 5, &bounds, kCopyPen);
}
// Both vertices are black, so the rectangle has one colour throughout and shows up against the
// white band.
int draw_gradient(HookFixture&, SURFOBJ* s) {
    const EngVertex v[2] = {{2, 2, 0, 0, 0, 0}, {20, 20, 0, 0, 0, 0}};
    const EngGradientRect mesh{0, 1};
    const EngRect bounds{2, 2, 20, 20};
    return gd::gradient_fill(s, nullptr, nullptr, v, 2, &mesh, 1, &bounds, nullptr, GRADIENT_FILL_RECT_H);
}

// The path and line entries fail without setting an error when there is no instance. They also
// draw with no page open, as TextOut does, while the two transfers and the gradient then do
// nothing. TextOut is the one entry that still draws in an aborted job.
const PreambleCase kPreambleCases[] = {
    {"BitBlt", draw_bit_blt, true, false, false},   {"StretchBlt", draw_stretch, true, false, false},
    {"TextOut", draw_text, true, true, true},       {"StrokePath", draw_stroke, false, false, true},
    {"FillPath", draw_fill, false, false, true},    {"LineTo", draw_line, false, false, true},
    {"GradientFill", draw_gradient, true, false, false},
};

class Preamble : public ::testing::TestWithParam<PreambleCase> {};

// The fixture is still needed although the target is foreign, because several of the draw
// functions take their brush from it.
TEST_P(Preamble, InvalidInstanceFailsAndOnlySomeEntriesReportIt) {
    HookFixture fx(300, {0, 0}, {32, 32});
    Bitmap foreign(32, 32);  // no instance behind it
    foreign.fill(kWhite);
    // Cleared first, so an error left by an earlier call cannot be taken for one set by this
    // entry.
    host::set_last_error(0);
    EXPECT_EQ(GetParam().draw(fx, foreign.so()), 0);
    EXPECT_EQ(host::last_error(), GetParam().sets_error ? host::kErrorInvalidParameter : 0u);
    EXPECT_EQ(foreign.count(kWhite), 32 * 32);
}

TEST_P(Preamble, AbortedJobFailsUnlessTheEntryDrawsAnyway) {
    HookFixture fx(300, {0, 0}, {32, 32});
    fx.instance().flags |= gd::kAborted;
    const int drawn = GetParam().draw(fx, fx.band());
    EXPECT_EQ(drawn, GetParam().draws_aborted ? 1 : 0);
    // Fewer white pixels than the band holds means that something was drawn, whatever its shape.
    EXPECT_EQ(fx.band_bitmap().count(kWhite) < 32 * 32, GetParam().draws_aborted);
}

TEST_P(Preamble, WithoutAnOpenPageSucceedsWithoutDrawingUnlessTheEntryDrawsAnyway) {
    HookFixture fx(300, {0, 0}, {32, 32});
    fx.instance().flags &= ~gd::kPageOpen;
    // The result is 1 whether or not the entry draws, so only the pixel count below tells the two
    // behaviours apart.
    EXPECT_EQ(GetParam().draw(fx, fx.band()), 1);
    EXPECT_EQ(fx.band_bitmap().count(kWhite) < 32 * 32, GetParam().draws_no_page);
}

// GoogleTest needs test names that are unique and made of letters, digits or underscores, so the
// names in the table must stay that way.
INSTANTIATE_TEST_SUITE_P(Entries, Preamble, ::testing::ValuesIn(kPreambleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- magnification and brush origin ----------------------------------------------

TEST(Magnification, IsQualityTimesFourOver600AndAtLeastOne) {
    // The division drops the remainder: 100 x 4 / 600 is 0 and is raised to 1. Zero and negative
    // qualities give the same factor as 600.
    const std::pair<int, int> cases[] = {{600, 4}, {300, 2}, {1200, 8}, {150, 1}, {100, 1}, {72, 1}, {0, 4}, {-4, 4}};
    for (const auto& [quality, factor] : cases) EXPECT_EQ(gd::magnification(quality), factor) << quality;
}

TEST(PageAlignedOrigin, PutsThePatternAtThePageOrigin) {
    struct Case {
        EngPoint band;
        EngSize pattern;
        EngPoint origin;
    };
    // The expected values are the pattern size minus the remainder of band by size. For 1500 and
    // 32 the remainder is 28, so the origin is 4, and band row 4 is page row 1504, a whole number
    // of tiles. A remainder of 0 gives the full size, not 0. For -16 the C++ remainder is -16,
    // hence 32 + 16 = 48.
    const Case cases[] = {
        {{0, 1504}, {32, 32}, {32, 32}},   // 1504 is a whole number of tiles
        {{0, 1500}, {32, 32}, {32, 4}},
        {{-16, 0}, {32, 32}, {48, 32}},    // a landscape band left of the page: the engine reduces it
        {{5, 7}, {8, 3}, {3, 2}},
    };
    for (const Case& c : cases) {
        const EngPoint o = gd::page_aligned_origin(c.band, c.pattern);
        EXPECT_EQ(o.x, c.origin.x);
        EXPECT_EQ(o.y, c.origin.y);
    }
}

// ---- brush realization ---------------------------------------------------------

TEST(RealizeBrush, KindsSizesAndTheMagnifiedMask) {
    // Quality 600 gives a factor of 4, so the 8 x 4 mask below becomes 32 x 16 pixels.
    HookFixture fx(600, {0, 0}, {8, 8});
    Bitmap pattern(8, 4), mask(8, 4, ENG_FORMAT_1BPP);
    // The two set pixels do not mirror each other, so a flipped or shifted mask would fail the
    // checks below.
    mask.set(1, 0, 1);
    mask.set(7, 3, 1);
    // Asking the engine for the realized brush leads to the driver's realize_brush, which the
    // fixture registered as a callback.
    const auto* with_mask = static_cast<const gd::RealizedBrush*>(BRUSHOBJ_pvGetRbrush(fx.pattern_brush(pattern, &mask)));
    ASSERT_NE(with_mask, nullptr);
    EXPECT_EQ(with_mask->kind, gd::kBrushPattern);
    // The recorded size is that of the pattern as given; only the mask is stored magnified.
    EXPECT_EQ(with_mask->pattern_width, 8);
    EXPECT_EQ(with_mask->pattern_height, 4);
    ASSERT_NE(with_mask->mask_bits, nullptr);
    EXPECT_EQ(with_mask->mask_size, with_mask->mask_stride * 16);  // 4 rows x 4
    // Mask pixel (1, 0) covers magnified pixels 4..7 of rows 0..3; (7, 3) covers 28..31 of rows 12..15.
    const auto bit = [&](int x, int y) {
        return (with_mask->mask_bits[y * with_mask->mask_stride + x / 8] >> (7 - x % 8)) & 1;
    };
    // Row 2 comes from mask row 0 and row 13 from mask row 3 (13 / 4), so each of the two checks
    // sees exactly one of the set pixels.
    for (int x = 0; x < 32; ++x) {
        EXPECT_EQ(bit(x, 2), x >= 4 && x < 8 ? 1 : 0) << x;
        EXPECT_EQ(bit(x, 13), x >= 28 ? 1 : 0) << x;
    }

    const auto* plain = static_cast<const gd::RealizedBrush*>(BRUSHOBJ_pvGetRbrush(fx.pattern_brush(pattern)));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->mask_bits, nullptr);
    EXPECT_EQ(plain->mask_size, 0);

    // The loop relies on the hatch constants being consecutive from horizontal to diagonal cross.
    for (std::uint32_t hatch = ENG_HATCH_HORIZONTAL; hatch <= ENG_HATCH_DIAGCROSS; ++hatch) {
        const auto* h = static_cast<const gd::RealizedBrush*>(BRUSHOBJ_pvGetRbrush(fx.hatch_brush(hatch, kBlack)));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->kind, gd::kBrushHatch);
        EXPECT_EQ(h->pattern_width, 8);
    }
}

TEST(RealizeBrush, NegativeHatchIsKindThreeOf32Pixels) {
    HookFixture fx(600, {0, 0}, {8, 8});
    BRUSHOBJ brush = *fx.solid_brush(kBlack);  // a record the engine can allocate for
    Bitmap pattern(8, 8);
    // The target is a bare record with just the driver's instance filled in, so the call rests on
    // that field and not on a real surface.
    SURFOBJ target{};
    target.driver_device = &fx.instance();
    BRUSHOBJ* b = fx.hatch_brush(ENG_HATCH_CROSS, kBlack);
    // The last argument is the hatch index, and 0xFFFFFFFF is -1 when read as signed. The realized
    // size is then 32 x 32, although the pattern passed in is 8 x 8.
    ASSERT_EQ(gd::realize_brush(b, &target, pattern.so(), nullptr, nullptr, 0xFFFFFFFFu), 1);
    const auto* r = static_cast<const gd::RealizedBrush*>(b->realized);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, gd::kBrushOther);
    EXPECT_EQ(r->pattern_width, 32);
    EXPECT_EQ(r->pattern_height, 32);
    (void)brush;
    host::set_last_error(0);
    // A zeroed surface has no instance behind it, so realization must fail and report the invalid
    // parameter.
    SURFOBJ stranger{};
    EXPECT_EQ(gd::realize_brush(b, &stranger, pattern.so(), nullptr, nullptr, 0), 0);
    EXPECT_EQ(host::last_error(), host::kErrorInvalidParameter);
}

// ---- thickened strokes ------------------------------------------------------------

struct StrokeCase {
    const char* name;
    EngPoint from, to;
};

class ThinStroke : public ::testing::TestWithParam<StrokeCase> {};

// A one-pixel line comes out as the line's own pixels under a 2 x 2 pen.
TEST_P(ThinStroke, IsTheLineUnderATwoByTwoPen) {
    const EngSize size{64, 64};
    // Two identical bands: one is drawn by the engine directly and serves as the reference, the
    // other goes through the driver's entry.
    HookFixture engine_only(300, {0, 0}, size), fx(300, {0, 0}, size);
    const StrokeCase& c = GetParam();
    PathPtr a, b;
    polyline(a.p, {c.from, c.to}, false);
    polyline(b.p, {c.from, c.to}, false);
    ASSERT_TRUE(EngStrokePath(engine_only.band(), a.p, nullptr, nullptr, engine_only.solid_brush(kBlack), nullptr,
                              nullptr, kCopyPen));
    ASSERT_EQ(gd::stroke_path(fx.band(), b.p, nullptr, nullptr, fx.solid_brush(kBlack), nullptr, nullptr, kCopyPen), 1);
    std::set<std::pair<int, int>> want;
    // Widens the reference by hand: every black pixel also claims its right, lower and lower-right
    // neighbours. A horizontal line on row 20 is thus expected on rows 20 and 21, and one pixel
    // longer to the right.
    for (const auto& [x, y] : black_pixels(engine_only, size)) {
        for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
            // Matters for the line on row 63 of the 64-row band: its second row would be 64, which
            // black_pixels cannot report.
            if (x + dx < size.cx && y + dy < size.cy) want.insert({x + dx, y + dy});  // cut to the band
        }
    }
    // Without this, two blank bands would compare equal and the test would pass with nothing
    // drawn.
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(black_pixels(fx, size), want);
}

INSTANTIATE_TEST_SUITE_P(Lines, ThinStroke,
                         ::testing::Values(StrokeCase{"Horizontal", {10, 20}, {50, 20}},
                                           StrokeCase{"Vertical", {30, 5}, {30, 40}},
                                           StrokeCase{"Diagonal", {5, 5}, {40, 30}},
                                           StrokeCase{"AtTheBandEdge", {40, 63}, {63, 63}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Stroke, WideLinesAreTheEnginesOwn) {
    const EngSize size{64, 64};
    HookFixture engine_only(300, {0, 0}, size), fx(300, {0, 0}, size);
    // A geometric pen 5 units wide must come out pixel for pixel as the engine draws it, with no
    // extra thickening, unlike the strokes above that pass no line attributes.
    const LINEATTRS wide{LA_GEOMETRIC, 5.0f, 0};
    PathPtr a, b;
    polyline(a.p, {{10, 10}, {50, 40}}, false);
    polyline(b.p, {{10, 10}, {50, 40}}, false);
    ASSERT_TRUE(EngStrokePath(engine_only.band(), a.p, nullptr, nullptr, engine_only.solid_brush(kBlack), nullptr,
                              &wide, kCopyPen));
    ASSERT_EQ(gd::stroke_path(fx.band(), b.p, nullptr, nullptr, fx.solid_brush(kBlack), nullptr, &wide, kCopyPen), 1);
    EXPECT_EQ(black_pixels(fx, size), black_pixels(engine_only, size));
}

// ---- lines ----------------------------------------------------------------------

struct LineCase {
    const char* name;
    EngPoint from, to;
    std::vector<EngPoint> offsets;  // where the line is drawn again
};

class Line : public ::testing::TestWithParam<LineCase> {};

TEST_P(Line, IsDrawnAgainBesideItself) {
    const EngSize size{64, 64};
    HookFixture engine_only(300, {0, 0}, size), fx(300, {0, 0}, size);
    const LineCase& c = GetParam();
    // Taking the minimum and maximum keeps the rectangle well ordered whichever way the line runs.
    // The horizontal case gives {10, 20, 61, 21}, with right and bottom exclusive.
    const EngRect bounds{std::min(c.from.x, c.to.x), std::min(c.from.y, c.to.y), std::max(c.from.x, c.to.x) + 1,
                         std::max(c.from.y, c.to.y) + 1};
    ASSERT_EQ(gd::line_to(fx.band(), nullptr, fx.solid_brush(kBlack), c.from.x, c.from.y, c.to.x, c.to.y, &bounds,
                          kCopyPen),
              1);
    ASSERT_TRUE(EngLineTo(engine_only.band(), nullptr, engine_only.solid_brush(kBlack), c.from.x, c.from.y, c.to.x,
                          c.to.y, nullptr, kCopyPen));
    std::set<std::pair<int, int>> want;
    // Shifted pixels are not cut to the band here, so each case must stay at least one pixel away
    // from the right and bottom edges. The largest coordinate in use is 60, which moves to 61 at
    // most in a 64-pixel band.
    for (const auto& [x, y] : black_pixels(engine_only, size)) {
        want.insert({x, y});
        for (const EngPoint o : c.offsets) want.insert({x + o.x, y + o.y});
    }
    EXPECT_EQ(black_pixels(fx, size), want);
}

// A horizontal line is repeated once below and a vertical one once to the right, across its
// direction; a sloped line needs all three neighbours.
INSTANTIATE_TEST_SUITE_P(Lines, Line,
                         ::testing::Values(LineCase{"Horizontal", {10, 20}, {60, 20}, {{0, 1}}},
                                           LineCase{"Vertical", {30, 5}, {30, 40}, {{1, 0}}},
                                           LineCase{"Sloped", {5, 5}, {40, 30}, {{1, 0}, {0, 1}, {1, 1}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Line, AFailedFirstLineFails) {
    HookFixture fx(300, {0, 0}, {16, 16});
    EXPECT_EQ(gd::line_to(fx.band(), nullptr, fx.solid_brush(kBlack), 1, 1, 9, 9, nullptr, 0), 0);  // no such mix
    // A band that is still white shows that no shifted repeat was drawn after the failure either.
    EXPECT_EQ(fx.band_bitmap().count(kWhite), 16 * 16);
}

// ---- pattern fills ---------------------------------------------------------------

// A 2 x 2 pattern at 600 dpi fills a shape as 8 x 8 tiles in page phase, only inside it.
TEST(FillPath, PatternBrushIsMagnifiedInPagePhaseThroughTheShape) {
    // A band origin of 6 is not a multiple of the 8-pixel tile, so a pattern aligned to the band
    // instead of the page would show the wrong colours.
    const EngPoint band{0, 6};
    HookFixture fx(600, band, {48, 48});
    Bitmap pattern(2, 2);
    // A checkerboard, so that a shift of one magnified cell along either axis swaps red and blue.
    pattern.set(0, 0, kRed);
    pattern.set(1, 0, kBlue);
    pattern.set(0, 1, kBlue);
    pattern.set(1, 1, kRed);
    PathPtr square;
    polyline(square.p, {{4, 4}, {44, 4}, {44, 44}, {4, 44}}, true);
    ASSERT_EQ(gd::fill_path(fx.band(), square.p, nullptr, fx.pattern_brush(pattern), nullptr, kCopyPen,
                            FP_ALTERNATEMODE),
              1);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const bool inside = x >= 4 && x < 44 && y >= 4 && y < 44;
            // Dividing by 4 undoes the magnification and the remainder by 2 repeats the pattern.
            // Pixel (4, 6) is on page row 12: column 4 / 4 = 1, row 12 / 4 = 3, which wraps to 1,
            // so it shows pattern pixel (1, 1), red.
            const std::uint32_t want = inside ? pattern.get((x / 4) % 2, ((y + band.y) / 4) % 2) : kWhite;
            ASSERT_EQ(fx.at(x, y), want) << x << "," << y;
        }
    }
}

TEST(FillPath, EmptyPathDrawsNothingAndHatchesAreTheEnginesInPagePhase) {
    HookFixture fx(600, {0, 3}, {32, 32});
    Bitmap pattern(2, 2);
    pattern.fill(kRed);
    PathPtr empty;
    // A path without any figure counts as success, not as an error.
    EXPECT_EQ(gd::fill_path(fx.band(), empty.p, nullptr, fx.pattern_brush(pattern), nullptr, kCopyPen,
                            FP_ALTERNATEMODE),
              1);
    EXPECT_EQ(fx.band_bitmap().count(kWhite), 32 * 32);

    PathPtr square;
    polyline(square.p, {{0, 0}, {32, 0}, {32, 32}, {0, 32}}, true);
    // The caller's origin is deliberately out of phase; the rows expected below come out only if
    // the entry works out its own from the band's position.
    const EngPoint wrong_origin{5, 5};
    ASSERT_EQ(gd::fill_path(fx.band(), square.p, nullptr, fx.hatch_brush(ENG_HATCH_HORIZONTAL, kBlack), &wrong_origin,
                            kCopyPen, FP_ALTERNATEMODE),
              1);
    // The horizontal hatch is row 4 of every 8 page rows: band rows 1, 9, 17, 25.
    for (int y = 0; y < 32; ++y) EXPECT_EQ(fx.at(10, y) == kBlack, (y + 3) % 8 == 4) << y;
}

// ---- bit-block transfers with hatches and without plans ------------------------------

TEST(BitBlt, HatchIsLaidInPagePhaseAndAPatternBrushWithoutOriginStillIs) {
    // At quality 300 the factor is 2, and band row 0 is page row 5, inside a tile of both the
    // hatch and the pattern.
    HookFixture fx(300, {0, 5}, {32, 32});
    const EngRect r{0, 0, 32, 32};
    ASSERT_EQ(gd::bit_blt(fx.band(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr,
                          fx.hatch_brush(ENG_HATCH_HORIZONTAL, kBlack), nullptr, 0xF0F0),
              1);
    // Hatch lines fall on band rows 7, 15, 23 and 31. The spacing stays 8 rows, so hatches are not
    // magnified as patterns are.
    for (int y = 0; y < 32; ++y) EXPECT_EQ(fx.at(3, y) == kBlack, (y + 5) % 8 == 4) << y;

    Bitmap pattern(1, 2);
    pattern.set(0, 0, kRed);
    pattern.set(0, 1, kBlue);
    // The operation ignores what the target holds, so this fill replaces the hatch completely and
    // the band need not be cleared.
    ASSERT_EQ(gd::bit_blt(fx.band(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, fx.pattern_brush(pattern),
                          nullptr, 0xF0F0),
              1);
    // Each pattern row covers two page rows. Band row 0 is page row 5, 5 / 2 = 2, even, so red;
    // rows 1 and 2 are page rows 6 and 7, so blue.
    for (int y = 0; y < 32; ++y) EXPECT_EQ(fx.at(7, y), ((y + 5) / 2) % 2 == 0 ? kRed : kBlue) << y;
}

// ---- gradients ---------------------------------------------------------------------

TEST(Gradient, RedToBlueOverAHundredPixelsIsHalfAndHalfAtFifty) {
    HookFixture fx(300, {0, 0}, {120, 8});
    // Vertex channels are 16 bits wide, and 0xFF00 comes out as 255 in the 8-bit pixel.
    const EngVertex v[2] = {{10, 0, 0xFF00, 0, 0, 0}, {110, 8, 0, 0, 0xFF00, 0}};
    const EngGradientRect mesh{0, 1};
    const EngRect bounds{10, 0, 110, 8};
    ASSERT_EQ(gd::gradient_fill(fx.band(), nullptr, nullptr, v, 2, &mesh, 1, &bounds, nullptr, GRADIENT_FILL_RECT_H), 1);
    EXPECT_EQ(fx.at(10, 3), kRed);
    // Halfway, 255 x 50 / 100 is 127 with the remainder dropped, or 0x7F, for red and blue alike.
    EXPECT_EQ(fx.at(60, 3), 0x7F007Fu);          // pixel 50 of the rectangle
    EXPECT_EQ(fx.at(109, 3), 0xFC0002u);         // (99 x 255) / 100 blue, 255 / 100 red
    // The right edge is exclusive, so the pixel at x = 110 keeps the background.
    EXPECT_EQ(fx.at(110, 3), kWhite);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(fx.at(60, y), 0x7F007Fu);
}

TEST(Gradient, VerticalRunsDownAndIsTheSameInTheNextBand) {
    // Vertex coordinates are the band's: a band 4 rows further down sees them 4 rows up.
    HookFixture top(300, {0, 0}, {4, 8}), next(300, {0, 4}, {4, 8});
    const EngVertex v_top[2] = {{0, 0, 0, 0, 0, 0}, {4, 8, 0xFF00, 0xFF00, 0xFF00, 0}};
    // The rectangle starts above this band. Its colours must be reckoned from the vertex at row
    // -4, not from the first visible row, or the two bands would not join.
    const EngVertex v_next[2] = {{0, -4, 0, 0, 0, 0}, {4, 4, 0xFF00, 0xFF00, 0xFF00, 0}};
    const EngGradientRect mesh{0, 1};
    ASSERT_EQ(gd::gradient_fill(top.band(), nullptr, nullptr, v_top, 2, &mesh, 1, nullptr, nullptr,
                                GRADIENT_FILL_RECT_V),
              1);
    ASSERT_EQ(gd::gradient_fill(next.band(), nullptr, nullptr, v_next, 2, &mesh, 1, nullptr, nullptr,
                                GRADIENT_FILL_RECT_V),
              1);
    for (int y = 4; y < 8; ++y) EXPECT_EQ(top.at(1, y), next.at(1, y - 4)) << y;
    EXPECT_EQ(top.at(1, 0), kBlack);
    // Row 4 of 8 gives 255 x 4 / 8 = 127 in each channel; the low byte stands for all three, as
    // the vertices are grey.
    EXPECT_EQ(top.at(1, 4) & 0xFF, 255u * 4 / 8);
}

TEST(Gradient, TriangleColoursItsInsideByAreaAndLeavesTheOutside) {
    HookFixture fx(300, {0, 0}, {40, 40});
    const EngVertex v[3] = {{0, 0, 0xFF00, 0, 0, 0}, {30, 0, 0, 0xFF00, 0, 0}, {0, 30, 0, 0, 0xFF00, 0}};
    const EngGradientTriangle tri{0, 1, 2};
    ASSERT_EQ(gd::gradient_fill(fx.band(), nullptr, nullptr, v, 3, &tri, 1, nullptr, nullptr, GRADIENT_FILL_TRIANGLE),
              1);
    EXPECT_EQ(fx.at(0, 0), kRed);
    EXPECT_EQ(fx.at(30, 0), 0x00FF00u);
    // At (10, 10) the weights are 10 / 30 for the second and third vertices and the remaining
    // third for the first, so each channel is 255 / 3 = 85, or 0x55.
    EXPECT_EQ(fx.at(10, 10), 0x555555u);  // a third of each vertex
    EXPECT_EQ(fx.at(16, 16), kWhite);      // beyond the long edge
    EXPECT_EQ(fx.at(35, 5), kWhite);
    for (int y = 0; y <= 30; ++y) {
        // Pixels on the long edge, where x + y is exactly 30, are coloured, so the triangle
        // includes its far edge while the gradient rectangle above leaves its own out.
        for (int x = 0; x < 40; ++x) EXPECT_EQ(fx.at(x, y) != kWhite, x + y <= 30) << x << "," << y;
    }
}

TEST(Gradient, DegenerateShapesDrawNothing) {
    HookFixture fx(300, {0, 0}, {40, 40});
    // The three vertices share x = 5, so the same list gives a rectangle of no width and a
    // triangle of no area. Both calls must still return success.
    const EngVertex v[3] = {{5, 5, 0, 0, 0, 0}, {5, 30, 0, 0, 0, 0}, {5, 35, 0, 0, 0, 0}};
    const EngGradientRect no_width{0, 1};
    const EngGradientTriangle flat{0, 1, 2};
    EXPECT_EQ(gd::gradient_fill(fx.band(), nullptr, nullptr, v, 3, &no_width, 1, nullptr, nullptr, GRADIENT_FILL_RECT_H),
              1);
    EXPECT_EQ(gd::gradient_fill(fx.band(), nullptr, nullptr, v, 3, &flat, 1, nullptr, nullptr, GRADIENT_FILL_TRIANGLE),
              1);
    EXPECT_EQ(fx.band_bitmap().count(kWhite), 40 * 40);
}

// ---- copies and stretches ------------------------------------------------------------

TEST(CopyBits, CopiesBetweenBitmapsAndErasesForADeviceSource) {
    HookFixture fx(300, {0, 0}, {16, 16});
    Bitmap src(16, 16);
    src.fill(kRed);
    const EngRect r{2, 2, 6, 6};
    const EngPoint zero{0, 0};
    ASSERT_EQ(gd::copy_bits(fx.band(), src.so(), nullptr, nullptr, &r, &zero), 1);
    // The rectangle runs from 2 up to but not including 6 on both axes, so 4 x 4 = 16 pixels are
    // copied.
    EXPECT_EQ(fx.band_bitmap().count(kRed), 16);

    // A copy of the source's record that differs only in its type. It still points at the red
    // pixels, so white in the result shows that the type decided the outcome and not the contents.
    SURFOBJ device_source = *src.so();
    device_source.type = ENG_SURFACE_DEVICE;
    // The band is blackened first because erasing to white could not be seen on a white band.
    fx.band_bitmap().fill(kBlack);
    ASSERT_EQ(gd::copy_bits(fx.band(), &device_source, nullptr, nullptr, &r, &zero), 1);
    EXPECT_EQ(fx.band_bitmap().count(kWhite), 16);
}

TEST(StretchBlt, AlwaysHalftonesButMirrorsAsAsked) {
    HookFixture fx(300, {0, 0}, {4, 2});
    Bitmap src(2, 1);
    src.set(0, 0, kRed);
    src.set(1, 0, kBlue);
    const EngRect from{0, 0, 2, 1};
    const EngRect to{0, 0, 4, 2};
    ASSERT_EQ(gd::stretch_blt(fx.band(), src.so(), nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr,
                              COLORONCOLOR),
              1);
    // The centre of target pixel 1 falls at 1.5 x 2 / 4 = 0.75 in the source, a quarter of the way
    // from the centre of the red pixel to that of the blue one. That leaves 191 (0xBF) of red and
    // 64 (0x40) of blue.
    EXPECT_EQ(fx.at(1, 0), 0x4000BFu);  // blended: the halftone mode's linear enlarging
    // A left edge greater than the right one asks for a mirrored copy, so the source's blue right
    // pixel lands on the left.
    const EngRect mirrored{4, 0, 0, 2};
    ASSERT_EQ(gd::stretch_blt(fx.band(), src.so(), nullptr, nullptr, nullptr, nullptr, &mirrored, &from, nullptr,
                              COLORONCOLOR),
              1);
    EXPECT_EQ(fx.at(0, 0), kBlue);
    EXPECT_EQ(fx.at(1, 0), kBlue);  // colour on colour: replicated, not blended
    SURFOBJ device_source = *src.so();
    device_source.type = ENG_SURFACE_DEVICE;
    // Here a device source is an error, whereas copy_bits accepts one and erases the rectangle.
    EXPECT_EQ(gd::stretch_blt(fx.band(), &device_source, nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr,
                              COLORONCOLOR),
              0);
}

// ---- smeared bold text ---------------------------------------------------------------

struct SmearCase {
    const char* name;
    const char* face;
    std::uint32_t flags;
    EngPoint step;  // direction of the smear; {0, 0}: drawn unchanged
    // How many pixels the smear reaches beyond the original glyph.
    int length;
};

class Smear : public ::testing::TestWithParam<SmearCase> {};

// At 800 pixels an em (2048 units) the smear is 10000 x 800 / 2048 x 270 / 1,000,000 = 1 pixel.
TEST_P(Smear, DoubleByteSimulatedBoldIsSmearedAlongTheText) {
    const SmearCase& c = GetParam();
    // The expected pixels are not cut to the band, so the glyph and its smear must fit inside
    // these 700 x 900 pixels.
    const EngSize size{700, 900};
    HookFixture engine_only(600, {0, 0}, size), fx(600, {0, 0}, size);
    FONTOBJ* font = EngCreateFont(c.face, 800, c.flags, nullptr);
    ASSERT_NE(font, nullptr);
    const std::uint16_t text[] = {'H'};
    const EngPoint at{20, 700};
    STROBJ* str = EngCreateString(font, text, 1, &at);
    // The engine's own rendering of the same string is the unsmeared reference.
    ASSERT_TRUE(EngTextOut(engine_only.band(), str, font, nullptr, nullptr, nullptr, engine_only.solid_brush(kBlack),
                           nullptr, nullptr, kCopyPen));
    ASSERT_EQ(gd::text_out(fx.band(), str, font, nullptr, nullptr, nullptr, fx.solid_brush(kBlack), nullptr, nullptr,
                           kCopyPen),
              1);
    EngDeleteString(str);
    EngDeleteFont(font);
    std::set<std::pair<int, int>> want;
    for (const auto& [x, y] : black_pixels(engine_only, size)) {
        // Starting at 0 keeps the original glyph in the set. A length of 1 adds one copy moved by
        // the step, and a length of 0 leaves just the original.
        for (int k = 0; k <= c.length; ++k) want.insert({x + k * c.step.x, y + k * c.step.y});
    }
    EXPECT_EQ(black_pixels(fx, size), want);
}

// Both flags are needed for a smear: the last two cases carry one each and expect the engine's
// output unchanged. The face whose name starts with @ is smeared down instead of to the right.
INSTANTIATE_TEST_SUITE_P(
    Fonts, Smear,
    ::testing::Values(SmearCase{"DoubleByteBold", "DejaVu Sans", FO_SIM_BOLD | FO_DBCS_FONT, {1, 0}, 1},
                      SmearCase{"VerticalFaceSmearsDown", "@DejaVu Sans", FO_SIM_BOLD | FO_DBCS_FONT, {0, 1}, 1},
                      SmearCase{"SingleByteBoldUnchanged", "DejaVu Sans", FO_SIM_BOLD, {0, 0}, 0},
                      SmearCase{"DoubleByteNotBoldUnchanged", "DejaVu Sans", FO_DBCS_FONT, {0, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
