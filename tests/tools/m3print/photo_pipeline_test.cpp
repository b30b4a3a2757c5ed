// Photos prepared one ahead come out as the same placed, shrunk images as photos prepared
// when their page comes, in order, and a photo that cannot be read fails its own page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "photo_decode.h"
#include "photo_layout.h"
#include "photo_pipeline.h"
#include "photo_scale.h"
#include "picture_write.h"

namespace fs = std::filesystem;

namespace {

// Portrait, so a landscape photo has to be turned to match it.
constexpr EngSize kPostcard{1217, 1784};

class M3PrintPipeline : public ::testing::Test {
  protected:
    fs::path dir = fs::temp_directory_path() / ("m3print-pipeline-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    fs::path jpeg(const std::string& name, int width, int height, int seed) const {
        picture::RgbImage image = picture::blank_image(width, height);
        // The seed sets how fast the values climb and each channel is 50 further on, so a mixed-up
        // photo or channel shows: with seed 3, pixel 1 is 3, 53, 103 before compression.
        for (std::size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = static_cast<std::uint8_t>((i / 3 * static_cast<std::size_t>(seed) + i % 3 * 50) % 251);
        const fs::path file = dir / name;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method must
        // return a path.
        EXPECT_TRUE(picture::write_jpeg(file, image, 90).ok());
        return file;
    }

    // The reference that take() is compared with: decode for the page, place, then shrink to the
    // target's size. Shrinking comes last because the target is known only once the photo is
    // placed.
    static m3print::PlacedPhoto by_hand(const fs::path& file, const m3print::PhotoSetup& setup) {
        auto loaded = m3print::load_photo(file, setup.page);
        EXPECT_TRUE(loaded) << loaded.message();
        m3print::PlacedPhoto placed = m3print::place_photo(std::move(*loaded), setup.page, setup.placement, setup.reversed);
        placed.image = m3print::shrink_to(std::move(placed.image), placed.target.right - placed.target.left,
                                          placed.target.bottom - placed.target.top);
        return placed;
    }
};

TEST_F(M3PrintPipeline, PhotosComeOutAsPreparedOneByOne) {
    // a.jpg and c.jpg are landscape and b.jpg is portrait, and c.jpg is smaller than the page, so
    // the photos differ in whether they need turning or shrinking.
    const std::vector<fs::path> photos = {jpeg("a.jpg", 3000, 2000, 3), jpeg("b.jpg", 1600, 2400, 5),
                                          jpeg("c.jpg", 900, 700, 7)};
    for (const m3print::Placement placement : {m3print::Placement::Fill, m3print::Placement::Fit}) {
        const m3print::PhotoSetup setup{kPostcard, placement, false};
        m3print::PhotoPipeline pipeline(photos, setup);
        for (std::size_t i = 0; i < photos.size(); ++i) {
            const auto got = pipeline.take(i);
            ASSERT_TRUE(got) << got.message();
            const m3print::PlacedPhoto expected = by_hand(photos[i], setup);
            EXPECT_EQ(got->image.width, expected.image.width) << i;
            EXPECT_EQ(got->image.height, expected.image.height) << i;
            EXPECT_TRUE(got->image.pixels == expected.image.pixels) << i;
            EXPECT_EQ(got->target.left, expected.target.left) << i;
            EXPECT_EQ(got->target.bottom, expected.target.bottom) << i;
        }
    }
}

TEST_F(M3PrintPipeline, AnUnreadablePhotoFailsItsPageNamingIt) {
    const fs::path broken = dir / "broken.jpg";
    std::ofstream(broken) << "not a picture";
    // The broken photo stands between two good ones: page 0 must still succeed, and the error must
    // come from take(1).
    const std::vector<fs::path> photos = {jpeg("a.jpg", 800, 600, 3), broken, jpeg("c.jpg", 800, 600, 7)};
    // The third photo is not taken here. The pipeline is local to the test body, so it is
    // destroyed before TearDown removes the files.
    m3print::PhotoPipeline pipeline(photos, {kPostcard, m3print::Placement::Fill, false});
    EXPECT_TRUE(pipeline.take(0));
    const auto failed = pipeline.take(1);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.message().find("broken.jpg"), std::string::npos) << failed.message();
}

// The photo decoded in full for the page's orientation is used for page 1, not read again.
TEST_F(M3PrintPipeline, APhotoDecodedAlreadyIsUsedForTheFirstPage) {
    const fs::path a = jpeg("a.jpg", 600, 400, 3);
    // No page is given, so the full 600 x 400 picture is decoded and later moved into the
    // pipeline.
    auto decoded = m3print::load_photo(a);
    ASSERT_TRUE(decoded);
    fs::remove(a);  // reading it again would fail
    m3print::PhotoPipeline pipeline({a}, {kPostcard, m3print::Placement::Fill, false}, std::move(*decoded));
    const auto got = pipeline.take(0);
    EXPECT_TRUE(got) << got.message();
}

}  // namespace
