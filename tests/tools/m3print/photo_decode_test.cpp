// Large JPEG photos are decoded at the smallest reduced scale that still covers the page;
// anything else is decoded in full, and damage is reported, never trusted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "photo_decode.h"
#include "picture_write.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a scratch directory named after the process id, so test processes running side by
// side share no files. TearDown deletes it, so tests can reuse a name such as big.jpg.
class M3PrintDecode : public ::testing::Test {
  protected:
    fs::path dir = fs::temp_directory_path() / ("m3print-decode-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    fs::path jpeg(const std::string& name, int width, int height) const {
        picture::RgbImage image = picture::blank_image(width, height);
        // i / 3 is the pixel's number, so its three samples are equal: a grey ramp that starts
        // again every 251 pixels.
        for (std::size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = static_cast<std::uint8_t>(i / 3 % 251);
        const fs::path file = dir / name;
        EXPECT_TRUE(picture::write_jpeg(file, image, 90).ok());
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
    for (const Case c : {Case{3000, 4000, 1500, 2000}, Case{4000, 3000, 2000, 1500},
                         Case{2600, 3800, 1300, 1900}}) {
        const auto decoded = m3print::load_photo(jpeg("big.jpg", c.width, c.height), kPostcard);
        ASSERT_TRUE(decoded) << decoded.message();
        EXPECT_EQ(decoded.value().width, c.expected_width);
        EXPECT_EQ(decoded.value().height, c.expected_height);
        // The shorter side is compared because a landscape photo is not turned here: 4000 x 3000
        // gives 2000 x 1500, and 1500 must cover the page's 1217.
        EXPECT_GE(std::min(decoded.value().width, decoded.value().height), 1217);
    }
}

TEST_F(M3PrintDecode, PhotosNoScaleCanShrinkAreDecodedInFull) {
    // Even 7/8 would be too small: 1300 shrinks to about 1138, below 1217.
    const auto page_sized = m3print::load_photo(jpeg("page.jpg", 1300, 1900), kPostcard);
    ASSERT_TRUE(page_sized) << page_sized.message();
    EXPECT_EQ(page_sized.value().width, 1300);
    EXPECT_EQ(page_sized.value().height, 1900);
    // Without a page there is nothing to cover, so the size that is halved above keeps its 3000
    // columns.
    const auto without_page = m3print::load_photo(jpeg("big.jpg", 3000, 4000));
    ASSERT_TRUE(without_page) << without_page.message();
    EXPECT_EQ(without_page.value().width, 3000);

    // The temporary stream closes at the end of this statement, so the text is in the file before
    // load_photo reads it.
    std::ofstream(dir / "text.jpg") << "not a picture";
    const auto text = m3print::load_photo(dir / "text.jpg", kPostcard);
    ASSERT_FALSE(text);
    EXPECT_NE(text.message().find("text.jpg"), std::string::npos) << text.message();
    const auto none = m3print::load_photo(dir / "none.jpg", kPostcard);
    ASSERT_FALSE(none);
    EXPECT_NE(none.message().find("none.jpg"), std::string::npos) << none.message();
}

TEST_F(M3PrintDecode, TruncatedLargePhotoIsAnError) {
    const fs::path whole = jpeg("whole.jpg", 3000, 4000);
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keeping the first half leaves a file that still begins as a real JPEG, unlike text.jpg
    // above.
    std::ofstream(dir / "cut.jpg", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const auto decoded = m3print::load_photo(dir / "cut.jpg", kPostcard);
    EXPECT_FALSE(decoded);
}

}  // namespace
