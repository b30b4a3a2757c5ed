// The measures at band level: pages printed through the print runner with the built
// driver, the real specification, command and image libraries, and the bands taken
// as the driver got them back. The print runner tests' model file (round page sizes)
// gains a 600 dpi quality for the tests that need it.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "platform/printrun/print_root.h"  // the print runner tests' host root
#include "printrun/print_session.h"

namespace {

using m3test::BandCapture;
using m3test::PrintRoot;
using printrun::rgb;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr const char* kSpeedMode = "PriorMode = binary:00";

// The root's model file with a second, 600 dpi quality.
std::string model_with_fine_quality(const PrintRoot& root) {
    std::ifstream in(root.path() / m3test::TempRoot::kDriverFolder / "M3KVSPEC.ini", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string model = text.str();
    const auto replace = [&model](const std::string& from, const std::string& to) {
        const std::size_t at = model.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        model.replace(at, from.size(), to);
    };
    replace("QualityInfoNum=1", "QualityInfoNum=2");
    replace("QualityInfo01=Standard (300 dpi),300", "QualityInfo01=Standard (300 dpi),300\nQualityInfo02=Fine (600 dpi),600");
    return model;
}

struct Printed {
    BandCapture bands;
    std::vector<EngPoint> origins;
};

// One page printed in a fresh host root; `printer_data` goes to the printer's data.
Printed print(const printrun::Page& page, std::int16_t paper, std::int16_t orientation, int dpi,
              const std::string& printer_data = {}) {
    Printed out;
    PrintRoot root(true, printer_data);
    if (dpi != 300) root.write_file(m3test::TempRoot::kDriverFolder, "M3KVSPEC.ini", model_with_fine_quality(root));
    printrun::SessionOptions options;
    options.band_observer = [&out](int p, EngPoint origin, const SURFOBJ& band) {
        out.bands.take(p, origin, band);
        out.origins.push_back(origin);
    };
    m3::DriverDevmode dm = m3test::round_devmode(paper, orientation);
    dm.Public.dmPrintQuality = static_cast<std::int16_t>(dpi);
    printrun::Document doc;
    doc.title = u"measures";
    doc.pages.push_back(page);
    auto printed = printrun::print_document(PrintRoot::kPrinter, dm, doc, options);
    // The command library makes no stream for this model at 600 dpi; the bands, which
    // are what these tests check, are drawn all the same.
    if (dpi == 300) {
        EXPECT_TRUE(printed) << printed.message();
    }
    return out;
}

printrun::Image24 pattern_8x8() {
    printrun::Image24 tile{8, 8, {}};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            tile.pixels.push_back(static_cast<std::uint8_t>(x * 32));
            tile.pixels.push_back(static_cast<std::uint8_t>(y * 32));
            tile.pixels.push_back(static_cast<std::uint8_t>((x + y) % 2 ? 200 : 40));
        }
    }
    return tile;
}

std::uint32_t tile_colour(const printrun::Image24& tile, int x, int y) {
    const std::uint8_t* p = tile.pixels.data() + (static_cast<std::size_t>(y) * tile.width + x) * 3;
    return rgb(p[0], p[1], p[2]);
}

// ---- patterns ---------------------------------------------------------------------

struct PatternCase {
    const char* name;
    int dpi;
    std::int16_t paper, orientation;
    int tile;  // pixels of the 8 x 8 pattern's magnified tile
};

class PatternBands : public ::testing::TestWithParam<PatternCase> {};

// A rectangle over the middle of the page crosses the band border; every pixel is the
// magnified pattern's at its page position, so the border shows no seam.
TEST_P(PatternBands, EightByEightPatternTilesInPagePhaseAcrossTheBandBorder) {
    const PatternCase& c = GetParam();
    const int scale = c.tile / 8;
    const int w = 2000 * c.dpi / 300, h = 3008 * c.dpi / 300;
    const EngRect rect{w / 2 - 150, h / 2 - 150, w / 2 + 150, h / 2 + 150};
    const auto tile = pattern_8x8();
    printrun::Page page;
    page.ops.push_back(printrun::FillRect{rect, printrun::PatternBrush{tile}});
    const Printed out = print(page, c.paper, c.orientation, c.dpi);
    ASSERT_EQ(out.origins.size(), 2u);
    const EngPoint border = out.origins[1];
    const bool landscape = c.orientation == m3::kLandscape;
    // The second band's first row or the first band's first column lies in the rectangle.
    const int edge = landscape ? out.origins[0].x : border.y;
    EXPECT_GT(edge, landscape ? rect.left : rect.top);
    EXPECT_LT(edge, landscape ? rect.right : rect.bottom);
    int wrong = 0;
    for (int y = rect.top - 2; y < rect.bottom + 2; ++y) {
        for (int x = rect.left - 2; x < rect.right + 2; ++x) {
            const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            const std::uint32_t want = inside ? tile_colour(tile, (x / scale) % 8, (y / scale) % 8) : kWhite;
            if (out.bands.pixel(0, x, y).value_or(0xDEADBEEF) != want && wrong++ < 3) {
                ADD_FAILURE() << "pixel " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Resolutions, PatternBands,
    ::testing::Values(PatternCase{"Portrait300", 300, m3test::kPortraitPaper, m3::kPortrait, 16},
                      PatternCase{"Landscape300", 300, m3test::kTurnedPaper, m3::kLandscape, 16},
                      PatternCase{"Portrait600", 600, m3test::kPortraitPaper, m3::kPortrait, 32},
                      PatternCase{"Landscape600", 600, m3test::kTurnedPaper, m3::kLandscape, 32}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- one page with lines, text and a gradient, in quality and speed mode -------------

constexpr int kBandEdge = 1504;

std::set<std::pair<int, int>> ink(const BandCapture& bands, const EngRect& area) {
    std::set<std::pair<int, int>> out;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (bands.pixel(0, x, y).value_or(kWhite) == kBlack) out.insert({x, y});
        }
    }
    return out;
}

class MeasuredPage : public ::testing::Test {
protected:
    static constexpr EngRect kSingleByteText{100, 200, 1900, 700};
    static constexpr EngRect kDoubleByteText{100, 750, 1900, 1350};

    static void SetUpTestSuite() {
        printrun::Page page;
        using namespace printrun;
        page.ops.push_back(DrawLine{{10, 20}, {110, 20}, kBlack, 1});
        page.ops.push_back(DrawLine{{300, 1400}, {300, 1600}, kBlack, 1});  // across the band edge
        page.ops.push_back(DrawLine{{500, 1450}, {600, 1550}, kBlack, 1});
        page.ops.push_back(DrawText{"DejaVu Sans ExtraLight Bold", 400, kBlack, {120, 600}, u"Ha"});
        page.ops.push_back(DrawText{"WenQuanYi Zen Hei Bold", 500, kBlack, {120, 1250}, u"\u4e2d\u6587"});
        page.ops.push_back(FillGradient{{100, 1700, 200, 1800}, rgb(255, 0, 0), rgb(0, 0, 255), false});
        page.ops.push_back(FillRect{{1000, 1700, 1100, 1800}, PatternBrush{pattern_8x8()}});
        quality_ = print(page, m3test::kPortraitPaper, m3::kPortrait, 300).bands;
        speed_ = print(page, m3test::kPortraitPaper, m3::kPortrait, 300, kSpeedMode).bands;
    }

    static std::uint32_t q(int x, int y) { return quality_.pixel(0, x, y).value_or(0xDEADBEEF); }
    static std::uint32_t s(int x, int y) { return speed_.pixel(0, x, y).value_or(0xDEADBEEF); }

    static inline BandCapture quality_;
    static inline BandCapture speed_;
};

TEST_F(MeasuredPage, HorizontalAndVerticalHairlinesAreTwoPixelsWide) {
    for (int x = 10; x < 110; ++x) {
        EXPECT_EQ(q(x, 20), kBlack) << x;
        EXPECT_EQ(q(x, 21), kBlack) << x;
        EXPECT_EQ(q(x, 22), kWhite) << x;
        EXPECT_EQ(s(x, 21), kWhite) << x;  // speed mode: the engine's one pixel
    }
    EXPECT_EQ(q(110, 20), kWhite);
    for (int y = 1400; y < 1600; ++y) {
        EXPECT_EQ(q(300, y), kBlack) << y;
        EXPECT_EQ(q(301, y), kBlack) << y;
        EXPECT_EQ(q(302, y), kWhite) << y;
        EXPECT_EQ(q(299, y), kWhite) << y;
    }
}

TEST_F(MeasuredPage, DiagonalHairlineIsATwoByTwoPenAlongTheLine) {
    const EngRect area{490, 1440, 620, 1560};
    std::set<std::pair<int, int>> want;
    for (const auto& [x, y] : ink(speed_, area)) {
        for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) want.insert({x + dx, y + dy});
    }
    EXPECT_EQ(want.size(), 100u * 3 + 1);  // a 45-degree line: 100 pixels, each pen adds a column of 3
    EXPECT_EQ(ink(quality_, area), want);
}

TEST_F(MeasuredPage, SingleByteBoldIsUnchangedAndDoubleByteBoldIsSmeared) {
    const auto single = ink(quality_, kSingleByteText);
    EXPECT_GT(single.size(), 1000u);
    EXPECT_EQ(single, ink(speed_, kSingleByteText));
    // 500 pixels an em of 1024 units: 10000 notional units are 4882 pixels, and the
    // smear 4882 x 270 / 1,000,000 = 1 pixel along the text.
    const auto plain = ink(speed_, kDoubleByteText);
    EXPECT_GT(plain.size(), 1000u);
    std::set<std::pair<int, int>> smeared = plain;
    for (const auto& [x, y] : plain) smeared.insert({x + 1, y});
    EXPECT_EQ(ink(quality_, kDoubleByteText), smeared);
}

TEST_F(MeasuredPage, GradientIsTheDriversInBothModes) {
    EXPECT_EQ(q(100, 1750), rgb(255, 0, 0));
    EXPECT_EQ(q(150, 1750), rgb(127, 0, 127));
    EXPECT_EQ(s(150, 1750), rgb(127, 0, 127));
    for (int x = 100; x < 200; ++x) EXPECT_EQ(q(x, 1720), s(x, 1720)) << x;
}

TEST_F(MeasuredPage, SpeedModeLaysThePatternUnmagnified) {
    const auto tile = pattern_8x8();
    for (int y = 1700; y < 1800; y += 7) {
        for (int x = 1000; x < 1100; x += 5) {
            EXPECT_EQ(s(x, y), tile_colour(tile, x % 8, y % 8)) << x << "," << y;
            EXPECT_EQ(q(x, y), tile_colour(tile, (x / 2) % 8, (y / 2) % 8)) << x << "," << y;
        }
    }
}

}  // namespace
