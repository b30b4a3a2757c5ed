// Pages of odd and even widths through the built modules, as the graphics driver drives
// them: the TIFF header announces the image bytes that follow it (rows of whole pixel
// pairs), the page end counts the same bytes, and the stream inspector's parser finds
// the page sound with nothing to note.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/command_library_exports.h"
#include "host/modules.h"
#include "page_fixtures.h"
#include "page_image.h"
#include "stream_fixtures.h"
#include "stream_listing.h"
#include "stream_parser.h"
#include "support/temp_root.h"

namespace {

using m3test::Bytes;
using m3test::Picture;
using m3test::Rgb;

// The page size is given in portrait for landscape cases too; the test turns the picture itself
// before handing it over.
struct WidthCase {
    const char* name;
    std::int16_t orientation;
    m3::SizePair page;  // the printer image, portrait: W × H
};

class PageWidthTest : public ::testing::TestWithParam<WidthCase> {
protected:
    // The files are installed before the module is loaded. If the assertion fails, googletest
    // skips the test body but still calls TearDown, which is why that checks for null.
    void SetUp() override {
        root_.install_page_path();
        module_ = host::load_module(u"M3KVCMD.dll");
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        if (module_ != nullptr) {
            host::free_module(module_);
        }
    }

    // Looks the export up by name at each call. The check is an EXPECT because an ASSERT cannot be
    // used in a function that returns a value.
    template <typename Fn>
    Fn find(const char* name) {
        Fn fn = host::find_export_as<Fn>(module_, name);
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }

    // Appends what one stream export hands out.
    void append_piece(const char* name, Bytes& stream) {
        // The call passes no capacity, so a piece has to fit these 1024 bytes.
        std::uint8_t piece[1024];
        std::uint32_t length = 0;
        ASSERT_EQ(find<m3::GetStreamPieceFn>(name)(piece, &length), 1) << name;
        stream.insert(stream.end(), piece, piece + length);
    }

    // Declared before module_ and destroyed after TearDown has freed the module, so the module
    // goes first.
    m3test::TempRoot root_;
    host::ModuleHandle module_ = nullptr;
};

// Greys round-trip YCbCr 4:2:2 exactly (Cb = Cr = 128, Y the grey), so the decoded page
// must equal the rendered one, its last odd column included.
Rgb grey(int x, int y) {
    // The values run from 20 to 239, and neighbours differ by 7 across and 13 down (modulo 220),
    // so a shifted row or column shows. For example, (1, 2) gives 20 + 33 = 53.
    const auto v = static_cast<std::uint8_t>(20 + (x * 7 + y * 13) % 220);
    return {v, v, v};
}

// Calls the exports in stream order: job header, page header, all bands, conversion, image data,
// page end, job end. The collected bytes are then parsed and decoded as one stream.
TEST_P(PageWidthTest, HeaderDataAndPageEndAgree) {
    const WidthCase& c = GetParam();
    const bool landscape = c.orientation == 2;
    const Picture page(c.page.Width, c.page.Height, grey);
    const Picture rendering = landscape ? m3test::landscape_of(page) : page;
    const m3::SizePair rendered{rendering.width, rendering.height};
    // Source and image have the same size, so the decoded pixels can be compared one to one with
    // the picture.
    const m3::JobPageInfo record =
        m3test::page_record({.orientation = c.orientation, .source = rendered, .image = rendered});

    const m3::JobPageInfo job = m3test::postcard_record();
    const m3::ShotInfo shot{};
    const m3::ImageSettings settings{};  // every image setting 0
    ASSERT_EQ(find<m3::SetJobInfoFn>("SetJobInfo")(&job, &shot, &settings), 1);
    Bytes stream;
    append_piece("GetJobHeader", stream);
    ASSERT_EQ(find<m3::SetPageInfoFn>("SetPageInfo")(&record, &shot, &settings), 1);
    append_piece("GetPageHeader", stream);
    // A landscape rendering is handed over in strips, a portrait one in bands of half the rounded
    // height.
    const auto bands =
        landscape ? m3test::landscape_strips(rendering, m3test::driver_strip_width(m3test::round16(rendering.width)))
                  : m3test::portrait_bands(rendering, m3test::round16(rendering.height) / 2);
    for (const Picture& band : bands) {
        const m3::BandInfo info = band.band();
        ASSERT_EQ(find<m3::CacheBandDataFn>("CacheBandData")(&info), 1);
    }
    ASSERT_EQ(find<m3::ConvertPageDataFn>("ConvertPageData")(), 1);
    // Sized from the record's ImageSize16 rather than from the page. Of this buffer, just the
    // image_length bytes the call reports go into the stream.
    Bytes image(std::size_t(record.ImageSize16.Width) * record.ImageSize16.Height * 2 + 1);
    std::uint32_t image_length = 0;
    ASSERT_EQ(find<m3::GetImageDataFn>("GetImageData")(image.data(), &image_length), 1);
    stream.insert(stream.end(), image.begin(), image.begin() + image_length);
    append_piece("GetPageEnd", stream);
    append_piece("GetJobEnd", stream);

    const m3::stream::Stream parsed = m3::stream::parse_stream(stream);
    EXPECT_TRUE(parsed.diagnostics.empty()) << m3::stream::list_diagnostics(parsed);
    ASSERT_EQ(parsed.pages.size(), 1u);
    const m3::stream::Page& p = parsed.pages[0];
    ASSERT_TRUE(p.tiff.has_value());
    const auto w = static_cast<std::uint32_t>(c.page.Width);
    const auto h = static_cast<std::uint32_t>(c.page.Height);
    EXPECT_EQ(p.tiff->width, w);
    EXPECT_EQ(p.tiff->height, h);
    // An odd page sends as much as the next even one: 61 x 30 and 62 x 30 both give 62 * 30 * 2 =
    // 3720. The call's own length, the parser's, the TIFF entry and the page end must all agree on
    // it.
    const std::uint32_t sent = (w + (w & 1)) * h * 2;  // rows of whole pixel pairs
    EXPECT_EQ(image_length, sent);
    EXPECT_EQ(p.image_length, sent);
    EXPECT_EQ(p.tiff->strip_byte_count, sent);
    ASSERT_TRUE(p.page_end.has_value());
    EXPECT_EQ(p.page_end->count, sent);

    auto decoded = m3::stream::decode_page_image(p, stream);
    ASSERT_TRUE(decoded.ok()) << decoded.message();
    const auto& rgb = decoded.value();
    ASSERT_EQ(static_cast<std::uint32_t>(rgb.width), w);
    ASSERT_EQ(static_cast<std::uint32_t>(rgb.height), h);
    // Compared with the portrait page, not with the rendering, so for landscape cases this also
    // checks that the picture was turned the right way.
    EXPECT_TRUE(m3test::same_bytes(rgb.pixels, page.pixels));
}

// Each odd width is paired with the even one above it, down to a single pixel, where the padding
// is half of the row. The names become part of the test names, so they must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(Widths, PageWidthTest,
                         ::testing::Values(WidthCase{"OnePixel", 1, {1, 20}}, WidthCase{"TwoPixels", 1, {2, 20}},
                                           WidthCase{"Odd", 1, {61, 30}}, WidthCase{"Even", 1, {62, 30}},
                                           WidthCase{"PostcardWidth", 1, {1217, 24}},
                                           WidthCase{"EvenPostcardWidth", 1, {1218, 24}},
                                           WidthCase{"OddLandscape", 2, {45, 70}},
                                           WidthCase{"EvenLandscape", 2, {46, 70}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
