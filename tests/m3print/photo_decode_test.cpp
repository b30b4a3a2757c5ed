// Large JPEG photos are decoded at the smallest reduced scale that still covers the page;
// anything else is left to the full decoder, and damage is reported, never trusted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "photo_decode.h"
#include "picture_io.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own scratch directory and a way to fill it with JPEGs, so the decoder reads
// real files by path.
class M3PrintDecode : public ::testing::Test {
protected:
    // The process id keeps test binaries that run at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("m3print-decode-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // Uses EXPECT, since ASSERT returns without a value and so cannot be used in a function that
    // returns a path.
    fs::path jpeg(const std::string& name, int width, int height) const {
        bandharness::RgbPicture picture{width, height,
                                        std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
        // Dividing by 3 first gives the three channels of a pixel the same value, so the picture
        // is a grey ramp that repeats after 251 pixels.
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<std::uint8_t>(i / 3 % 251);
        const fs::path file = dir / name;
        EXPECT_EQ(bandharness::write_jpeg(file, picture, 90), "");
        return file;
    }
};

constexpr EngSize kPostcard{1217, 1784};

TEST_F(M3PrintDecode, LargePhotoTakesTheSmallestCoveringScale) {
    struct Case {
        int width, height;
        int expected_width, expected_height;
    };
    // 1/2 covers the page; 3/8 would leave the short side short of 1217.
    for (const Case c : {Case{3000, 4000, 1500, 2000}, Case{4000, 3000, 2000, 1500}, Case{2600, 3800, 1300, 1900}}) {
        // The result has three outcomes: empty leaves the file to the full decoder, a string is an
        // error, and an Image24 is the reduced picture. For 3000x4000, 3/8 would give a short side
        // of 1125.
        const auto decoded = m3print::decode_jpeg_reduced(jpeg("big.jpg", c.width, c.height), kPostcard);
        ASSERT_TRUE(decoded) << c.width;
        ASSERT_TRUE(std::holds_alternative<printrun::Image24>(*decoded)) << std::get<std::string>(*decoded);
        const auto& image = std::get<printrun::Image24>(*decoded);
        EXPECT_EQ(image.width, c.expected_width);
        EXPECT_EQ(image.height, c.expected_height);
        EXPECT_GE(std::min(image.width, image.height), 1217);
    }
}

TEST_F(M3PrintDecode, PhotosNoScaleCanShrinkGoToTheFullDecoder) {
    // Even 7/8 would bring 1300 down to about 1138, below 1217.
    EXPECT_FALSE(m3print::decode_jpeg_reduced(jpeg("page.jpg", 1300, 1900), kPostcard));
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the decoder opens it.
    std::ofstream(dir / "text.jpg") << "not a picture";
    EXPECT_FALSE(m3print::decode_jpeg_reduced(dir / "text.jpg", kPostcard));
    EXPECT_FALSE(m3print::decode_jpeg_reduced(dir / "none.jpg", kPostcard));
}

TEST_F(M3PrintDecode, TruncatedLargePhotoIsAnError) {
    const fs::path whole = jpeg("whole.jpg", 3000, 4000);
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir / "cut.jpg", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const auto decoded = m3print::decode_jpeg_reduced(dir / "cut.jpg", kPostcard);
    // An empty result here would send the damaged file on to the full decoder instead of reporting
    // it.
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(std::holds_alternative<std::string>(*decoded));
}

}  // namespace
