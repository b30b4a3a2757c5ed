// m3print prints photos as they were taken: upright whatever their EXIF orientation, CMYK
// JPEGs in their colours, and a file whose header claims a huge picture is refused with a
// message that names it, before the decoder reserves memory for the claim.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "picture_fixtures.h"
#include "picture_read.h"
#include "picture_write.h"
#include "neutral_image.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

using m3test::kNeutralImage;
using m3test::RunResult;

// Gives the tests below a way to run a chosen program and to get a printed photo back as pixels,
// with all files kept in the test folder.
class M3PrintPicture : public m3test::ToolRunTest {
  protected:
    M3PrintPicture() : ToolRunTest("m3print-picture") {}

    // The program is a parameter because the huge-size test also runs the band harness. The
    // arguments are taken by value, so putting the program in front leaves the caller's list
    // alone.
    RunResult run(const std::string& program, std::vector<std::string> args) const {
        args.insert(args.begin(), program);
        return run_program(args);
    }

    // The page as the printer receives it, decoded from the stream.
    picture::RgbImage printed(const fs::path& photo) const {
        std::vector<std::string> args = {"--root", M3PRINT_ROOT};
        args.insert(args.end(), kNeutralImage.begin(), kNeutralImage.end());
        for (const std::string& a :
             {std::string("--output"), (dir / "job.prn").string(), std::string("--preview-prefix"),
              (dir / "page").string(), photo.string()}) {
            args.push_back(a);
        }
        const RunResult r = run(M3PRINT_PROGRAM, args);
        EXPECT_EQ(r.status, 0) << r.err;
        // The pixels come from the preview of the first page, page-1.png, while job.prn is written
        // but not read.
        auto page = picture::read_picture(dir / "page-1.png");
        EXPECT_TRUE(page) << page.message();
        // A failed read has already been recorded, and the empty image makes the caller's own
        // checks fail instead of crashing on a missing value.
        return page ? std::move(page.value()) : picture::RgbImage{};
    }
};

using m3test::quadrant_colours;

// The parameter is the EXIF orientation value written into the photo.
class M3PrintOrientation : public M3PrintPicture, public ::testing::WithParamInterface<int> {};

// Stores an upright picture the way a camera with this orientation would and tags it to match. If
// the program applies the tag, all values give the same upright page.
TEST_P(M3PrintOrientation, PhotoPrintsUpright) {
    const int orientation = GetParam();
    const picture::RgbImage upright = m3test::quadrants(400, 600);
    const m3test::Bytes exif = m3test::exif_orientation_block(orientation);
    const fs::path photo = dir / "phone.jpg";
    ASSERT_TRUE(picture::write_jpeg(photo, m3test::stored_as(upright, orientation), 95,
                                    {.exif = exif, .icc = {}})
                    .ok());
    const picture::RgbImage page = printed(photo);
    // Colours alone would not show a page laid out sideways, so the shape is checked too.
    EXPECT_LT(page.width, page.height);
    EXPECT_EQ(quadrant_colours(page), (std::vector<std::string>{"red", "green", "blue", "white"}));
}

// The end of Range is exclusive, so this runs the eight EXIF orientations, 1 to 8.
INSTANTIATE_TEST_SUITE_P(EveryExifOrientation, M3PrintOrientation, ::testing::Range(1, 9));

// The parameter goes straight to write_cmyk_jpeg and selects one of its two ways of storing the
// inks.
class M3PrintCmyk : public M3PrintPicture, public ::testing::WithParamInterface<bool> {};

TEST_P(M3PrintCmyk, InksPrintInTheirColours) {
    const fs::path photo = dir / "cmyk.jpg";
    m3test::write_cmyk_jpeg(
        photo, 400, 600,
        [](std::int32_t x, std::int32_t y, std::uint8_t ink[4]) {
            // Numbers the quadrants by row, then column: (250, 100) gives 0 + 1 = 1. That number
            // is also the ink's index, so this pixel is full magenta with the other three inks at
            // 0.
            const int quadrant = (y >= 300 ? 2 : 0) + (x >= 200 ? 1 : 0);
            for (int k = 0; k < 4; ++k)
                ink[k] = k == quadrant ? 255 : 0;
        },
        GetParam());
    // Both storage forms must print alike; reading inverted inks as plain ones would turn each
    // quadrant into its opposite.
    EXPECT_EQ(quadrant_colours(printed(photo)),
              (std::vector<std::string>{"cyan", "magenta", "yellow", "black"}));
}

INSTANTIATE_TEST_SUITE_P(PlainAndAdobeInverted, M3PrintCmyk, ::testing::Bool());

// The claim of a 60000 x 60000 progressive JPEG, in every tool and decoding mode.
TEST_F(M3PrintPicture, HugeDeclaredSizeIsRefusedByEveryTool) {
    const fs::path bomb = dir / "bomb.jpg";
    // Decoded as RGB, the claimed size would need 60000 x 60000 x 3 bytes, about 10.8 GB, so the
    // refusal has to come from the header alone.
    m3test::write_bytes(bomb, m3test::progressive_jpeg_declaring(60000, 60000));
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> args;
    };
    const std::string out = (dir / "never.prn").string();
    // The harness takes the photo and output as leading positional arguments, unlike m3print. All
    // cases share one output path that none may create.
    for (const Case& c :
         {Case{"auto",
               M3PRINT_PROGRAM,
               {"--root", M3PRINT_ROOT, "--orientation", "auto", "--output", out, bomb.string()}},
          Case{"portrait",
               M3PRINT_PROGRAM,
               {"--root", M3PRINT_ROOT, "--orientation", "portrait", "--output", out,
                bomb.string()}},
          Case{"harness", M3BANDHARNESS_PROGRAM, {bomb.string(), out, "--root", M3PRINT_ROOT}}}) {
        SCOPED_TRACE(c.name);
        const RunResult r = run(c.program, c.args);
        // Status 1 is the code for a bad file, as opposed to 2 for a bad command line.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("bomb.jpg"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("60000 x 60000"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

}  // namespace
