// The page path of the command library instance: bands collected into the page buffer
// (turned, scaled, placed), the page converted through the image library, the image
// handed out. Pages are checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "cmdlib/command_library.h"
#include "cmdlib/image_library.h"
#include "cmdlib/page_conversion.h"
#include "host/modules.h"
#include "host/version.h"
#include "page_fixtures.h"
#include "stream_fixtures.h"
#include "support/temp_root.h"

namespace {

using m3::cmd::CommandLibrary;
using m3::cmd::Result;
using m3test::Picture;
using m3test::Rgb;

class PagePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        const m3::JobPageInfo job = m3test::postcard_record();
        ASSERT_EQ(lib_.set_job_info(&job, nullptr, nullptr), Result::Ok);
    }

    // The real image library, as the job's binding would find it.
    host::ModuleHandle bind_image_library() {
        root_.install_module("M3KVCA.DLL");
        host::ModuleHandle image = host::load_module(u"M3KVCA.DLL");
        lib_.adopt_image_library(image);
        return image;
    }

    void start(const m3test::PageSpec& spec) {
        const m3::JobPageInfo page = m3test::page_record(spec);
        ASSERT_EQ(lib_.set_page_info(&page, nullptr, nullptr), Result::Ok);
    }

    Result send(const Picture& band) {
        const m3::BandInfo info = band.band();
        return lib_.cache_band_data(&info);
    }

    // The page buffer as a picture of the library's (portrait) W × H.
    Picture page() const {
        const auto& s = lib_.page_state();
        Picture p(s.width, s.height);
        std::memcpy(p.pixels.data(), s.page.bytes().data(), p.pixels.size());
        return p;
    }

    m3test::TempRoot root_;
    CommandLibrary lib_{host::own_module()};
};

// Every pixel of `actual` against `expected(x, y)`; reports the first few that differ.
::testing::AssertionResult page_is(const Picture& actual, const std::function<Rgb(int, int)>& expected) {
    int wrong = 0;
    std::string report;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const Rgb want = expected(x, y);
            if (actual.at(x, y) != want && ++wrong <= 5) {
                report += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
                ::testing::Message m;
                m << actual.at(x, y) << " not " << want;
                report += m.GetString();
            }
        }
    }
    if (wrong == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << wrong << " pixels differ:" << report;
}

TEST_F(PagePathTest, PortraitBandsDropTheRowsOfTheRounding) {
    // 1,000 rows on a surface of 1,008: two bands of 504 rows.
    const Picture rendered(40, 1000, [](int x, int y) { return m3test::block_colour(x, y); });
    start({.orientation = 1, .source = {40, 1000}, .image = {40, 1000}});
    const auto bands = m3test::portrait_bands(rendered, 504);
    ASSERT_EQ(bands.size(), 2u);
    ASSERT_EQ(send(bands[0]), Result::Ok);
    EXPECT_EQ(lib_.page_state().fill, 504u * 40 * 3);
    ASSERT_EQ(send(bands[1]), Result::Ok);
    EXPECT_EQ(lib_.page_state().fill, 1000u * 40 * 3);  // 496 rows of the second band
    EXPECT_TRUE(page_is(page(), [&](int x, int y) { return rendered.at(x, y); }));
    EXPECT_EQ(lib_.page_state().band_flags, m3::cmd::kPageComplete);
}

TEST_F(PagePathTest, LandscapeStripsAreTurnedClockwise) {
    // Rendered 1,000 x 600 on a surface of 1,008 x 608, in strips 512 wide: columns
    // 496..1007, then -16..495.
    const Picture rendered(1000, 600, [](int x, int y) { return m3test::block_colour(x, y); });
    start({.orientation = 2, .source = {1000, 600}, .image = {1000, 600}});
    ASSERT_EQ(lib_.page_state().width, 600);
    ASSERT_EQ(lib_.page_state().height, 1000);
    const auto strips = m3test::landscape_strips(rendered, 512);
    ASSERT_EQ(strips.size(), 2u);
    ASSERT_EQ(send(strips[0]), Result::Ok);
    EXPECT_EQ(lib_.page_state().rows_received, 504);
    EXPECT_EQ(lib_.page_state().fill, 504u * 600 * 3);  // page rows 496..999
    ASSERT_EQ(send(strips[1]), Result::Ok);
    EXPECT_EQ(lib_.page_state().fill, 1000u * 600 * 3);
    // The page's top row is the rendering's left column, its left edge the bottom row.
    EXPECT_TRUE(page_is(page(), [&](int x, int y) { return rendered.at(y, 599 - x); }));
}

TEST_F(PagePathTest, NarrowerStripsAndAPageOfManyBands) {
    // Strips half the driver's width: the middle ones are taken whole.
    const Picture rendered(300, 70, [](int x, int y) { return m3test::block_colour(x, y); });
    start({.orientation = 2, .source = {300, 70}, .image = {300, 70}});
    for (const Picture& strip : m3test::landscape_strips(rendered, 48)) {
        ASSERT_EQ(send(strip), Result::Ok);
    }
    EXPECT_TRUE(page_is(page(), [&](int x, int y) { return rendered.at(y, 69 - x); }));

    start({.orientation = 1, .source = {70, 300}, .image = {70, 300}});
    const Picture tall(70, 300, [](int x, int y) { return m3test::block_colour(x, y); });
    for (const Picture& band : m3test::portrait_bands(tall, 38)) {
        ASSERT_EQ(send(band), Result::Ok);
    }
    EXPECT_TRUE(page_is(page(), [&](int x, int y) { return tall.at(x, y); }));
}

// A page scaled band by band. Sizes are those of the library's portrait copy; the
// rendering is constant over blocks of the scaling factor, so every resized pixel is
// exactly the rendering's pixel at the factor times its position.
struct ScaledCase {
    const char* name;
    m3::SizePair source;  // the rendered page, portrait
    m3::SizePair image;
    std::int16_t aspect_ratio;
    m3::SizePair fitted;
    int factor_x, factor_y;
};

class ScaledPageTest : public PagePathTest,
                       public ::testing::WithParamInterface<std::tuple<ScaledCase, std::int16_t>> {};

TEST_P(ScaledPageTest, ResizedRowsArePlacedCentred) {
    const ScaledCase& c = std::get<0>(GetParam());
    const std::int16_t orientation = std::get<1>(GetParam());
    bind_image_library();
    const Picture source(c.source.Width, c.source.Height,
                         [&](int x, int y) { return m3test::block_colour(x, y, c.factor_x, c.factor_y); });
    const bool landscape = orientation == 2;
    auto caller = [&](m3::SizePair s) { return landscape ? m3::SizePair{s.Height, s.Width} : s; };
    start({.orientation = orientation, .source = caller(c.source), .image = caller(c.image),
           .fitted = caller(c.fitted.Width ? c.fitted : c.image), .scaled = true, .aspect_ratio = c.aspect_ratio});
    std::vector<Picture> bands;
    if (landscape) {
        const Picture rendering = m3test::landscape_of(source);
        bands = m3test::landscape_strips(rendering, m3test::driver_strip_width(m3test::round16(rendering.width)));
    } else {
        bands = m3test::portrait_bands(source, m3test::round16(c.source.Height) / 2);
    }
    for (const Picture& band : bands) {
        ASSERT_EQ(send(band), Result::Ok);
    }

    const m3::SizePair target = c.aspect_ratio ? c.fitted : c.image;
    const int offset_x = (c.image.Width - target.Width) / 2;
    const int offset_y = (c.image.Height - target.Height) / 2;
    EXPECT_TRUE(page_is(page(), [&](int x, int y) {
        const int u = x - offset_x;
        const int v = y - offset_y;
        if (u < 0 || u >= target.Width || v < 0 || v >= target.Height) {
            return m3test::kWhitePixel;
        }
        return source.at(u * c.factor_x, v * c.factor_y);
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScaledPageTest,
    ::testing::Combine(
        ::testing::Values(
            // 2,000 rows to 1,000 in bands of 1,000 rows: 500 resized rows each.
            ScaledCase{"StretchedTwoRowsToOne", {40, 2000}, {40, 1000}, 0, {}, 1, 2},
            ScaledCase{"FittedNarrowerThanThePage", {100, 400}, {100, 200}, 1, {50, 200}, 2, 2},
            ScaledCase{"CoveringWiderThanThePage", {400, 400}, {100, 200}, 1, {200, 200}, 2, 2},
            ScaledCase{"FittedShorterThanThePage", {400, 200}, {100, 200}, 1, {100, 50}, 4, 4},
            ScaledCase{"CoveringTallerThanThePage", {200, 800}, {100, 200}, 1, {100, 400}, 2, 2}),
        ::testing::Values(std::int16_t{1}, std::int16_t{2})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == 2 ? "Landscape" : "Portrait");
    });

// One resize of the whole rendered page through the image library: the picture every
// band-by-band scaling must give. Rows of target width × 3 bytes.
std::vector<std::uint8_t> resize_whole(const m3::cmd::ResizeEntries& entries, const Picture& source, int width,
                                       int height) {
    std::vector<std::uint8_t> carry(std::size_t(source.width) * 6);
    m3::ResizeSource rs{};
    rs.CarryLine = carry.data();
    rs.Rows = source.pixels.data();
    rs.RowLength = rs.Width = source.width;
    rs.RowCount = rs.TotalRows = source.height;
    rs.Format = m3::kFormatRgb;
    rs.Flags = m3::kFirstBlock;
    m3::ResizeTarget rt{};
    rt.OutRowLength = rt.Width = width;
    rt.Height = height;
    rt.Format = m3::kFormatRgb;
    EXPECT_EQ(entries.plan(&rs, &rt), m3::IMGPROC_OK);
    EXPECT_EQ(rt.BlockRows, static_cast<std::uint32_t>(height));
    std::vector<std::uint8_t> resized(std::size_t(width) * height * 3, 0xFF);
    rt.Output = resized.data();
    rt.SpanX = rt.OutRowLength;
    rt.SpanY = rt.BlockRows;
    EXPECT_TRUE(m3::cmd::block_done(entries.produce(&rs, &rt)));
    return resized;
}

Rgb resized_at(const std::vector<std::uint8_t>& resized, int width, int x, int y) {
    const std::uint8_t* p = &resized[(std::size_t(y) * width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
}

// Different in every pixel, never white.
Rgb busy(int x, int y) {
    return Rgb{static_cast<std::uint8_t>(x * 37 + y * y), static_cast<std::uint8_t>(x * x + y * 11),
               static_cast<std::uint8_t>((x ^ y) * 5 % 200)};
}

// The landscape strips are turned and resized a few rows at a time; the first strip's
// rows must be those one resize of the whole page gives, from the first resized row
// that starts in the strip to the bottom of the page.
struct StripCase {
    const char* name;
    m3::SizePair source;  // portrait
    m3::SizePair image;
};

class ScaledStripTest : public PagePathTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(ScaledStripTest, MatchesOneResizeOfTheWholePage) {
    const StripCase& c = GetParam();
    const auto entries = m3::cmd::find_resize_entries(bind_image_library());
    ASSERT_TRUE(entries.complete());
    const Picture source(c.source.Width, c.source.Height, busy);
    const Picture rendering = m3test::landscape_of(source);
    start({.orientation = 2, .source = {c.source.Height, c.source.Width}, .image = {c.image.Height, c.image.Width},
           .scaled = true});
    const auto strips = m3test::landscape_strips(rendering, m3test::driver_strip_width(m3test::round16(rendering.width)));
    ASSERT_EQ(send(strips[0]), Result::Ok);

    const auto resized = resize_whole(entries, source, c.image.Width, c.image.Height);
    // The strip's top row is this row of the source.
    const int strip_top = m3test::round16(c.source.Height) - strips[0].width;
    const std::uint32_t step = (std::uint32_t(c.source.Height) << 16) / c.image.Height;
    int top = 0;
    while (top < c.image.Height && ((std::uint64_t(top) * step) >> 16) < std::uint64_t(strip_top)) {
        ++top;
    }
    ASSERT_EQ(lib_.page_state().fill, std::size_t(c.image.Height - top) * c.image.Width * 3);
    EXPECT_TRUE(page_is(page(), [&](int x, int y) {
        return y < top ? m3test::kWhitePixel : resized_at(resized, c.image.Width, x, y);
    }));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaledStripTest,
                         ::testing::Values(StripCase{"AveragedDown", {90, 300}, {40, 130}},
                                           StripCase{"ShrunkByInterpolation", {90, 300}, {70, 230}},
                                           StripCase{"Enlarged", {30, 100}, {70, 230}},
                                           StripCase{"StronglyReduced", {250, 700}, {9, 20}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A page scaled from several bands is the page one resize of the whole rendering gives,
// placed as the fitting asks, down to its last row; the rows of the rounding to 16 never
// enter it (they hold kPadding).
struct BandedCase {
    const char* name;
    m3::SizePair source;  // the rendered page, portrait
    m3::SizePair image;
    std::int16_t aspect_ratio;
    m3::SizePair fitted;
    int band;             // portrait band rows, landscape strip width
    int block = 1;        // the picture is constant over blocks this large (box means)
};

class BandedScalingTest : public PagePathTest,
                          public ::testing::WithParamInterface<std::tuple<BandedCase, std::int16_t>> {};

TEST_P(BandedScalingTest, FillsThePlacedPictureToItsLastRow) {
    const BandedCase& c = std::get<0>(GetParam());
    const bool landscape = std::get<1>(GetParam()) == 2;
    const auto entries = m3::cmd::find_resize_entries(bind_image_library());
    ASSERT_TRUE(entries.complete());
    const Picture source(c.source.Width, c.source.Height, [&](int x, int y) {
        return c.block > 1 ? m3test::block_colour(x, y, c.block, c.block) : busy(x, y);
    });
    auto caller = [&](m3::SizePair s) { return landscape ? m3::SizePair{s.Height, s.Width} : s; };
    start({.orientation = std::get<1>(GetParam()), .source = caller(c.source), .image = caller(c.image),
           .fitted = caller(c.aspect_ratio ? c.fitted : c.image), .scaled = true, .aspect_ratio = c.aspect_ratio});
    const auto bands = landscape ? m3test::landscape_strips(m3test::landscape_of(source), c.band)
                                 : m3test::portrait_bands(source, c.band);
    ASSERT_GE(bands.size(), 2u);
    for (const Picture& band : bands) {
        ASSERT_EQ(send(band), Result::Ok);
    }

    const m3::SizePair target = c.aspect_ratio ? c.fitted : c.image;
    const auto resized = resize_whole(entries, source, target.Width, target.Height);
    const int offset_x = (c.image.Width - target.Width) / 2;
    const int margin = (c.image.Height - target.Height) / 2;  // above portrait, below landscape pictures
    const int offset_y = landscape ? c.image.Height - target.Height - margin : margin;
    const Picture placed = page();
    EXPECT_TRUE(page_is(placed, [&](int x, int y) {
        const int u = x - offset_x;
        const int v = y - offset_y;
        if (u < 0 || u >= target.Width || v < 0 || v >= target.Height) {
            return m3test::kWhitePixel;
        }
        return resized_at(resized, target.Width, u, v);
    }));
    // Said once more where the fault showed: the picture's last page row is no white row.
    const int last = std::min(c.image.Height, offset_y + target.Height) - 1;
    const int middle = std::clamp(offset_x + target.Width / 2, 0, c.image.Width - 1);
    EXPECT_NE(placed.at(middle, last), m3test::kWhitePixel) << "page row " << last;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BandedScalingTest,
    ::testing::Combine(
        ::testing::Values(
            // 600 x 1,000 fitted onto 800 x 1,000 from two bands of 504 rows: the same size, copied.
            BandedCase{"FittedOntoWiderPaper", {600, 1000}, {800, 1000}, 1, {600, 1000}, 504},
            BandedCase{"StretchedLarger", {150, 250}, {210, 350}, 0, {}, 64},
            BandedCase{"ShrunkByInterpolation", {200, 350}, {150, 250}, 0, {}, 100},
            BandedCase{"FittedShorterOddMargins", {250, 150}, {201, 250}, 1, {201, 121}, 37},
            BandedCase{"CoveringTallerThanThePage", {100, 300}, {100, 151}, 1, {100, 300}, 48},
            BandedCase{"EnlargedFromOneRowBands", {40, 60}, {50, 75}, 0, {}, 1},
            BandedCase{"ReducedByThreeInMeans", {150, 300}, {50, 100}, 0, {}, 48, 3}),
        ::testing::Values(std::int16_t{1}, std::int16_t{2})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == 2 ? "Landscape" : "Portrait");
    });

// Bands the library must refuse before reading a pixel, or place only partly.
TEST_F(PagePathTest, UntrustedBandRecordsFailCleanly) {
    start({.orientation = 1, .source = {40, 100}, .image = {40, 100}});
    m3::BandInfo band{};
    EXPECT_EQ(lib_.cache_band_data(nullptr), Result::BadArgument);
    EXPECT_EQ(lib_.cache_band_data(&band), Result::BadArgument);  // no bits
    const Picture small(48, 16);
    for (auto [w, h] : {std::pair{0, 16}, {48, -1}, {-48, 16}, {1 << 20, 1 << 20}}) {
        band = small.band();
        band.Width = w;
        band.Height = h;
        EXPECT_EQ(lib_.cache_band_data(&band), Result::BadArgument) << w << " x " << h;
    }
    const Picture narrow(39, 16);
    EXPECT_EQ(send(narrow), Result::BadArgument);  // narrower than the page

    // Landscape: a strip lower than the page's width.
    start({.orientation = 2, .source = {100, 40}, .image = {100, 40}});
    EXPECT_EQ(send(Picture(64, 39)), Result::BadArgument);
    EXPECT_EQ(send(Picture(64, 48)), Result::Ok);
}

TEST_F(PagePathTest, AFullPageRefusesFurtherBands) {
    start({.orientation = 1, .source = {16, 20}, .image = {16, 20}});
    const Picture band(16, 32, Rgb{9, 9, 9});
    ASSERT_EQ(send(band), Result::Ok);  // 20 of its rows fit
    EXPECT_EQ(lib_.page_state().fill, 20u * 16 * 3);
    EXPECT_EQ(send(band), Result::BufferFull);
    EXPECT_EQ(lib_.page_state().fill, 20u * 16 * 3);

    // Strips past the page's left edge: the block stacked last loses its first rows.
    start({.orientation = 2, .source = {40, 16}, .image = {40, 16}});
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(send(Picture(16, 16, Rgb{7, 7, 7})), Result::Ok);
    }
    EXPECT_EQ(lib_.page_state().fill, 40u * 16 * 3);
    EXPECT_EQ(send(Picture(16, 16)), Result::BufferFull);
}

// Bands that end inside the rows the rounding to 16 added: the page is full before the
// last of them arrives, yet they belong to it and are taken with nothing to place.
TEST_F(PagePathTest, BandsOfOnlyTheRoundingRowsAreTaken) {
    const Picture rendered(16, 20, [](int x, int y) { return m3test::block_colour(x, y); });
    start({.orientation = 1, .source = {16, 20}, .image = {16, 20}});
    const auto bands = m3test::portrait_bands(rendered, 10);  // rows 0..39 of a 32-row surface
    ASSERT_EQ(bands.size(), 4u);
    for (const Picture& band : bands) {
        ASSERT_EQ(send(band), Result::Ok);
    }
    EXPECT_EQ(lib_.page_state().fill, 20u * 16 * 3);
    EXPECT_TRUE(page_is(page(), [&](int x, int y) { return rendered.at(x, y); }));
    EXPECT_EQ(send(bands[0]), Result::BufferFull);  // past the page's last band
}

TEST_F(PagePathTest, ScalingNeedsTheImageLibraryAndUsableSizes) {
    start({.orientation = 1, .source = {40, 100}, .image = {20, 50}, .scaled = true});
    const Picture band(48, 50);
    EXPECT_EQ(send(band), Result::NoImageLibrary);
    bind_image_library();
    EXPECT_EQ(send(band), Result::Ok);
    start({.orientation = 1, .source = {0, 100}, .image = {20, 50}, .scaled = true});
    EXPECT_EQ(send(band), Result::BadArgument);
    start({.orientation = 1, .source = {40, 100}, .image = {20, 50}, .scaled = true});
    EXPECT_EQ(send(Picture(39, 50)), Result::BadArgument);  // narrower than the rendered page
}

TEST_F(PagePathTest, WithoutAJobOrAPageNothingIsPlaced) {
    CommandLibrary fresh(host::own_module());
    const Picture band(16, 16);
    const m3::BandInfo info = band.band();
    EXPECT_EQ(fresh.cache_band_data(&info), Result::NoJob);
    EXPECT_EQ(fresh.convert_page_data(), Result::NoJob);
    const m3::JobPageInfo job = m3test::postcard_record();
    ASSERT_EQ(fresh.set_job_info(&job, nullptr, nullptr), Result::Ok);
    EXPECT_EQ(fresh.cache_band_data(&info), Result::NoJob);  // no page started
}

TEST_F(PagePathTest, ConversionNeedsTheImageLibraryAndRunsOncePerPage) {
    start({.orientation = 1, .source = {16, 4}, .image = {16, 4}});
    EXPECT_EQ(lib_.convert_page_data(), Result::NoImageLibrary);
    bind_image_library();
    ASSERT_EQ(lib_.convert_page_data(), Result::Ok);
    const auto first = lib_.page_state().converted.storage.bytes();
    const std::vector<std::uint8_t> before(first.begin(), first.end());
    // A second conversion would read YCbCr as RGB; it is refused and changes nothing.
    EXPECT_EQ(lib_.convert_page_data(), Result::BufferFull);
    const auto again = lib_.page_state().converted.storage.bytes();
    EXPECT_EQ(std::vector<std::uint8_t>(again.begin(), again.end()), before);
    EXPECT_EQ(lib_.page_state().converted.fill, 16u * 4 * 2);
}

TEST_F(PagePathTest, FittedPagesAreProcessedInTheirRegionOnly) {
    struct Case {
        m3::JobPageInfo page;
        m3::cmd::Region region;
    };
    auto record = [](bool scaled, std::int16_t aspect, m3::SizePair fitted) {
        return m3test::page_record(
            {.source = {100, 100}, .image = {101, 200}, .fitted = fitted, .scaled = scaled, .aspect_ratio = aspect});
    };
    const Case cases[] = {
        {record(true, 1, {50, 190}), {24, 4, 50, 190}},   // (101-50)/2 = 25 made even
        {record(true, 1, {300, 190}), {0, 4, 101, 190}},  // wider than the page
        {record(true, 0, {50, 190}), {0, 0, 101, 200}},
        {record(false, 1, {50, 190}), {0, 0, 101, 200}},
    };
    for (const Case& c : cases) {
        const m3::cmd::Region r = m3::cmd::processing_region(c.page, 101, 200);
        EXPECT_EQ((std::array{r.x, r.y, r.width, r.height}),
                  (std::array{c.region.x, c.region.y, c.region.width, c.region.height}));
    }
}

}  // namespace

namespace {

// On the older platform family the page comes as one band in B, G, R order.
class ConsumerPlatformTest : public PagePathTest {
protected:
    void SetUp() override {
        host::VersionInfo consumer;
        consumer.platform_id = host::kPlatformConsumer;
        host::set_version_info(consumer);
        PagePathTest::SetUp();
        ASSERT_FALSE(lib_.nt_platform());
    }
    void TearDown() override { host::set_version_info(host::VersionInfo{}); }
};

TEST_F(ConsumerPlatformTest, OneBandHoldsTheWholePage) {
    const Picture tall(24, 40, [](int x, int y) { return m3test::block_colour(x, y); });
    start({.orientation = 1, .source = {20, 30}, .image = {20, 30}});
    ASSERT_EQ(send(tall), Result::Ok);  // its first 30 rows, 20 pixels each
    EXPECT_TRUE(page_is(page(), [&](int x, int y) { return tall.at(x, y); }));

    // Landscape: the last 30 turned rows (the band's right columns) fill the page.
    const Picture wide(40, 24, [](int x, int y) { return m3test::block_colour(x, y); });
    start({.orientation = 2, .source = {30, 20}, .image = {30, 20}});
    ASSERT_EQ(send(wide), Result::Ok);
    EXPECT_TRUE(page_is(page(), [&](int x, int y) { return wide.at(10 + y, 23 - 4 - x); }));
    EXPECT_EQ(send(Picture(29, 24)), Result::BufferFull);
}

TEST_F(ConsumerPlatformTest, PagesAreConvertedFromBgr) {
    bind_image_library();
    const Picture band(16, 8, [](int x, int y) { return m3test::block_colour(x, y); });
    start({.orientation = 1, .source = {16, 8}, .image = {16, 8}});
    ASSERT_EQ(send(band), Result::Ok);
    ASSERT_EQ(lib_.convert_page_data(), Result::Ok);
    Picture swapped(16, 8, [&](int x, int y) {
        const Rgb c = band.at(x, y);
        return Rgb{c.b, c.g, c.r};
    });
    const auto converted = lib_.page_state().converted.storage.bytes();
    EXPECT_TRUE(m3test::same_bytes(m3test::Bytes(converted.begin(), converted.end()),
                                   m3test::ycc422(swapped.pixels.data(), 16, 8)));
}

}  // namespace

namespace {

// Page records and bands that disagree with each other in every way a broken caller
// could make them: the library refuses or places them, never touches memory outside
// the band or the page (the sanitizer builds watch), and never counts more than the
// page holds.
TEST_F(PagePathTest, InconsistentRecordsAndBandsStayInsideTheirBuffers) {
    bind_image_library();
    std::uint32_t seed = 2024;
    auto next = [&](int lo, int hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
    };
    for (int round = 0; round < 300; ++round) {
        m3test::PageSpec spec;
        spec.orientation = static_cast<std::int16_t>(next(1, 2));
        spec.source = {next(-2, 70), next(-2, 70)};
        spec.image = {next(1, 60), next(1, 60)};
        spec.fitted = {next(-5, 90), next(-5, 90)};
        spec.scaled = next(0, 1) == 1;
        spec.aspect_ratio = static_cast<std::int16_t>(next(0, 1));
        m3::JobPageInfo page = m3test::page_record(spec);
        page.SourceArea16 = {page.SourceArea16.Width + next(-20, 20), page.SourceArea16.Height + next(-20, 20)};
        if (lib_.set_page_info(&page, nullptr, nullptr) != Result::Ok) {
            continue;
        }
        for (int band = next(1, 5); band > 0; --band) {
            const Picture bits(next(1, 90), next(1, 90), Rgb{5, 6, 7});
            const Result r = send(bits);
            EXPECT_TRUE(r == Result::Ok || r == Result::BadArgument || r == Result::BufferFull) << int(r);
            const auto& state = lib_.page_state();
            ASSERT_LE(state.fill, std::size_t(state.width) * state.height * 3) << "round " << round;
        }
        if (next(0, 3) == 0) {
            EXPECT_NE(lib_.convert_page_data(), Result::NoImageLibrary);
        }
    }
}

}  // namespace
