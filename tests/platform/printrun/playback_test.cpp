// What the page's drawing leaves in the bands: each primitive at its page position in
// whichever band holds it, continuous across band edges, clipped to the page.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "print_root.h"
#include "printrun/print_session.h"

namespace {

using m3test::BandCapture;
using m3test::PrintRoot;
using printrun::rgb;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = rgb(255, 0, 0);
constexpr std::uint32_t kGreen = rgb(0, 255, 0);
constexpr std::uint32_t kBlue = rgb(0, 0, 255);
constexpr int kBandEdge = 1504;  // the second portrait band of the 2000 x 3008 page starts here

printrun::Image24 image_of(int width, int height, const std::vector<std::uint32_t>& colours) {
    printrun::Image24 image{width, height, {}};
    for (std::uint32_t c : colours) {
        image.pixels.push_back(static_cast<std::uint8_t>(c));
        image.pixels.push_back(static_cast<std::uint8_t>(c >> 8));
        image.pixels.push_back(static_cast<std::uint8_t>(c >> 16));
    }
    return image;
}

const std::vector<std::uint32_t> kTile = {kRed,  kGreen, kBlue,  kBlack, kWhite,
                                          kRed,  kGreen, kBlue,  rgb(9, 9, 9)};

// Four quadrants of one colour each, `half` pixels a side: halftone enlarging blends
// only where two quadrants meet.
printrun::Image24 quadrants(int half, std::uint32_t tl, std::uint32_t tr, std::uint32_t bl, std::uint32_t br) {
    std::vector<std::uint32_t> colours;
    for (int y = 0; y < 2 * half; ++y) {
        for (int x = 0; x < 2 * half; ++x) colours.push_back(y < half ? (x < half ? tl : tr) : (x < half ? bl : br));
    }
    return image_of(2 * half, 2 * half, colours);
}

std::vector<EngPoint> pentagram(EngPoint centre, double radius) {
    std::vector<EngPoint> points;
    for (int i = 0; i < 5; ++i) {
        const double angle = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        points.push_back({centre.x + static_cast<int>(std::lround(radius * std::cos(angle))),
                          centre.y + static_cast<int>(std::lround(radius * std::sin(angle)))});
    }
    return points;
}

// One page with every primitive, each straddling the band edge, printed portrait; and
// the same page's left edge printed landscape, whose last band starts left of the page.
// The printer draws in speed mode (PriorMode 0): what is checked is the engine's own
// playback, without the driver's measures for printer resolution.
class PlaybackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        portrait_ = {};
        landscape_ = {};
        printrun::Page page;
        using namespace printrun;
        page.ops.push_back(FillRect{{50, 1400, 150, 1600}, SolidBrush{kRed}});
        page.ops.push_back(FillRect{{0, 1400, 30, 1600}, PatternBrush{image_of(3, 3, kTile)}});
        page.ops.push_back(DrawImage{quadrants(25, kRed, kGreen, kBlue, kWhite), {200, 1454, 300, 1554}});
        page.ops.push_back(FillPolygon{{{400, 1400}, {600, 1400}, {500, 1600}}, SolidBrush{kBlue}, false});
        page.ops.push_back(FillPolygon{pentagram({800, 1500}, 90), SolidBrush{kGreen}, false});
        page.ops.push_back(FillPolygon{pentagram({1000, 1500}, 90), SolidBrush{kGreen}, true});
        page.ops.push_back(DrawLine{{100, 1510}, {300, 1510}, kBlack, 1});
        page.ops.push_back(DrawLine{{700, 1400}, {700, 1600}, kBlack, 5});
        page.ops.push_back(DrawText{"DejaVu Sans", 64, kBlack, {1200, 1530}, u"HH"});
        page.ops.push_back(FillGradient{{1400, 1400, 1656, 1600}, kBlack, kWhite, false});
        page.ops.push_back(FillRect{{-30, 10, 40, 20}, SolidBrush{kRed}});  // crosses the page's left edge

        printrun::Document doc;
        doc.title = u"primitives";
        doc.pages.push_back(page);
        for (auto* run : {&portrait_, &landscape_}) {
            PrintRoot root(true, "PriorMode = binary:00");  // the command library makes the page's bytes
            printrun::SessionOptions options;
            options.band_observer = [run](int p, EngPoint origin, const SURFOBJ& band) { run->take(p, origin, band); };
            const auto dm = run == &portrait_ ? m3test::round_devmode(m3test::kPortraitPaper, m3::kPortrait)
                                              : m3test::round_devmode(m3test::kTurnedPaper, m3::kLandscape);
            auto printed = printrun::print_document(PrintRoot::kPrinter, dm, doc, options);
            ASSERT_TRUE(printed) << printed.message();
        }
    }

    static std::uint32_t at(int x, int y) { return portrait_.pixel(0, x, y).value_or(0xDEADBEEF); }
    static int grey(std::uint32_t c) { return static_cast<int>((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 3; }

    static inline BandCapture portrait_;
    static inline BandCapture landscape_;
};

TEST_F(PlaybackTest, BothBandsWerePlayed) {
    ASSERT_EQ(portrait_.pages.size(), 1u);
    ASSERT_EQ(portrait_.pages[0].size(), 2u);
    EXPECT_EQ(portrait_.pages[0][1].origin.y, kBandEdge);
    ASSERT_EQ(landscape_.pages.size(), 1u);
    ASSERT_EQ(landscape_.pages[0].size(), 2u);
    EXPECT_EQ(landscape_.pages[0][1].origin.x, -16);
}

TEST_F(PlaybackTest, RectangleKeepsItsPageRectangleAcrossTheBandEdge) {
    struct Probe {
        int x, y;
        std::uint32_t colour;
    };
    for (const Probe p : {Probe{50, 1400, kRed}, Probe{149, kBandEdge - 1, kRed}, Probe{100, kBandEdge, kRed},
                          Probe{149, 1599, kRed}, Probe{100, 1399, kWhite}, Probe{100, 1600, kWhite},
                          Probe{49, 1500, kWhite}, Probe{150, kBandEdge, kWhite}}) {
        EXPECT_EQ(at(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

TEST_F(PlaybackTest, PatternStaysAnchoredToThePage) {
    // 1504 is not a multiple of 3: a tile anchored to the band would shift at the edge.
    for (int y = 1490; y < 1520; ++y) {
        for (int x = 0; x < 30; ++x) {
            ASSERT_EQ(at(x, y), kTile[static_cast<std::size_t>((y % 3) * 3 + x % 3)]) << x << "," << y;
        }
    }
}

TEST_F(PlaybackTest, ImageIsStretchedIntoItsRectangle) {
    struct Probe {
        int x, y;
        std::uint32_t colour;
    };
    for (const Probe p : {Probe{225, 1479, kRed}, Probe{275, 1479, kGreen}, Probe{225, 1529, kBlue},
                          Probe{275, 1529, kWhite}, Probe{210, kBandEdge - 2, kRed}, Probe{210, kBandEdge + 1, kBlue},
                          Probe{199, 1500, kWhite}, Probe{250, 1554, kWhite}}) {
        EXPECT_EQ(at(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

TEST_F(PlaybackTest, PolygonsFillTheirInsideWithTheirFillMode) {
    EXPECT_EQ(at(500, 1450), kBlue);
    EXPECT_EQ(at(500, 1550), kBlue);  // the triangle's tip lies in the second band
    EXPECT_EQ(at(410, 1590), kWhite);
    // A pentagram's centre is covered twice: filled by the winding rule only.
    EXPECT_EQ(at(800, 1500), kWhite);
    EXPECT_EQ(at(1000, 1500), kGreen);
    EXPECT_EQ(at(800, 1420), kGreen);  // a point of the alternate star
}

TEST_F(PlaybackTest, LinesLandOnTheirPixels) {
    EXPECT_EQ(at(100, 1510), kBlack);
    EXPECT_EQ(at(299, 1510), kBlack);
    EXPECT_EQ(at(300, 1510), kWhite);  // the end point is not drawn
    EXPECT_EQ(at(150, 1509), kWhite);
    EXPECT_EQ(at(150, 1511), kWhite);
    // A wide line crossing the band edge: the same five pixels on both sides of it.
    for (int y : {1400, 1450, kBandEdge - 1, kBandEdge, 1550, 1599}) {
        std::string row;
        for (int x = 695; x < 704; ++x) row += at(x, y) == kBlack ? '#' : '.';
        EXPECT_EQ(row, "..#####..") << y;
    }
}

TEST_F(PlaybackTest, TextIsInkedAboveItsBaselineInBothBands) {
    int above_edge = 0;
    int below_edge = 0;
    int stray = 0;
    for (int y = 1440; y < 1560; ++y) {
        for (int x = 1180; x < 1320; ++x) {
            if (grey(at(x, y)) >= 128) continue;
            const bool inside = x >= 1200 && y < 1532 && y > 1530 - 64;
            stray += inside ? 0 : 1;
            (y < kBandEdge ? above_edge : below_edge) += inside ? 1 : 0;
        }
    }
    EXPECT_GT(above_edge, 200);
    EXPECT_GT(below_edge, 200);
    EXPECT_EQ(stray, 0);
}

TEST_F(PlaybackTest, GradientRunsAcrossItsRectangleTheSameInBothBands) {
    EXPECT_LT(grey(at(1400, 1450)), 8);
    EXPECT_GT(grey(at(1655, 1450)), 247);
    for (int x = 1400; x < 1656; ++x) {
        EXPECT_EQ(at(x, 1450), at(x, 1550)) << x;
        if (x > 1400) {
            EXPECT_GE(grey(at(x, 1450)), grey(at(x - 1, 1450))) << x;
        }
    }
    EXPECT_EQ(at(1656, 1450), kWhite);
}

TEST_F(PlaybackTest, TheBandLeftOfThePageStaysBlank) {
    // The last landscape band starts 16 pixels left of the page: its first 16 columns
    // show nothing of the page, not even a rectangle that starts left of it.
    const m3test::CapturedBand& band = landscape_.pages[0][1];
    const auto raw = [&](int bx, int by) {
        const std::uint8_t* p = band.pixels.data() + (static_cast<std::size_t>(by) * band.size.cx + bx) * 3;
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16;
    };
    for (int bx = 0; bx < 16; ++bx) {
        EXPECT_EQ(raw(bx, 15), kWhite) << bx;
    }
    EXPECT_EQ(raw(16, 15), kRed);
    EXPECT_EQ(raw(16 + 39, 15), kRed);
    EXPECT_EQ(raw(16 + 40, 15), kWhite);
    EXPECT_EQ(landscape_.pixel(0, 0, 10).value_or(0), kRed);
}

}  // namespace
