// The band harness prints the bundled sample photo through the built modules for every
// output paper of the model file, portrait and landscape, with and without a border;
// the stream inspector's parser must find each stream whole and its page must show the
// photo as the harness rendered it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "band_renderer.h"
#include "common/device_setting.h"
#include "common/named_code.h"
#include "harness.h"
#include "host/modules.h"
#include "host/paths.h"
#include "page_image.h"
#include "picture_read.h"
#include "stream_parser.h"
#include "support/temp_root.h"

namespace {

namespace fs = std::filesystem;

// One case of the parameterised test: paper code, orientation and border mode.
struct RoundTrip {
    std::int16_t paper;
    bool landscape;
    bool border;
};

// Serves both as the test's name and as part of its output file name, so it must be unique and
// hold just letters and digits. Paper 43, landscape with border, gives Paper43LandscapeBorder.
std::string name_of(const RoundTrip& r) {
    return "Paper" + std::to_string(r.paper) + (r.landscape ? "Landscape" : "Portrait") +
           (r.border ? "Border" : "Borderless");
}

// The output papers the model file offers, asked of the root image's library.
std::vector<std::int16_t> output_papers() {
    host::set_root_directory(m3test::root_image());
    host::ModuleHandle spec = host::load_module(u"M3KVSPEC.DLL");
    std::vector<std::int16_t> codes;
    // Without the library the list is empty and no round trip would be generated; the size check
    // at the end of the file turns that into a failure.
    if (spec == nullptr) {
        return codes;
    }
    auto counts = host::find_export_as<m3::GetDeviceSettingFn>(spec, "GetDeviceSetting");
    auto list = host::find_export_as<m3::EnumOutputPaperInfoFn>(spec, "EnumOutputPaperInfo");
    m3::DeviceSetting setting{};
    // The count is asked first, because the caller supplies the array that the second call fills.
    // Both calls report success as 0.
    if (counts != nullptr && list != nullptr && counts(&setting) == 0 && setting.OutputPaperInfoNum > 0) {
        std::vector<m3::NamedCode> items(static_cast<std::size_t>(setting.OutputPaperInfoNum));
        if (list(setting.OutputPaperInfoNum, items.data()) == 0) {
            for (const m3::NamedCode& item : items) codes.push_back(item.Code);
        }
    }
    host::free_module(spec);
    return codes;
}

// Four cases per paper, so the eight papers checked below make 32 round trips.
std::vector<RoundTrip> all_round_trips() {
    std::vector<RoundTrip> out;
    for (std::int16_t paper : output_papers()) {
        for (bool landscape : {false, true}) {
            for (bool border : {false, true}) {
                out.push_back({paper, landscape, border});
            }
        }
    }
    return out;
}

class HarnessRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(HarnessRoundTripTest, StreamIsWholeAndShowsThePhoto) {
    const RoundTrip& r = GetParam();
    const fs::path out = fs::temp_directory_path() / ("m3roundtrip-" + name_of(r) + ".prn");
    bandharness::HarnessRequest request;
    request.photo = m3test::source_dir() / "samples" / "sample-photo.jpg";
    request.output = out;
    request.root = m3test::root_image();
    request.job.paper = r.paper;
    // The same paper on both sides keeps SourceArea and ImageSize equal, which the pixel
    // comparison below needs: it indexes the rendered page with the decoded page's coordinates.
    request.job.output_paper = r.paper;
    request.job.landscape = r.landscape;
    request.job.border = r.border;
    auto result = bandharness::run_job(request);
    ASSERT_TRUE(result) << result.message();
    const bandharness::HarnessReport& report = *result;

    std::ifstream in(out, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed as soon as it is read, so a failing check further down leaves no file behind.
    fs::remove(out);
    ASSERT_EQ(bytes.size(), report.stream_bytes);
    const m3::stream::Stream stream = m3::stream::parse_stream(bytes);
    for (const auto& d : stream.diagnostics) {
        if (d.severity == m3::stream::Severity::Fault) ADD_FAILURE() << "offset " << d.offset << ": " << d.message;
    }
    ASSERT_EQ(stream.pages.size(), 1u);
    const m3::stream::Page& page = stream.pages[0];
    // The printer image is portrait: a landscape page arrives turned.
    const m3::SizePair image = report.page.ImageSize;
    // A landscape postcard image of 1784 x 1217 is expected as a page of 1217 x 1784.
    const std::uint32_t w = static_cast<std::uint32_t>(r.landscape ? image.Height : image.Width);
    const std::uint32_t h = static_cast<std::uint32_t>(r.landscape ? image.Width : image.Height);
    ASSERT_TRUE(page.tiff.has_value());
    EXPECT_EQ(page.tiff->width, w);
    EXPECT_EQ(page.tiff->height, h);
    // 4:2:2 data takes two bytes a pixel and stores pixels in pairs, so an odd width is padded by
    // one. For 1217 x 1784 that is 1218 * 1784 * 2 = 4345824 bytes.
    EXPECT_EQ(page.image_length, std::size_t(w + (w & 1)) * h * 2);
    ASSERT_TRUE(page.page_end.has_value());
    EXPECT_EQ(page.page_end->count, page.image_length);
    // Stays false when the header has no BORDERLESS line, so a missing line fails like a wrong
    // value.
    bool borderless_line = false;
    for (const auto& line : page.header_lines) {
        if (line.key == "BORDERLESS") borderless_line = line.value == (r.border ? "OFF" : "ON");
    }
    EXPECT_TRUE(borderless_line);

    // With every image setting 0 the decoded page is the rendered page, turned for
    // landscape, up to the chroma the 4:2:2 pairs share.
    auto decoded = m3::stream::decode_page_image(page, bytes);
    ASSERT_TRUE(decoded) << decoded.message();
    const picture::RgbImage& rgb = *decoded;
    auto photo = picture::read_picture(request.photo);
    ASSERT_TRUE(photo) << photo.message();
    const picture::RgbImage& picture = *photo;
    const m3::SizePair source = report.page.SourceArea;
    const bandharness::PageRenderer renderer(picture, source.Width, source.Height, false);
    std::vector<std::uint8_t> rendered;
    renderer.render(0, 0, source.Width, source.Height, rendered);
    double difference = 0;
    for (std::uint32_t y = 0; y < h; ++y) {
        // In landscape the photo is turned a quarter clockwise. With a rendered page of 1784 x
        // 1217, page pixel (0, 0) comes from column 0 of the bottom row, 1216, and page pixel
        // (1216, 0) from column 0 of row 0.
        for (std::uint32_t x = 0; x < w; ++x) {
            // Landscape: page pixel (x, y) is rendered column y, row (rendered height - 1 - x).
            const std::size_t from = r.landscape ? (std::size_t(source.Height - 1 - x) * source.Width + y) * 3
                                                 : (std::size_t(y) * source.Width + x) * 3;
            const std::size_t to = (std::size_t(y) * w + x) * 3;
            for (int k = 0; k < 3; ++k) difference += std::abs(int(rendered[from + k]) - int(rgb.pixels[to + k]));
        }
    }
    // The sum is divided by the number of channel values, so the limit is a mean error of 3 levels
    // out of 255, which leaves room for the shared chroma.
    EXPECT_LT(difference / (double(w) * h * 3), 3.0);
}

INSTANTIATE_TEST_SUITE_P(EveryOutputPaper, HarnessRoundTripTest, ::testing::ValuesIn(all_round_trips()),
                         [](const auto& info) { return name_of(info.param); });

// Also guards the round trips above, which would shrink or vanish unnoticed if the list came back
// short.
TEST(HarnessRoundTrip, TheModelFileOffersOutputPapers) { EXPECT_EQ(output_papers().size(), 8u); }

}  // namespace
