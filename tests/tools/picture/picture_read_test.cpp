// Reading photos through the picture library: upright whatever the EXIF orientation,
// converted to sRGB through an embedded profile, CMYK accepted, and hostile headers
// refused before memory is reserved for what they claim.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <filesystem>

#include "picture_fixtures.h"
#include "picture_read.h"
#include "picture_write.h"

namespace fs = std::filesystem;

namespace {

using m3test::Bytes;

// Each test writes a picture file into a scratch directory, reads it back through
// picture::read_picture and compares the result by colour name, by sample value or by error text.
// Files come from the library's own writers, or from m3test where those writers cannot produce the
// case, such as CMYK or a false header. PictureFiles owns the directory and is the base of the
// parameterised fixtures. Results convert to bool, so a test asserts success before it touches
// value() and failure before it searches message().
class PictureFiles : public ::testing::Test {
  protected:
    // The process id keeps parallel runs apart and the test name keeps tests within a run apart. A
    // parameterised test's name contains a slash, which adds a directory level, so SetUp needs
    // create_directories rather than create_directory.
    fs::path dir = fs::temp_directory_path() /
                   ("picture-test-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        // Clears what an earlier process with the same id may have left; a directory that does not
        // exist is no error here.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path file(const std::string& name) const { return dir / name; }
};

using m3test::quadrant_colours;
// In the order quadrant_colours returns: top left, top right, bottom left, bottom right. It is
// what quadrants() draws, so a turn or mirror left in the result changes the list.
const std::vector<std::string> kUpright = {"red", "green", "blue", "white"};

struct OrientationCase {
    int orientation;
    bool big_endian;
};

// PictureFiles already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class Orientation : public PictureFiles, public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(Orientation, StoredPhotoComesOutUpright) {
    const auto [orientation, big_endian] = GetParam();
    // The sides differ on purpose: orientations 5 to 8 are stored as 96 x 64, so a reader that
    // forgets to swap width and height fails the size checks as well as the colours.
    const picture::RgbImage upright = m3test::quadrants(64, 96);
    const picture::RgbImage stored = m3test::stored_as(upright, orientation);
    const Bytes exif = m3test::exif_orientation_block(orientation, big_endian);
    ASSERT_TRUE(picture::write_jpeg(file("photo.jpg"), stored, 95, {.exif = exif, .icc = {}}).ok());

    const auto read = picture::read_picture(file("photo.jpg"));
    ASSERT_TRUE(read) << read.message();
    EXPECT_EQ(read.value().width, 64);
    EXPECT_EQ(read.value().height, 96);
    EXPECT_EQ(quadrant_colours(read.value()), kUpright);
}

// All eight orientations run with little-endian EXIF; 6 and 8 run again big-endian to cover the
// other byte order.
INSTANTIATE_TEST_SUITE_P(EveryOrientation, Orientation,
                         ::testing::Values(OrientationCase{1, false}, OrientationCase{2, false},
                                           OrientationCase{3, false}, OrientationCase{4, false},
                                           OrientationCase{5, false}, OrientationCase{6, false},
                                           OrientationCase{7, false}, OrientationCase{8, false},
                                           OrientationCase{6, true}, OrientationCase{8, true}),
                         [](const auto& info) {
                             // The byte order is part of the name because 6 and 8 occur twice and
                             // gtest needs unique names.
                             return std::to_string(info.param.orientation) +
                                    (info.param.big_endian ? "BigEndian" : "LittleEndian");
                         });

TEST_F(PictureFiles, PngOrientationAndProfileAreHonoured) {
    const picture::RgbImage upright = m3test::quadrants(64, 96);
    // A half turn and the two quarter turns; 6 and 8 are stored 96 pixels wide, so the width check
    // shows that the sides were swapped back.
    for (int orientation : {3, 6, 8}) {
        SCOPED_TRACE(orientation);
        m3test::write_png_with(file("photo.png"), m3test::stored_as(upright, orientation),
                               m3test::exif_orientation_block(orientation), {});
        const auto read = picture::read_picture(file("photo.png"));
        ASSERT_TRUE(read) << read.message();
        EXPECT_EQ(read.value().width, 64);
        EXPECT_EQ(quadrant_colours(read.value()), kUpright);
    }
    // No EXIF block here, so this file tests the iCCP profile alone. Linear 128/255 is 0.502,
    // which sRGB encodes as about 0.737, or 188 of 255.
    m3test::write_png_with(file("linear.png"), picture::blank_image(16, 16, 128), {},
                           m3test::linear_rgb_profile());
    const auto read = picture::read_picture(file("linear.png"));
    ASSERT_TRUE(read) << read.message();
    EXPECT_NEAR(read.value().at(8, 8)[1], 188, 3);
}

TEST_F(PictureFiles, OrientationOutsideOneToEightOrAnUnreadableBlockLeavesThePictureAsStored) {
    // Stored upright already, so any turn made because of a bad tag would show in the colours.
    const picture::RgbImage upright = m3test::quadrants(64, 96);
    // A little-endian TIFF header whose directory offset is 0x7FFFFFFF, far beyond the 14 bytes of
    // the block. The reader has to check the offset before following it, and still deliver the
    // picture.
    const Bytes garbage = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F};
    for (const Bytes& exif :
         {m3test::exif_orientation_block(0), m3test::exif_orientation_block(9), garbage}) {
        ASSERT_TRUE(
            picture::write_jpeg(file("photo.jpg"), upright, 95, {.exif = exif, .icc = {}}).ok());
        const auto read = picture::read_picture(file("photo.jpg"));
        ASSERT_TRUE(read) << read.message();
        EXPECT_EQ(quadrant_colours(read.value()), kUpright);
    }
}

TEST_F(PictureFiles, EmbeddedProfileIsConvertedToSrgb) {
    const picture::RgbImage grey = picture::blank_image(32, 32, 128);
    const Bytes linear = m3test::linear_rgb_profile();
    const Bytes mismatched = m3test::grey_profile();
    // 200 equal bytes, which form no valid ICC header.
    const Bytes broken(200, 0x5A);
    struct Case {
        const char* name;
        Bytes profile;
        int expected;
    };
    // Linear 128/255 is sRGB 188; a profile that is not for RGB samples, or no profile
    // at all, leaves the samples as they are.
    for (const Case& c :
         {Case{"linear", linear, 188}, Case{"none", {}, 128}, Case{"grey profile", mismatched, 128},
          Case{"broken profile", broken, 128}}) {
        SCOPED_TRACE(c.name);
        // The writer has to embed even the broken and the grey profile without complaint,
        // otherwise the reader would never meet them.
        ASSERT_TRUE(
            picture::write_jpeg(file("photo.jpg"), grey, 95, {.exif = {}, .icc = c.profile}).ok());
        const auto read = picture::read_picture(file("photo.jpg"));
        ASSERT_TRUE(read) << read.message();
        // All three channels are checked because grey must stay neutral; the tolerance of 3 allows
        // for JPEG and conversion rounding.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(read.value().at(16, 16)[k], c.expected, 3) << k;
    }
}

// The parameter is the `adobe` argument of write_cmyk_jpeg: true stores the inks inverted with the
// marker.
class Cmyk : public PictureFiles, public ::testing::WithParamInterface<bool> {};

TEST_P(Cmyk, InksBecomeTheirColours) {
    // Cyan, magenta, yellow and black quadrants; pure inks, no profile.
    m3test::write_cmyk_jpeg(
        file("cmyk.jpg"), 64, 64,
        [](std::int32_t x, std::int32_t y, std::uint8_t ink[4]) {
            // The quadrant number doubles as the ink index: x = 40, y = 10 gives 0 + 1 = 1, so
            // only ink[1], magenta, is full. The numbering matches the order of quadrant_colours.
            const int quadrant = (y >= 32 ? 2 : 0) + (x >= 32 ? 1 : 0);
            for (int k = 0; k < 4; ++k)
                ink[k] = k == quadrant ? 255 : 0;
        },
        GetParam());
    const auto read = picture::read_picture(file("cmyk.jpg"));
    ASSERT_TRUE(read) << read.message();
    // The same list holds for both storage forms, so an inversion missed or applied wrongly fails
    // one of the two cases.
    EXPECT_EQ(quadrant_colours(read.value()),
              (std::vector<std::string>{"cyan", "magenta", "yellow", "black"}));
}

INSTANTIATE_TEST_SUITE_P(PlainAndAdobeInverted, Cmyk, ::testing::Bool(), [](const auto& info) {
    return info.param ? std::string("AdobeInverted") : std::string("Plain");
});

struct HostileCase {
    const char* name;
    Bytes bytes;
    bool cover;            // decoded at a reduced scale for a postcard page
    const char* mentions;  // part of the message
};

class HostileHeader : public PictureFiles, public ::testing::WithParamInterface<HostileCase> {};

// The refusal is judged by its message, which must give the case's reason and also name the file.
TEST_P(HostileHeader, IsRefusedBeforeDecoding) {
    const HostileCase& c = GetParam();
    m3test::write_bytes(file("hostile"), c.bytes);
    picture::ReadOptions options;
    // Without a cover size the picture is wanted in full; with one the decoder may reduce it,
    // which takes a different path through the size checks.
    if (c.cover)
        options.cover = picture::ReadOptions::Size{1217, 1784};
    const auto read = picture::read_picture(file("hostile"), options);
    ASSERT_FALSE(read);
    EXPECT_NE(read.message().find(c.mentions), std::string::npos) << read.message();
    EXPECT_NE(read.message().find("hostile"), std::string::npos) << read.message();
}

// Reduced scale does not save a progressive JPEG: 20000 x 20000 shrinks to 2500 x 2500 at 1/8, yet
// the coefficients of the full picture must be kept until the last scan. At two bytes each that is
// 800 MB for the luma alone, hence the message in MB.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileHeader,
    ::testing::Values(
        // In full: more pixels than any photo; at 1/8: a coefficient buffer of gigabytes.
        HostileCase{"ProgressiveHuge", m3test::progressive_jpeg_declaring(60000, 60000), false,
                    "60000 x 60000"},
        HostileCase{"ProgressiveHugeReduced", m3test::progressive_jpeg_declaring(60000, 60000),
                    true, "60000 x 60000 pixels in several scans"},
        HostileCase{"ProgressiveLargeReduced", m3test::progressive_jpeg_declaring(20000, 20000),
                    true, "MB"},
        HostileCase{"BaselineHuge", m3test::baseline_jpeg_declaring(60000, 60000), false,
                    "60000 x 60000"},
        HostileCase{"PngWiderThanAllowed", m3test::png_declaring(100000, 10), false, "PNG"},
        HostileCase{"PngHuge", m3test::png_declaring(20000, 20000), false, "20000 x 20000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureFiles, DecoderMemoryCapHolds) {
    // A real progressive photo whose coefficients need more than a small cap.
    const Bytes real = m3test::progressive_jpeg_declaring(16, 16);
    picture::ReadOptions tight;
    // The luma of 16 x 16 pixels alone has 256 coefficients of two bytes, 512 bytes, so this cap
    // is too small whatever the chroma needs.
    tight.limits.max_decoder_bytes = 256;
    const auto refused = picture::decode_picture(real, tight);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.message().find("more than the 256 bytes allowed"), std::string::npos)
        << refused.message();
    // The same bytes decode under the default limits, which shows that the cap caused the refusal
    // and not a damaged file.
    const auto decoded = picture::decode_picture(real);
    ASSERT_TRUE(decoded) << decoded.message();
    EXPECT_EQ(quadrant_colours(decoded.value()), kUpright);
}

TEST_F(PictureFiles, BadFilesAreRefusedWithTheirName) {
    // Here the declared size is the true one, so the cut made below is the only thing wrong with
    // the JPEG.
    const Bytes jpeg = m3test::baseline_jpeg_declaring(16, 16);
    ASSERT_TRUE(picture::write_png(file("good.png"), m3test::quadrants(40, 30)).ok());
    const Bytes png = m3test::read_bytes(file("good.png"));
    struct Case {
        const char* name;
        Bytes bytes;
        const char* mentions;
    };
    // Empty and text files fail on the missing signature. The cut files keep theirs and fail
    // later: dropping 20 bytes from the PNG removes the 12-byte IEND chunk and 8 bytes of the
    // chunk before it.
    for (const Case& c :
         {Case{"empty", {}, "neither a PNG nor a JPEG"},
          Case{"text", {'h', 'e', 'l', 'l', 'o'}, "neither a PNG nor a JPEG"},
          Case{"cut-jpeg", Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)),
               "broken JPEG"},
          Case{"cut-png", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() - 20)),
               "PNG"}}) {
        m3test::write_bytes(file(c.name), c.bytes);
        const auto read = picture::read_picture(file(c.name));
        ASSERT_FALSE(read) << c.name;
        EXPECT_NE(read.message().find(c.mentions), std::string::npos) << read.message();
        // The case name is also the file name, so this checks that the message says which file was
        // refused.
        EXPECT_NE(read.message().find(c.name), std::string::npos) << read.message();
    }
    const auto missing = picture::read_picture(file("missing.jpg"));
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.message().find("cannot open"), std::string::npos) << missing.message();
}

TEST_F(PictureFiles, PngRoundTripsAndTransparencyLiesOnWhite) {
    const picture::RgbImage image = m3test::quadrants(40, 30);
    ASSERT_TRUE(picture::write_png(file("q.png"), image).ok());
    const auto read = picture::read_picture(file("q.png"));
    ASSERT_TRUE(read) << read.message();
    // PNG is lossless, so the samples must match exactly, unlike the JPEG tests, which compare
    // colour names or allow a tolerance.
    EXPECT_EQ(read.value().pixels, image.pixels);
    // A 4 x 4 picture needs 4 * 4 * 3 = 48 bytes; with 5 the writer must refuse instead of reading
    // past the buffer.
    EXPECT_FALSE(picture::write_png(file("bad.png"), picture::RgbImage{4, 4, Bytes(5)}).ok());

    // A fully transparent black pixel and an opaque one.
    png_image rgba{};
    // libpng's simplified API rejects a png_image whose version is not set; the other fields may
    // stay zero.
    rgba.version = PNG_IMAGE_VERSION;
    rgba.width = 2;
    rgba.height = 1;
    rgba.format = PNG_FORMAT_RGBA;
    const Bytes pixels = {0, 0, 0, 0, 10, 20, 30, 255};
    // A row stride of 0 tells libpng that the rows are packed without padding. The call returns 0
    // on failure.
    ASSERT_NE(
        png_image_write_to_file(&rgba, file("alpha.png").c_str(), 0, pixels.data(), 0, nullptr), 0);
    const auto alpha = picture::read_picture(file("alpha.png"));
    ASSERT_TRUE(alpha) << alpha.message();
    // The transparent pixel becomes the white beneath it, not its stored black; the opaque one
    // keeps its samples.
    EXPECT_EQ(alpha.value().pixels, (Bytes{255, 255, 255, 10, 20, 30}));
}

}  // namespace
