// Streams from the built M3KVCMD.dll, loaded through the host the way the graphics
// driver loads it, read back by the inspector: pages that were never converted
// (announced, no image sent: that one fault is all the inspector may find), and pages
// rendered, converted through the real M3KVCA.DLL and delivered whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <variant>

#include "common/command_library_exports.h"
#include "host/modules.h"
#include "page_image.h"
#include "stream_builder.h"
#include "stream_listing.h"
#include "stream_parser.h"
#include "support/temp_root.h"

namespace {

using m3test::Bytes;

// Loads the module anew for each test and calls it through its exports. The tests keep one order:
// job, page, then for a rendered page the band and its conversion, and last the header, the image
// if there is one, and the end.
class ModuleStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_.install_page_path();
        module_ = host::load_module(u"M3KVCMD.dll");
        ASSERT_NE(module_, nullptr);
        set_job_ = host::find_export_as<m3::SetJobInfoFn>(module_, "SetJobInfo");
        set_page_ = host::find_export_as<m3::SetPageInfoFn>(module_, "SetPageInfo");
        page_header_ = host::find_export_as<m3::GetStreamPieceFn>(module_, "GetPageHeader");
        page_end_ = host::find_export_as<m3::GetStreamPieceFn>(module_, "GetPageEnd");
        cache_band_ = host::find_export_as<m3::CacheBandDataFn>(module_, "CacheBandData");
        convert_ = host::find_export_as<m3::ConvertPageDataFn>(module_, "ConvertPageData");
        image_ = host::find_export_as<m3::GetImageDataFn>(module_, "GetImageData");
        // One missing export stops the test here, so the tests can call the pointers without
        // checking them.
        ASSERT_TRUE(set_job_ && set_page_ && page_header_ && page_end_ && cache_band_ && convert_ && image_);
    }
    // Runs after a failed SetUp too, when there may be no module to free. The module is freed
    // before root_ is destroyed, as members go only after TearDown.
    void TearDown() override {
        if (module_ != nullptr) host::free_module(module_);
    }

    // The module reports how many bytes it wrote, and just those are appended, not the whole
    // buffer. The stream is passed by reference because gtest's fatal assertions need a function
    // returning void.
    void append_piece(Bytes& stream, m3::GetStreamPieceFn get) {
        std::array<std::uint8_t, 1024> buffer{};
        std::uint32_t length = 0;
        ASSERT_EQ(get(buffer.data(), &length), 1);
        ASSERT_LE(length, buffer.size());
        stream.insert(stream.end(), buffer.begin(), buffer.begin() + length);
    }

    // One page of the job: header and end as the module returns them.
    void append_page(Bytes& stream, const m3::JobPageInfo& page) {
        // The page is set before its header and end are fetched, as neither call takes the record
        // itself.
        ASSERT_EQ(set_page_(&page, nullptr, nullptr), 1);
        append_piece(stream, page_header_);
        append_piece(stream, page_end_);
    }

    m3test::TempRoot root_;
    host::ModuleHandle module_ = nullptr;
    m3::SetJobInfoFn set_job_ = nullptr;
    m3::SetPageInfoFn set_page_ = nullptr;
    m3::GetStreamPieceFn page_header_ = nullptr;
    m3::GetStreamPieceFn page_end_ = nullptr;
    m3::CacheBandDataFn cache_band_ = nullptr;
    m3::ConvertPageDataFn convert_ = nullptr;
    m3::GetImageDataFn image_ = nullptr;
};

// Rounds up to a multiple of 16 for sizes from 0: 37 gives 52 / 16 = 3, so 48, while 48 stays 48.
int round16(int v) { return (v + 15) / 16 * 16; }

// Flat colour blocks two pixels wide, so the shared chroma of a pixel pair loses nothing.
std::array<std::uint8_t, 3> block_colour(int x, int y) {
    // Red stays within 40 to 219, green within 30 to 229 and blue within 31 to 220, so no channel
    // lies at the ends of the byte range, where clipping could hide an error. For x = 16, y = 15
    // the blocks are 8 and 5, and the colour is 44, 35, 51.
    const int bx = x / 2, by = y / 3;
    return {static_cast<std::uint8_t>(40 + bx * 23 % 180), static_cast<std::uint8_t>(30 + by * 41 % 200),
            static_cast<std::uint8_t>(220 - (bx + by) * 13 % 190)};
}

class ConvertedPageTest : public ModuleStreamTest, public ::testing::WithParamInterface<m3::SizePair> {};

// Rendered, converted and delivered as the graphics driver does it; the inspector finds
// a sound page and decodes the colours that were rendered (within the rounding of the
// two conversions).
TEST_P(ConvertedPageTest, ReadsBackAsTheRenderedPage) {
    // The true size and the rounded one are kept apart: 37x21 is the page the inspector must give
    // back, 48x32 what is rendered and converted.
    const m3::SizePair size = GetParam();
    m3::JobPageInfo record = m3test::photo_page(size.Width, size.Height);
    record.SourceArea = record.FittedSize = size;
    record.SourceArea16 = record.DeviceExtent = record.ImageSize16 = {round16(size.Width), round16(size.Height)};
    const m3::ImageSettings settings{};
    const m3::ShotInfo shot{};
    ASSERT_EQ(set_job_(&record, &shot, &settings), 1);
    ASSERT_EQ(set_page_(&record, &shot, &settings), 1);

    // One band holding the whole page, rounded up to 16 as the driver renders it.
    const int w16 = record.SourceArea16.Width, h16 = record.SourceArea16.Height;
    // The pattern runs on into the filler beyond the true size. At width 37 the last pixel, 36,
    // therefore shares its pair with a pixel of the same colour, and its chroma isn't mixed with a
    // foreign one.
    Bytes band(std::size_t(w16) * h16 * 3);
    for (int y = 0; y < h16; ++y) {
        for (int x = 0; x < w16; ++x) {
            const auto c = block_colour(x, y);
            std::copy(c.begin(), c.end(), band.begin() + (std::ptrdiff_t(y) * w16 + x) * 3);
        }
    }
    m3::BandInfo info{};
    info.Width = w16;
    info.Height = h16;
    // Rows follow each other without gaps, 48 * 3 = 144 bytes each. The pixels belong to the test,
    // and the vector outlives all calls to the module.
    info.Stride = w16 * 3;
    info.Bits = band.data();
    ASSERT_EQ(cache_band_(&info), 1);
    ASSERT_EQ(convert_(), 1);

    Bytes stream;
    append_piece(stream, page_header_);
    // Two bytes a pixel, as a pair of pixels shares its chroma, and one byte more: 48 * 32 * 2 + 1
    // = 3073. The module reports the length really used, and only that much joins the stream,
    // between header and end.
    Bytes image(std::size_t(record.ImageSize16.Width) * record.ImageSize16.Height * 2 + 1);
    std::uint32_t length = 0;
    ASSERT_EQ(image_(image.data(), &length), 1);
    stream.insert(stream.end(), image.begin(), image.begin() + length);
    append_piece(stream, page_end_);

    const m3::stream::Stream s = m3::stream::parse_stream(stream);
    EXPECT_TRUE(s.ok()) << m3::stream::list_diagnostics(s);
    ASSERT_EQ(s.pages.size(), 1u);
    EXPECT_EQ(s.pages[0].image_length, length);
    const auto decoded = m3::stream::decode_page_image(s.pages[0], stream);
    ASSERT_TRUE(decoded) << decoded.message();
    const picture::RgbImage& rgb = decoded.value();
    // The decoded picture has the true size, without the filler that rounding added.
    ASSERT_EQ(rgb.width, size.Width);
    ASSERT_EQ(rgb.height, size.Height);
    // Keeps the largest difference of any channel, so a bad page gives one failure with one number
    // instead of one for each pixel.
    int worst = 0;
    for (int y = 0; y < size.Height; ++y) {
        for (int x = 0; x < size.Width; ++x) {
            const auto c = block_colour(x, y);
            for (int k = 0; k < 3; ++k) {
                worst = std::max(worst, std::abs(int(rgb.pixels[(std::size_t(y) * size.Width + x) * 3 + k]) - c[k]));
            }
        }
    }
    EXPECT_LE(worst, 4);
}

// Both sizes round to 48x32, but the second has an odd width, which cuts through a pixel pair.
INSTANTIATE_TEST_SUITE_P(Sizes, ConvertedPageTest, ::testing::Values(m3::SizePair{40, 24}, m3::SizePair{37, 21}),
                         [](const auto& info) {
                             return std::to_string(info.param.Width) + "x" + std::to_string(info.param.Height);
                         });

// Each case edits a fresh 6x4 record, so no change carries over to the next. No band is cached or
// converted, so the image stays missing whatever the setting.
TEST_F(ModuleStreamTest, EverySettingGivesAStreamTheInspectorReads) {
    struct Case {
        const char* name;
        void (*edit)(m3::JobPageInfo&);
    };
    const Case cases[] = {
        {"postcard", [](m3::JobPageInfo&) {}},
        {"copies clamped", [](m3::JobPageInfo& r) { r.Copies = 1500; }},
        {"no copies", [](m3::JobPageInfo& r) { r.Copies = 0; }},
        {"A4 with border", [](m3::JobPageInfo& r) { r.OutputPaperSize = 9; r.Frame = 1; }},
        {"unknown paper", [](m3::JobPageInfo& r) { r.OutputPaperSize = 1000; r.Frame = 5; }},
        {"plain draft grey", [](m3::JobPageInfo& r) { r.MediaType = 1; r.PrintQuality = -1; r.Color = 1; }},
        {"special normal", [](m3::JobPageInfo& r) { r.MediaType = 257; r.PrintQuality = -3; r.NupSetting = 4; }},
        {"landscape odd width", [](m3::JobPageInfo& r) { r.Orientation = 2; r.ImageSize = {9, 5}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m3::JobPageInfo record = m3test::photo_page(6, 4);
        c.edit(record);
        ASSERT_EQ(set_job_(&record, nullptr, nullptr), 1);
        Bytes stream;
        append_page(stream, record);
        const m3::stream::Stream s = m3::stream::parse_stream(stream);
        // Exactly one fault: a second would mean that the setting itself upset the header or the
        // end. The message checked below makes sure that the one found is the missing image.
        EXPECT_EQ(s.fault_count(), 1u) << m3::stream::list_diagnostics(s);
        ASSERT_EQ(s.pages.size(), 1u);
        EXPECT_EQ(s.pages[0].page_end->count, 0u);
        EXPECT_NE(s.diagnostics.at(0).message.find("the image data is 0 bytes, shorter than StripByteCounts"),
                  std::string::npos);
    }
}

TEST_F(ModuleStreamTest, PagesOfOneJobFollowEachOther) {
    const m3::JobPageInfo record = m3test::photo_page(0, 0);  // nothing announced, nothing sent
    ASSERT_EQ(set_job_(&record, nullptr, nullptr), 1);
    Bytes stream;
    // The job is set once and the pages follow without another call for it, so the parser has to
    // find three pages in one unbroken stream.
    for (int n = 0; n < 3; ++n) append_page(stream, record);
    const m3::stream::Stream s = m3::stream::parse_stream(stream);
    EXPECT_TRUE(s.ok()) << m3::stream::list_diagnostics(s);
    EXPECT_EQ(s.pages.size(), 3u);
}

}  // namespace
