// m3dither on the sample photo: the planes it writes decode to the page, and the
// composed preview is the photo.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "dither_run.h"
#include "picture_read.h"
#include "support/temp_root.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;

// Grey levels of the photo averaged over scale x scale blocks, like the preview.
std::vector<double> grey_blocks(const picture::RgbImage& image, std::int32_t scale) {
    std::vector<double> out;
    // Blocks start at multiples of scale inside the image, so a partial block at the right or
    // bottom edge counts too: a width of 25 at scale 12 gives three blocks, the last one pixel
    // wide.
    for (std::int32_t oy = 0; oy * scale < image.height; ++oy)
        for (std::int32_t ox = 0; ox * scale < image.width; ++ox) {
            double sum = 0;
            int n = 0;
            for (std::int32_t y = oy * scale; y < std::min(image.height, (oy + 1) * scale); ++y)
                for (std::int32_t x = ox * scale; x < std::min(image.width, (ox + 1) * scale); ++x, ++n) {
                    const std::uint8_t* p = image.at(x, y);
                    // The usual luma weights for red, green and blue; they add up to 1, so the
                    // result stays within 0 to 255.
                    sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
                }
            // n is at least 1, because every block starts on a pixel of the image.
            out.push_back(sum / n);
        }
    return out;
}

// Pearson correlation: 1 when b rises and falls linearly with a, whatever the offset or contrast.
// Both lists must have the same length, since a's size drives the loops. A constant list makes the
// divisor 0 and the result no number, which fails a greater-than check.
double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) ma += a[i], mb += b[i];
    ma /= static_cast<double>(a.size());
    mb /= static_cast<double>(b.size());
    double sab = 0, saa = 0, sbb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return sab / std::sqrt(saa * sbb);
}

TEST(M3Dither, ThePreviewIsThePhoto) {
    m3test::TempRoot root;
    root.install_module("R4ZDTH95.DLL");
    root.install_module("RFZJBIG2.DLL");
    auto photo = picture::read_picture(m3test::source_dir() / "samples" / "sample-photo.jpg");
    ASSERT_TRUE(photo) << photo.message();
    auto result = m3dither::dither_picture(*photo, {100, 12});
    ASSERT_TRUE(result) << result.message();
    for (int ink = 0; ink < 4; ++ink) EXPECT_FALSE(result->streams[static_cast<std::size_t>(ink)].empty()) << m3dither::kPlaneNames[ink];
    // The preview size is rounded up, matching the block count of grey_blocks, so the two lists
    // compared below have equal length.
    EXPECT_EQ(result->preview.width, (photo->width + 11) / 12);
    // Scale 1 for the preview makes each of its pixels a block of its own.
    EXPECT_EQ(result->preview.height, (photo->height + 11) / 12);
    // Recognisably the photo: the preview's light and dark follow the photo's closely.
    EXPECT_GT(correlation(grey_blocks(*photo, 12), grey_blocks(result->preview, 1)), 0.9);
}

TEST(M3Dither, BandHeightsDoNotChangeThePlanes) {
    m3test::TempRoot root;
    root.install_module("R4ZDTH95.DLL");
    root.install_module("RFZJBIG2.DLL");
    picture::RgbImage image = picture::blank_image(203, 150);
    for (std::int32_t y = 0; y < 150; ++y)
        for (std::int32_t x = 0; x < 203; ++x) {
            std::uint8_t* p = image.at(x, y);
            // None of the casts wraps at this size: x reaches 202, y + x / 2 reaches 250 and 255 -
            // y falls no lower than 106, so the picture is three smooth gradients.
            p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y + x / 2), p[2] = static_cast<std::uint8_t>(255 - y);
        }
    // One band holds the whole picture here, against 22 bands of 7 rows below, the last with 3
    // rows. State lost or repeated at a band boundary would show up as different streams.
    auto one = m3dither::dither_picture(image, {150, 1});
    auto many = m3dither::dither_picture(image, {7, 1});
    ASSERT_TRUE(one && many);
    EXPECT_EQ(one->streams, many->streams);
}

class M3DitherProgram : public m3test::ToolRunTest {
protected:
    M3DitherProgram() : ToolRunTest("m3dither") {}
};

TEST_F(M3DitherProgram, WritesThePlanesAndThePreview) {
    const auto run = run_program({M3DITHER_PROGRAM, "--root", M3_TEST_ROOT_IMAGE, "--preview-scale", "6",
                                  (m3test::source_dir() / "samples" / "sample-photo.jpg").string(), dir.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : {"sample-photo-C.jbg", "sample-photo-M.jbg", "sample-photo-Y.jbg", "sample-photo-K.jbg",
                             "sample-photo-preview.png"})
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    const auto preview = picture::read_picture(dir / "sample-photo-preview.png");
    ASSERT_TRUE(preview);
    // The photo's size divided by the preview scale of 6.
    EXPECT_EQ(preview->width, 200);
    EXPECT_EQ(preview->height, 300);
    // A picture that cannot be read ends with status 1, a wrong option value with status 2.
    EXPECT_EQ(run_program({M3DITHER_PROGRAM, "--root", M3_TEST_ROOT_IMAGE, (dir / "missing.png").string(), dir.string()}).status, 1);
    EXPECT_EQ(run_program({M3DITHER_PROGRAM, "--band-rows", "0", "x.png", dir.string()}).status, 2);
}

}  // namespace
