// The preview's pictures drawn from a real collected page through the real image
// library: upright for portrait and landscape pages, the settings shown applied, and the
// settings accepted in the preview used by the page's conversion.
#include <gtest/gtest.h>

#include <numeric>

#include "cmdlib/command_library.h"
#include "cmdlib/preview/render.h"
#include "host/modules.h"
#include "page_fixtures.h"
#include "stream_fixtures.h"
#include "support/temp_root.h"

namespace {

using m3::cmd::CommandLibrary;
using m3::cmd::Result;
using namespace m3::cmd::preview;
using m3test::Picture;
using m3test::Rgb;

// Red and blue keep their channels at 230 and 20, far from the limits of 150 and 100 tested below,
// so small losses from scaling or processing do not change the verdict.
constexpr Rgb kRed{230, 20, 20};
constexpr Rgb kBlue{20, 20, 230};
constexpr Rgb kGrey{110, 110, 110};

// Red top-left quarter, blue bottom-right quarter, grey elsewhere: any turn or mirror
// moves a colour to the wrong corner.
Picture marked(int w, int h) {
    // The sizes are captured by value, so the function given to Picture does not depend on the
    // parameters still being alive.
    return Picture(w, h, [=](int x, int y) {
        if (x < w / 2 && y < h / 2) return kRed;
        if (x >= w / 2 && y >= h / 2) return kBlue;
        return kGrey;
    });
}

// Samples lie in the order red, green, blue. Grey at 110 passes neither test, because its
// strongest channel stays below 150.
bool reddish(const std::uint8_t* p) { return p[0] > 150 && p[2] < 100; }
bool bluish(const std::uint8_t* p) { return p[2] > 150 && p[0] < 100; }

// Dividing by the sample count needs a picture that is not empty, so callers check that rendering
// succeeded first.
double mean(const RgbImage& image) {
    return std::accumulate(image.rgb.begin(), image.rgb.end(), 0.0) / static_cast<double>(image.rgb.size());
}

// SetUp stores the job record, puts the image module into the temporary root and only then loads
// it. One handle serves both the command library and the direct calls to render_page, so the
// preview and the page conversion are tested with the same image module. Each test then hands in
// its page through collect.
class PreviewRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const m3::JobPageInfo job = m3test::postcard_record();
        ASSERT_EQ(lib_.set_job_info(&job, nullptr, nullptr), Result::Ok);
        root_.install_module("M3KVCA.DLL");
        image_ = host::load_module(u"M3KVCA.DLL");
        ASSERT_NE(image_, nullptr);
        lib_.adopt_image_library(image_);
    }

    // A page as the graphics driver renders it: `rendered` as the user sees it.
    void collect(const Picture& rendered, bool landscape) {
        // Source and image get the same size, so the page itself asks for no scaling and any
        // resizing seen comes from the rectangle passed to render_page.
        const m3::SizePair size{rendered.width, rendered.height};
        const m3::JobPageInfo page = m3test::page_record(
            {.orientation = static_cast<std::int16_t>(landscape ? 2 : 1), .source = size, .image = size});
        ASSERT_EQ(lib_.set_page_info(&page, nullptr, nullptr), Result::Ok);
        // A landscape page is cut by a different helper from a portrait one, so the preview has to
        // turn it back before it stands as drawn.
        const auto bands = landscape ? m3test::landscape_strips(rendered, 32) : m3test::portrait_bands(rendered, 32);
        for (const Picture& band : bands) {
            const m3::BandInfo info = band.band();
            // A fatal assertion leaves only this helper, not the test that called it; the test
            // goes on, and its own check of view_page is what stops it.
            ASSERT_EQ(lib_.cache_band_data(&info), Result::Ok);
        }
    }

    // Members are destroyed in reverse order, so the temporary root outlasts the command library
    // declared after it.
    m3test::TempRoot root_;
    CommandLibrary lib_{host::own_module()};
    host::ModuleHandle image_ = nullptr;
};

struct UprightCase {
    const char* name;
    bool landscape;
    int page_w, page_h;      // as rendered
    int shown_w, shown_h;    // the image rectangle
    Processing processing;
};

class PreviewUprightTest : public PreviewRenderTest, public ::testing::WithParamInterface<UprightCase> {};

TEST_P(PreviewUprightTest, PictureStandsAsThePageWasDrawn) {
    const UprightCase& c = GetParam();
    collect(marked(c.page_w, c.page_h), c.landscape);
    const auto view = view_page(lib_);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->landscape, c.landscape);
    const auto image = render_page(image_, *view, copy_page_settings(lib_), c.shown_w, c.shown_h, c.processing);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, c.shown_w);
    ASSERT_EQ(image->height, c.shown_h);
    // The sample points sit in the middle of the quarters: a picture of 32 by 48 is read at (8,
    // 12) and (24, 36), well away from the borders where scaling mixes colours.
    const int qx = c.shown_w / 4, qy = c.shown_h / 4;
    EXPECT_TRUE(reddish(image->pixel(qx, qy))) << "top left is not red";
    EXPECT_TRUE(bluish(image->pixel(3 * qx, 3 * qy))) << "bottom right is not blue";
    // A picture mirrored left to right would bring red to this corner, and one mirrored top to
    // bottom would bring it to the lower left. A half turn already fails above, since it puts blue
    // at the top left.
    EXPECT_FALSE(reddish(image->pixel(3 * qx, qy))) << "mirrored across";
    EXPECT_FALSE(reddish(image->pixel(qx, 3 * qy))) << "mirrored up and down";
}

// The shown sizes are half the page, such as 64 by 96 drawn at 32 by 48, except in the enlarged
// case, which doubles 40 by 60. All widths are multiples of 4, as render_page demands.
INSTANTIATE_TEST_SUITE_P(
    Orientations, PreviewUprightTest,
    ::testing::Values(UprightCase{"Portrait", false, 64, 96, 32, 48, Processing::None},
                      UprightCase{"PortraitProcessed", false, 64, 96, 32, 48, Processing::WithSettings},
                      UprightCase{"Landscape", true, 96, 64, 48, 32, Processing::None},
                      UprightCase{"LandscapeProcessed", true, 96, 64, 48, 32, Processing::WithSettings},
                      UprightCase{"PortraitEnlarged", false, 40, 60, 80, 120, Processing::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewRenderTest, ShownBrightnessBrightensOnlyTheProcessedPicture) {
    collect(Picture(64, 96, kGrey), false);
    const auto view = view_page(lib_);
    ASSERT_TRUE(view);
    PreviewSettings plain = copy_page_settings(lib_);
    PreviewSettings bright = plain;
    bright.image.IP_Brightness = 100;
    const auto a = render_page(image_, *view, plain, 32, 48, Processing::WithSettings);
    const auto b = render_page(image_, *view, bright, 32, 48, Processing::WithSettings);
    // The bright settings are passed here too, so a dark result shows that without processing they
    // are ignored rather than missing.
    const auto untouched = render_page(image_, *view, bright, 32, 48, Processing::None);
    ASSERT_TRUE(a && b && untouched);
    EXPECT_GT(mean(*b), mean(*a) + 10);
    EXPECT_LT(mean(*untouched), mean(*b) - 10);
}

TEST_F(PreviewRenderTest, NoPictureWithoutTheImageLibraryOrWithABadRectangle) {
    collect(Picture(64, 96, kGrey), false);
    const auto view = view_page(lib_);
    ASSERT_TRUE(view);
    const PreviewSettings s = copy_page_settings(lib_);
    EXPECT_FALSE(render_page(nullptr, *view, s, 32, 48, Processing::WithSettings));
    EXPECT_FALSE(render_page(image_, *view, s, 30, 48, Processing::WithSettings)) << "not a multiple of 4";
    // Zero is a multiple of 4, so an empty rectangle needs a refusal of its own, and here it is
    // asked for without processing.
    EXPECT_FALSE(render_page(image_, *view, s, 0, 0, Processing::None));
}

TEST_F(PreviewRenderTest, NoPageToViewBeforeAPageOrAfterItsConversion) {
    EXPECT_FALSE(view_page(lib_));
    collect(Picture(64, 96, kGrey), false);
    EXPECT_TRUE(view_page(lib_));
    // Conversion uses the page up: the same library that offered a view just before must offer
    // none afterwards.
    ASSERT_EQ(lib_.convert_page_data(), Result::Ok);
    EXPECT_FALSE(view_page(lib_));
}

// The page's sizes and region come from the page collected, not from any record the
// conversion fills later.
TEST_F(PreviewRenderTest, ViewTakesSizesAndRegionFromThePage) {
    // The image is 80 wide but the fitted picture only 64, so the region is expected centred: (80
    // - 64) / 2 gives x = 8. No band is collected, yet the view already has its full buffer of 80
    // * 96 * 3 = 23040 bytes.
    const m3::JobPageInfo page = m3test::page_record(
        {.orientation = 1, .source = {64, 96}, .image = {80, 96}, .fitted = {64, 96}, .scaled = true, .aspect_ratio = 1});
    ASSERT_EQ(lib_.set_page_info(&page, nullptr, nullptr), Result::Ok);
    const auto view = view_page(lib_);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->width, 80);
    EXPECT_EQ(view->total_rows, 96);
    EXPECT_EQ(view->region.width, 64);
    EXPECT_EQ(view->region.x, 8);
    EXPECT_EQ(view->pixels.size(), 80u * 96u * 3u);
}

// What ConvertPageData makes of the page after the preview wrote its settings back.
std::vector<std::uint8_t> converted(CommandLibrary& lib) {
    std::vector<std::uint8_t> out;
    const auto& c = lib.page_state().converted;
    // Only the first fill bytes of the storage belong to the converted page. They are copied
    // because the library is used for another page before the results are compared.
    out.assign(c.storage.bytes().begin(), c.storage.bytes().begin() + static_cast<std::ptrdiff_t>(c.fill));
    return out;
}

TEST_F(PreviewRenderTest, AcceptedSettingsAreWhatThePageIsConvertedWith) {
    collect(Picture(64, 96, kGrey), false);
    ASSERT_EQ(lib_.convert_page_data(), Result::Ok);
    const auto plain = converted(lib_);

    // The first conversion ended the page, so the same picture is collected again. The settings
    // are copied after that, because they have to be those of the new page.
    collect(Picture(64, 96, kGrey), false);
    PreviewSettings accepted = copy_page_settings(lib_);
    accepted.image.IP_Brightness = 100;
    // Changing a byte that is not a slider value shows that write_back hands over the whole
    // settings record, not just the brightness.
    accepted.image.Carried[3] = 0x77;
    write_back(accepted, lib_);
    EXPECT_EQ(lib_.page_image_settings().Carried[3], 0x77);
    ASSERT_EQ(lib_.convert_page_data(), Result::Ok);
    const auto bright = converted(lib_);
    // Equal sizes are required before the loop, which indexes both buffers by the length of the
    // first.
    ASSERT_EQ(plain.size(), bright.size());
    // Y samples sit at even offsets of each Y0 Cb Y1 Cr group.
    long plain_y = 0, bright_y = 0;
    // Steps of two pick the brightness samples and skip the colour samples at odd offsets, which a
    // grey page would only add as a constant.
    for (std::size_t i = 0; i < plain.size(); i += 2) {
        plain_y += plain[i];
        bright_y += bright[i];
    }
    EXPECT_GT(bright_y, plain_y);
}

}  // namespace
