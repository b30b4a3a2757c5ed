// Whole JPEG and PNG files read; one cut short anywhere (the way a broken-off upload
// arrives) is refused, never printed as a partly grey photo.
#include <gtest/gtest.h>

#include <fstream>

#include "picture_read.h"
#include "picture_write.h"

namespace {

namespace fs = std::filesystem;

class PictureCheck : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("picture-check-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        picture::RgbImage picture{64, 48, std::vector<std::uint8_t>(64 * 48 * 3)};
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<std::uint8_t>(i * 7);
        ASSERT_TRUE(picture::write_jpeg(folder / "whole.jpg", picture, 90).ok());
        ASSERT_TRUE(picture::write_png(folder / "whole.png", picture).ok());
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string bytes(const char* name) const {
        std::ifstream in(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path write(const char* name, const std::string& data) const {
        std::ofstream(folder / name, std::ios::binary) << data;
        return folder / name;
    }
    fs::path folder;
};

// The reader's answer as the old check gave it: nothing for a picture that reads, else why not.
std::optional<std::string> check_picture(const fs::path& file) {
    auto read = picture::read_picture(file);
    if (read) return std::nullopt;
    return read.message();
}

TEST_F(PictureCheck, WholePicturesPass) {
    EXPECT_EQ(check_picture(folder / "whole.jpg"), std::nullopt);
    EXPECT_EQ(check_picture(folder / "whole.png"), std::nullopt);
}

TEST_F(PictureCheck, PicturesCutAnywhereAreRefused) {
    for (const char* name : {"whole.jpg", "whole.png"}) {
        const std::string whole = bytes(name);
        for (double part : {0.05, 0.3, 0.7, 0.99}) {
            const auto cut = static_cast<std::size_t>(static_cast<double>(whole.size()) * part);
            EXPECT_NE(check_picture(write("cut", whole.substr(0, cut))), std::nullopt) << name << " cut at " << cut;
        }
    }
}

TEST_F(PictureCheck, AThumbnailsEndMarkerDoesNotMakeACutPhotoWhole) {
    // APP1 holding a complete little JPEG (with its own end marker) before the main image.
    const std::string whole = bytes("whole.jpg");
    std::string thumbnail = bytes("whole.jpg");
    std::string app1 = "\xFF\xE1";
    const std::size_t length = thumbnail.size() + 2;
    app1 += static_cast<char>(length >> 8);
    app1 += static_cast<char>(length & 0xFF);
    app1 += thumbnail;
    const std::string with_thumbnail = whole.substr(0, 2) + app1 + whole.substr(2);
    EXPECT_EQ(check_picture(write("thumb.jpg", with_thumbnail)), std::nullopt);
    EXPECT_NE(check_picture(write("thumb-cut.jpg", with_thumbnail.substr(0, with_thumbnail.size() - 40))), std::nullopt);
}

TEST_F(PictureCheck, OtherFilesAreRefused) {
    EXPECT_NE(check_picture(write("text", "%PDF-1.4\n")), std::nullopt);
    EXPECT_NE(check_picture(write("empty", "")), std::nullopt);
    EXPECT_NE(check_picture(folder / "missing"), std::nullopt);
}

}  // namespace
