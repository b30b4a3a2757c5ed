// The page path through the built modules, as the graphics driver drives it: M3KVCMD.dll
// binds the real M3KVCA.DLL through M3KVSPEC.DLL and its model file, takes the bands and
// hands out the converted page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/command_library_exports.h"
#include "host/modules.h"
#include "page_fixtures.h"
#include "stream_fixtures.h"
#include "support/temp_root.h"

namespace {

using m3test::Bytes;
using m3test::Picture;
using m3test::Rgb;

// Fetched in SetUp and valid until TearDown frees the module.
struct PageExports {
    m3::SetJobInfoFn set_job_info = nullptr;
    m3::SetPageInfoFn set_page_info = nullptr;
    m3::CacheBandDataFn cache_band = nullptr;
    m3::ConvertPageDataFn convert = nullptr;
    m3::GetImageDataFn image = nullptr;
    m3::GetHeadImageDataFn head = nullptr;
    m3::GetNextImageDataFn next = nullptr;
    m3::FreeBufferFn free_buffer = nullptr;
    m3::GetStreamPieceFn page_end = nullptr;
};

// Loads the command library afresh for each test. The job, page and image live inside the module,
// so the calls depend on their order: start_job, start_page, the bands, the conversion, then the
// image whole or in pieces, and the freeing last.
class PageModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The files must be in place before the load below.
        root_.install_page_path();
        module_ = host::load_module(u"M3KVCMD.dll");
        ASSERT_NE(module_, nullptr);
        x_.set_job_info = find<m3::SetJobInfoFn>("SetJobInfo");
        x_.set_page_info = find<m3::SetPageInfoFn>("SetPageInfo");
        x_.cache_band = find<m3::CacheBandDataFn>("CacheBandData");
        x_.convert = find<m3::ConvertPageDataFn>("ConvertPageData");
        x_.image = find<m3::GetImageDataFn>("GetImageData");
        x_.head = find<m3::GetHeadImageDataFn>("GetHeadImageData");
        x_.next = find<m3::GetNextImageDataFn>("GetNextImageData");
        x_.free_buffer = find<m3::FreeBufferFn>("FreeBuffer");
        x_.page_end = find<m3::GetStreamPieceFn>("GetPageEnd");
    }
    void TearDown() override {
        if (module_ != nullptr) {
            host::free_module(module_);
        }
    }

    template <typename Fn>
    Fn find(const char* name) {
        Fn fn = host::find_export_as<Fn>(module_, name);
        // EXPECT, because ASSERT cannot be used in a function that returns a value. A missing
        // export is reported by name and comes back as null.
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }

    void start_job() {
        const m3::JobPageInfo job = m3test::postcard_record();
        const m3::ImageSettings settings{};  // every image setting 0
        const m3::ShotInfo shot{};
        ASSERT_EQ(x_.set_job_info(&job, &shot, &settings), 1);
    }
    void start_page(const m3test::PageSpec& spec) {
        // page_record also derives the sizes rounded up to 16, so a 50 × 30 page carries 64 × 32
        // beside its own size.
        const m3::JobPageInfo page = m3test::page_record(spec);
        const m3::ImageSettings settings{};
        const m3::ShotInfo shot{};
        ASSERT_EQ(x_.set_page_info(&page, &shot, &settings), 1);
    }

    // The whole converted image, as the graphics driver fetches it.
    Bytes image_data(const m3::JobPageInfo& page) {
        // Room for two bytes a pixel at the rounded size, which covers the delivered image: a 61 ×
        // 40 page gets 64 × 48 × 2 + 1 = 6145 bytes and fills 4960. The extra byte keeps the
        // buffer from ever being empty.
        Bytes out(std::size_t(page.ImageSize16.Width) * page.ImageSize16.Height * 2 + 1);
        std::uint32_t length = 0;
        EXPECT_EQ(x_.image(out.data(), &length), 1);
        out.resize(length);
        return out;
    }

    std::uint32_t page_end_count() {
        std::uint8_t end[1024];
        std::uint32_t length = 0;
        EXPECT_EQ(x_.page_end(end, &length), 1);
        // The page end holds the image's byte count at offset 8. The tests compare it with the
        // bytes really delivered.
        return m3test::read32(Bytes(end, end + length), 8);
    }

    m3test::TempRoot root_;
    host::ModuleHandle module_ = nullptr;
    PageExports x_;
};

// A photo-like page: smooth gradients, a bright disc and a fine checker.
Rgb photo(int x, int y) {
    // Centre (30, 20), radius a little over 12 pixels.
    const bool disc = (x - 30) * (x - 30) + (y - 20) * (y - 20) < 150;
    // Alternates between 0 and 40 from pixel to pixel, so an image shifted by one column or row no
    // longer matches. On large pages the casts below wrap modulo 256: at x = 100, 20 + 300 becomes
    // 64.
    const int fine = ((x + y) & 1) * 40;
    return disc ? Rgb{240, 200, 160}
                : Rgb{static_cast<std::uint8_t>(20 + x * 3), static_cast<std::uint8_t>(60 + y * 2 + fine),
                      static_cast<std::uint8_t>(200 - x - y)};
}

struct ConversionCase {
    const char* name;
    std::int16_t orientation;
    m3::SizePair rendered;  // as rendered
};

class DeliveredImageTest : public PageModuleTest, public ::testing::WithParamInterface<ConversionCase> {};

// Sends a page through the whole path and compares the result with the fixtures' own conversion of
// the same picture. With every setting 0, the library must change nothing but the format.
TEST_P(DeliveredImageTest, IsTheFormatConversionOfThePageWithAllSettingsZero) {
    const ConversionCase& c = GetParam();
    start_job();
    // Source and image sizes are equal, so no scaling takes part.
    const m3test::PageSpec spec{.orientation = c.orientation, .source = c.rendered, .image = c.rendered};
    start_page(spec);
    const Picture rendered(c.rendered.Width, c.rendered.Height, photo);
    const bool landscape = c.orientation == 2;
    // Both ways give two bands. The 90 × 37 landscape page rounds to 96 × 48 and is cut into
    // strips 64 wide, starting at columns 32 and -32; the 60 × 44 portrait page rounds to 64 × 48
    // and gives two bands of 24 rows.
    const auto bands = landscape
                           ? m3test::landscape_strips(rendered, m3test::driver_strip_width(m3test::round16(rendered.width)))
                           : m3test::portrait_bands(rendered, m3test::round16(rendered.height) / 2);
    // The band records carry only size, stride and pixels, so the order of the calls decides where
    // each band lands.
    for (const Picture& band : bands) {
        const m3::BandInfo info = band.band();
        ASSERT_EQ(x_.cache_band(&info), 1);
    }
    ASSERT_EQ(x_.convert(), 1);

    // The page as the printer sees it: portrait, a landscape rendering turned clockwise.
    const Picture page = landscape ? Picture(rendered.height, rendered.width,
                                             [&](int x, int y) { return rendered.at(y, rendered.height - 1 - x); })
                                   : rendered;
    // Worked out from the unrounded page, so a padding pixel left in the image shows as a
    // difference. An odd width is filled up to a full pair: 61 × 40 gives 62 × 40 × 2 = 4960
    // bytes.
    const Bytes expected = m3test::ycc422(page.pixels.data(), page.width, page.height);
    EXPECT_TRUE(m3test::same_bytes(image_data(m3test::page_record(spec)), expected));
    EXPECT_EQ(page_end_count(), expected.size());
}

// The landscape page, 37 wide once turned, tests an odd width as well.
INSTANTIATE_TEST_SUITE_P(Cases, DeliveredImageTest,
                         ::testing::Values(ConversionCase{"Portrait", 1, {60, 44}},
                                           ConversionCase{"PortraitOddWidth", 1, {61, 40}},
                                           ConversionCase{"Landscape", 2, {90, 37}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageModuleTest, APageConvertedBeforeAnyBandIsWhite) {
    start_job();
    const m3test::PageSpec spec{.source = {50, 30}, .image = {50, 30}};
    start_page(spec);
    ASSERT_EQ(x_.convert(), 1);
    const Bytes image = image_data(m3test::page_record(spec));
    ASSERT_EQ(image.size(), 50u * 30 * 2);
    Bytes white;
    // Each pass adds one pair of white pixels, four bytes: 750 passes make the 3000 bytes. White
    // has full luma, 255, and neutral chroma, 128.
    for (int i = 0; i < 50 * 30 / 2; ++i) {
        white.insert(white.end(), {255, 128, 255, 128});
    }
    EXPECT_TRUE(m3test::same_bytes(image, white));
}

TEST_F(PageModuleTest, PiecesOfAtMost65535BytesDeliverTheSameImage) {
    start_job();
    const m3test::PageSpec spec{.source = {1000, 1500}, .image = {1000, 1500}};
    start_page(spec);
    // Only the upper half of the page, which rounds to 1008 × 1504. That is enough here, since the
    // pieces are compared with the whole image and not with the picture.
    const Picture band(1008, 752, photo);
    const m3::BandInfo info = band.band();
    ASSERT_EQ(x_.cache_band(&info), 1);
    ASSERT_EQ(x_.convert(), 1);
    const Bytes whole = image_data(m3test::page_record(spec));
    ASSERT_EQ(whole.size(), 3'000'000u);

    Bytes pieces;
    // Big enough for the longest piece a single call hands out.
    std::vector<std::uint8_t> buffer(m3::kImagePieceBytes);
    std::uint32_t total = 0;
    std::uint32_t length = 0;
    ASSERT_EQ(x_.head(buffer.data(), &total, &length), 1);
    EXPECT_EQ(total, 3'000'000u);
    std::vector<std::uint32_t> lengths{length};
    pieces.insert(pieces.end(), buffer.begin(), buffer.begin() + length);
    // An empty piece marks the end. The limit of 100 lengths stops the loop if that piece never
    // comes.
    do {
        ASSERT_EQ(x_.next(buffer.data(), &length), 1);
        lengths.push_back(length);
        pieces.insert(pieces.end(), buffer.begin(), buffer.begin() + length);
    } while (length != 0 && lengths.size() < 100);
    // 45 full pieces of 65535 bytes make 2,949,075, which leaves 50,925 of the 3,000,000 for the
    // last.
    ASSERT_EQ(lengths.size(), 47u);  // the head, 45 pieces and the empty one
    EXPECT_EQ(std::count(lengths.begin(), lengths.begin() + 45, 65535u), 45);
    EXPECT_EQ(lengths[45], 50'925u);
    EXPECT_EQ(lengths[46], 0u);
    EXPECT_TRUE(m3test::same_bytes(pieces, whole));

    // The head starts the pieces over.
    ASSERT_EQ(x_.head(buffer.data(), &total, &length), 1);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + length, whole.begin()));
}

TEST_F(PageModuleTest, ImageCallsAroundTheConversion) {
    std::vector<std::uint8_t> buffer(m3::kImagePieceBytes);
    // Starts at a value other than 0 to show that the refused image call sets the length to 0.
    std::uint32_t length = 7;
    std::uint32_t total = 7;
    EXPECT_EQ(x_.image(buffer.data(), &length), 0);  // no job
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(x_.head(buffer.data(), &total, &length), 0);
    EXPECT_EQ(x_.next(buffer.data(), &length), 0);
    EXPECT_EQ(x_.convert(), 0);
    // Freeing succeeds even when there is nothing to free.
    EXPECT_EQ(x_.free_buffer(), 1);

    start_job();
    start_page({.source = {20, 10}, .image = {20, 10}});
    // With a job and page set, the same call succeeds and delivers zero bytes, where without a job
    // it failed.
    EXPECT_EQ(x_.image(buffer.data(), &length), 1);  // before the conversion: nothing
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(x_.head(buffer.data(), &total, &length), 1);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(page_end_count(), 0u);
    ASSERT_EQ(x_.convert(), 1);
    // 20 × 10 pixels at two bytes each. The count comes from the converted image, so the page end
    // has to be fetched after the conversion and before the freeing.
    EXPECT_EQ(page_end_count(), 400u);
    EXPECT_EQ(x_.convert(), 0);  // once a page
    EXPECT_EQ(x_.image(nullptr, &length), 0);
    EXPECT_EQ(x_.image(buffer.data(), nullptr), 0);

    // Freeing before the page end: it reports no image bytes; freeing twice is harmless.
    EXPECT_EQ(x_.free_buffer(), 1);
    EXPECT_EQ(x_.free_buffer(), 1);
    EXPECT_EQ(page_end_count(), 0u);
    EXPECT_EQ(x_.image(buffer.data(), &length), 1);
    EXPECT_EQ(length, 0u);
    // Exactly the 20 × 10 page rounded up to 16, so its size is no reason to refuse it.
    const Picture band(32, 16);
    const m3::BandInfo info = band.band();
    EXPECT_EQ(x_.cache_band(&info), 0);  // the page buffer is gone
    EXPECT_EQ(x_.cache_band(nullptr), 0);
}

}  // namespace
