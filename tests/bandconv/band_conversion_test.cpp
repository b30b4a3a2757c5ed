// Bands through the built library, each plane decoded with jbigkit and compared with the
// per-pixel rule of the dither.
#include <gtest/gtest.h>

#include <string>

#include "band_fixture.h"

namespace bandtest {
namespace {

// Compares all four planes with the reference. An ASSERT in here ends only this helper, not the
// test that called it.
void expect_planes(const std::vector<std::optional<Plane>>& got, const InkPlanes& want, const std::string& what) {
    ASSERT_EQ(got.size(), 4u);
    for (std::size_t ink = 0; ink < 4; ++ink) {
        const Plane& expected = want.planes[ink];
        // A plane that was never started counts as blank, so it is right only when the reference
        // has no dot in it either.
        if (!got[ink]) {
            EXPECT_EQ(expected, Plane(expected.width, expected.height)) << what << ": plane " << kCodes[ink] << " was never started";
            continue;
        }
        EXPECT_EQ(*got[ink], expected) << what << ": plane " << kCodes[ink];
    }
}

// The bytes are in the order they have in the band, blue first, so 255, 0, 0 is blue. `started`
// tells which planes must exist at all.
struct ColourCase {
    const char* name;
    std::uint8_t b0, b1, b2;
    bool started[4];  // C, M, Y, K
};

class UniformBand : public testing::TestWithParam<ColourCase> {};

TEST_P(UniformBand, GivesThePlanesOfItsInks) {
    const ColourCase& c = GetParam();
    Library library;
    PageRun run(library, 100, 40);
    Band band(100, 40);
    band.fill(c.b0, c.b1, c.b2);
    ASSERT_EQ(run.convert(band, 0, 0), 1);
    const auto planes = run.planes();
    // Presence is checked on its own because expect_planes accepts a missing plane in place of a
    // blank one, and would not notice a blank plane that was started needlessly.
    for (int ink = 0; ink < 4; ++ink) EXPECT_EQ(planes[static_cast<std::size_t>(ink)].has_value(), c.started[ink]) << "plane " << kCodes[ink];
    expect_planes(planes, reference_dither(band, 0, 0), c.name);
}

// Equal channels use black alone, as the grey case shows with 128 three times. White starts no
// plane, and blue needs cyan and magenta.
INSTANTIATE_TEST_SUITE_P(Colours, UniformBand,
                         testing::Values(ColourCase{"white", 255, 255, 255, {false, false, false, false}},
                                         ColourCase{"black", 0, 0, 0, {false, false, false, true}},
                                         ColourCase{"blue", 255, 0, 0, {true, true, false, false}},
                                         ColourCase{"red", 0, 0, 255, {false, true, true, false}},
                                         ColourCase{"green", 0, 255, 0, {true, false, true, false}},
                                         ColourCase{"cyan", 255, 255, 0, {true, false, false, false}},
                                         ColourCase{"grey", 128, 128, 128, {false, false, false, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BandConversion, SolidInksCoverEveryDot) {
    Library library;
    PageRun run(library, 64, 8);
    Band band(64, 8);
    band.fill(255, 0, 0);  // blue: full cyan and magenta, no yellow, no black
    ASSERT_EQ(run.convert(band, 0, 0), 1);
    const auto planes = run.planes();
    // A width of 64 fills its bytes completely, so a solid row is 0xFF throughout, with no unused
    // bits at the end to allow for.
    const Plane full = [] {
        Plane p(64, 8);
        std::fill(p.bits.begin(), p.bits.end(), 0xFF);
        return p;
    }();
    EXPECT_EQ(planes[0], full);
    EXPECT_EQ(planes[1], full);
}

// How many rows each band has, and the horizontal origin given to all of them.
struct SplitCase {
    std::int32_t band_rows;
    std::int32_t x0;
};

class BandSplit : public testing::TestWithParam<SplitCase> {};

// The dither phase follows the page: a page cut into bands, each given its own origin,
// encodes exactly what the whole page does.
TEST_P(BandSplit, ContinuesTheDitherPhase) {
    const SplitCase& c = GetParam();
    Library library;
    Band page(150, 230);
    page.fill_random(7);
    PageRun run(library, 150, 230);
    for (std::int32_t y = 0; y < page.height; y += c.band_rows) {
        // The last band takes what is left: 230 rows in bands of 37 make six full bands and one of
        // 8.
        const std::int32_t rows = std::min(c.band_rows, page.height - y);
        ASSERT_EQ(run.convert(page.rows(y, rows), c.x0, y), 1);
    }
    // The reference is computed once for the uncut page, so any jump in the dither at a band edge
    // shows up as a difference.
    expect_planes(run.planes(), reference_dither(page, c.x0, 0), "bands of " + std::to_string(c.band_rows));
}

// One band of 230 is the uncut page, 96 cuts at the dither's own period, and 37 and 50 cut inside
// it. Single rows put an edge at every line, and -131 tests a negative origin.
INSTANTIATE_TEST_SUITE_P(Heights, BandSplit,
                         testing::Values(SplitCase{230, 0}, SplitCase{37, 0}, SplitCase{96, 0}, SplitCase{1, 0},
                                         SplitCase{37, 5}, SplitCase{50, -131}));

TEST(BandConversion, OriginsNinetySixApartUseTheSameDitherRows) {
    Library library;
    Band band(120, 30);
    // Medium values leave the dots to the thresholds. A solid colour would give equal planes
    // whatever rows were used.
    band.fill(90, 140, 200);
    PageRun first(library, 120, 30), second(library, 120, 30);
    ASSERT_EQ(first.convert(band, 0, 0), 1);
    ASSERT_EQ(second.convert(band, 0, 96), 1);
    EXPECT_EQ(first.planes(), second.planes());
}

// Bands of one width with origins that move in both directions shift the thresholds;
// widths that are not a multiple of 96 show a wrong column shift.
TEST(BandConversion, MovingOriginsOfOneWidthMatchTheRule) {
    Library library;
    Band page(101, 60);
    page.fill_random(3);
    PageRun run(library, 101, 60);
    // The origin goes down from 10 to 3 and then up to 200, which is past two periods of 96 and
    // equals a shift of 8.
    const std::int32_t x0s[3] = {10, 3, 200};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(run.convert(page.rows(20 * i, 20), x0s[i], 20 * i), 1);
    const auto planes = run.planes();
    for (int i = 0; i < 3; ++i) {
        // The reference covers one band and counts its rows from 0, so its row y is compared with
        // row 20 * i + y of the page.
        const InkPlanes want = reference_dither(page.rows(20 * i, 20), x0s[i], 20 * i);
        for (std::size_t ink = 0; ink < 4; ++ink) {
            ASSERT_TRUE(planes[ink]);
            for (std::int32_t y = 0; y < 20; ++y)
                for (std::int32_t x = 0; x < 101; ++x)
                    ASSERT_EQ(planes[ink]->get(x, 20 * i + y), want.planes[ink].get(x, y)) << "band " << i << " ink " << ink;
        }
    }
}

TEST(BandConversion, APlaneStartedLateBeginsAtTheTopOfThePage) {
    Library library;
    PageRun run(library, 40, 50);
    Band white(40, 30), black(40, 20);
    black.fill(0, 0, 0);
    ASSERT_EQ(run.convert(white, 0, 0), 1);
    // White rows must not start any plane, so the streams are still empty after 30 rows.
    for (std::uint32_t code : kCodes) EXPECT_TRUE(read_stream(library.read_data, run.state(), code).empty());
    ASSERT_EQ(run.convert(black, 0, 30), 1);
    const auto planes = run.planes();
    EXPECT_FALSE(planes[0] || planes[1] || planes[2]);
    ASSERT_TRUE(planes[3]);
    // The black plane starts only with the second band, yet the 30 white rows before it must be
    // part of it. Otherwise the dots would begin at row 0.
    for (std::int32_t y = 0; y < 50; ++y)
        for (std::int32_t x = 0; x < 40; ++x) ASSERT_EQ(planes[3]->get(x, y), y >= 30) << x << "," << y;
}

struct GeometryCase {
    std::int32_t width, height, padding;
    bool landscape;
};

class OddGeometry : public testing::TestWithParam<GeometryCase> {};

// Sizes that are no multiple of 8, 4 or 96, with padded rows: the white-word scans and the
// landscape turn must stay inside the band and give the rule's dots.
TEST_P(OddGeometry, MatchesTheRule) {
    const GeometryCase& c = GetParam();
    Library library;
    Band band(c.width, c.height, c.padding);
    // The seed depends on the size, so each case has its own pixels and still repeats exactly from
    // run to run.
    band.fill_random(static_cast<std::uint32_t>(c.width * 31 + c.height));
    // Rows that end in white runs of every length.
    for (std::int32_t y = 0; y < c.height; ++y)
        for (std::int32_t x = c.width - y % 9; x < c.width; ++x)
            if (x >= 0) std::fill_n(band.at(x, y), 3, 0xFF);
    const std::int32_t page_width = c.landscape ? c.width : c.width;
    const std::int32_t page_height = c.landscape ? c.height : c.height;
    PageRun run(library, page_width, page_height, c.landscape);
    ASSERT_EQ(run.convert(band, 0, 0), 1);
    InkPlanes want = reference_dither(band, 0, 0);
    // The dither is applied in the band's own orientation and the finished dots are turned
    // afterwards. Turning the pixels first would give them other thresholds.
    if (c.landscape)
        for (Plane& p : want.planes) p = turn_clockwise(p);
    expect_planes(run.planes(), want, std::to_string(c.width) + "x" + std::to_string(c.height));
}

// The landscape cases include a single pixel, sides that are no multiple of 8 in both directions,
// and a 64 by 64 square where the turn leaves no odd bits.
INSTANTIATE_TEST_SUITE_P(Sizes, OddGeometry,
                         testing::Values(GeometryCase{1, 1, 0, false}, GeometryCase{7, 3, 1, false},
                                         GeometryCase{97, 5, 0, false}, GeometryCase{13, 190, 3, false},
                                         GeometryCase{301, 9, 1, false}, GeometryCase{1, 1, 0, true},
                                         GeometryCase{21, 13, 0, true}, GeometryCase{9, 17, 2, true},
                                         GeometryCase{100, 7, 0, true}, GeometryCase{64, 64, 0, true}));

TEST(BandConversion, LandscapeBandsFollowEachOtherDownThePage) {
    Library library;
    Band band(60, 30);  // the band's 60 columns are the page's rows
    band.fill_random(11);
    // The page is 120 rows of 30 dots. Each band is turned from 60 by 30 to 30 by 60, so two of
    // them fill it.
    PageRun run(library, 120, 30, true);
    ASSERT_EQ(run.convert(band, 0, 0), 1);
    // The origins are the same as before, so the second band repeats the first one's dots. Its
    // place on the page follows from the rows already encoded, not from the origin.
    ASSERT_EQ(run.convert(band, 0, 0), 1);
    const Plane turned_c = turn_clockwise(reference_dither(band, 0, 0).planes[0]);
    const auto planes = run.planes();
    ASSERT_TRUE(planes[0]);
    // Rows 60 to 119 are compared with rows 0 to 59 of the one turned band.
    for (std::int32_t y = 0; y < 120; ++y)
        for (std::int32_t x = 0; x < 30; ++x) ASSERT_EQ(planes[0]->get(x, y), turned_c.get(x, y % 60)) << x << "," << y;
}

TEST(BandConversion, BandsOtherThanThePageWidthAreCutOrPadded) {
    Library library;
    Band wide(80, 10), narrow(30, 10);
    wide.fill(0, 0, 0);
    narrow.fill(0, 0, 0);
    PageRun run(library, 50, 20);
    ASSERT_EQ(run.convert(wide, 0, 0), 1);
    ASSERT_EQ(run.convert(narrow, 0, 10), 1);
    const auto k = run.planes()[3];
    ASSERT_TRUE(k);
    ASSERT_EQ(k->width, 50);
    // The first ten rows are black over all 50 dots, cut from a band of 80. The next ten are black
    // for 30 dots and blank for the remaining 20.
    for (std::int32_t y = 0; y < 20; ++y)
        for (std::int32_t x = 0; x < 50; ++x) ASSERT_EQ(k->get(x, y), y < 10 || x < 30) << x << "," << y;
}

TEST(BandConversion, ABandAfterTheLastRowConvertsNothingAndSucceeds) {
    Library library;
    PageRun run(library, 16, 4);
    Band black(16, 4);
    black.fill(0, 0, 0);
    ASSERT_EQ(run.convert(black, 0, 0), 1);
    const auto before = read_stream(library.read_data, run.state(), 1);
    // The page has 4 rows and all are taken, so a band at row 4 has nowhere to go. This counts as
    // success, and the stream must stay as it was.
    EXPECT_EQ(run.convert(black, 0, 4), 1);
    EXPECT_EQ(read_stream(library.read_data, run.state(), 1), before);
}

TEST(BandConversion, RefusesWhatItCannotConvert) {
    Library library;
    Band band(8, 2);
    EXPECT_EQ(library.convert(nullptr, band.stride, 8, 2, 0, 0, band.bytes.data()), 0);
    // A new state belongs to no page yet, so converting is refused until init_encode has succeeded
    // on it.
    BandProc* state = library.init_band();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(library.convert(state, band.stride, 8, 2, 0, 0, band.bytes.data()), 0) << "no page started";
    ASSERT_EQ(library.init_encode(state, 8, 2, 0), 1);
    EXPECT_EQ(library.convert(state, band.stride, 8, 2, 0, 0, nullptr), 0);
    // Eight pixels need 24 bytes, and a stride of 23 would make each row begin inside the one
    // before.
    EXPECT_EQ(library.convert(state, 3 * 8 - 1, 8, 2, 0, 0, band.bytes.data()), 0) << "rows overlap";
    EXPECT_EQ(library.convert(state, band.stride, -1, 2, 0, 0, band.bytes.data()), 0);
    // The same state then accepts a valid band, which shows that the refused calls left its page
    // usable.
    EXPECT_EQ(library.convert(state, band.stride, 8, 2, 0, 0, band.bytes.data()), 1);
    EXPECT_EQ(library.init_encode(state, 0, 2, 0), 0);
    EXPECT_EQ(library.init_encode(state, 70000, 2, 0), 0);
    // The page's encoding is released before the state that holds it. Freeing a null state is
    // allowed and does nothing.
    library.free_encode(state);
    library.free_band(state);
    library.free_band(nullptr);
}

TEST(BandConversion, WithoutItsCodecTheStateIsRefused) {
    m3test::TempRoot root;
    // Only this module goes into the otherwise bare root, so the codec it depends on cannot be
    // found.
    root.install_module("R4ZDTH95.DLL");
    host::ModuleHandle module = host::load_module(u"R4ZDTH95.DLL");
    ASSERT_NE(module, nullptr);
    auto init = host::find_export_as<InitBandProcFn>(module, "InitBandProc");
    // Loading the module has succeeded, so the lack of the codec is reported by InitBandProc, as a
    // null state.
    EXPECT_EQ(init(), nullptr);
    host::free_module(module);
}

}  // namespace
}  // namespace bandtest
