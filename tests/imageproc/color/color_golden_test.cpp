// Fingerprints of colour processing's whole output, recorded from the plain per-pixel
// loops: the look-up path in basic and full mode at every vivid tone (local tone on and
// off), tints, the paper textures, the direct path, odd widths, on photo-like content
// and on full-range noise. A change to a kernel that alters one byte shows here.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "color_fixture.h"
#include "imageproc/color/color_processing.h"
#include "imageproc/parallel_rows.h"

namespace {

using namespace m3;
using m3::imageproc::color::testing::Job;
using m3::imageproc::color::testing::Picture;

std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes, std::uint32_t result) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto add = [&](std::uint8_t b) { h = (h ^ b) * 0x100000001b3ull; };
    for (int i = 0; i < 4; ++i) add(std::uint8_t(result >> (8 * i)));
    for (std::uint8_t b : bytes) add(b);
    return h;
}

struct ColorCase {
    const char* name;
    std::uint8_t mode;  // 0 basic, 1 full
    int vivid, effect, white, brightness, contrast;
    int width, height;
    bool noise;  // full-range noise instead of the photo pattern
    std::uint64_t expected;
};

void PrintTo(const ColorCase& c, std::ostream* os) { *os << c.name; }

std::uint64_t run(const ColorCase& c) {
    Picture picture(c.width, c.height);
    if (c.noise) {
        std::uint32_t seed = 4242;
        for (auto& b : picture.bytes()) {
            seed = seed * 1664525u + 1013904223u;
            b = std::uint8_t(seed >> 24);
        }
    } else {
        picture.fill_pattern(7);
        // A bright, saturated corner: the grid's top cells and the clamps.
        for (int y = 0; y < c.height / 3; ++y)
            for (int x = 0; x < c.width / 3; ++x) picture.set(x, y, {250 - (x + y) % 9, 40 + x % 50, 220 - y % 30});
    }
    Job job(picture, c.mode);
    job.settings.IP_VividTone = std::int8_t(c.vivid);
    job.settings.IP_EffectType = std::int8_t(c.effect);
    job.settings.IP_White = std::int8_t(c.white);
    job.settings.IP_Brightness = std::int8_t(c.brightness);
    job.settings.IP_Contrast = std::int8_t(c.contrast);
    const std::uint32_t result = imageproc::color::process_color(job.param);
    return fnv1a(picture.bytes(), result);
}

// clang-format off
const ColorCase kCases[] = {
    {"basic_vivid1_photo", 0, 1, 0, 0, 0, 0, 301, 67, false, 0x82f4d4844efd2531ull},
    {"basic_vivid1_noise", 0, 1, 0, 0, 0, 0, 97, 40, true, 0x01f488d981d6437bull},
    {"full_vivid1_photo", 1, 1, 0, 1, 0, 0, 301, 67, false, 0xdfe31b96dfb000c1ull},
    {"full_vivid2_local_tone_photo", 1, 2, 0, 1, 0, 0, 301, 67, false, 0x4cb41aa3db32832full},
    {"full_vivid2_local_tone_noise", 1, 2, 0, 0, 0, 0, 130, 90, true, 0x4acf98c0a950378cull},
    {"full_vivid3_photo", 1, 3, 0, 1, 0, 0, 257, 70, false, 0xfa89ee304847eb0dull},
    {"full_vivid4_noise", 1, 4, 0, 0, 0, 0, 96, 48, true, 0x832f2d1915d20942ull},
    {"full_vivid2_odd_width", 1, 2, 0, 1, 0, 0, 77, 35, false, 0x0688a2738bc654feull},
    {"full_tint_sepia_noise", 1, 0, 1, 0, 0, 0, 64, 33, true, 0x5816aa4633a14900ull},
    {"full_tint_plus_red_photo", 1, 1, 4, 0, 0, 0, 150, 40, false, 0xfaa52eafd9305068ull},
    {"full_canvas_texture_photo", 1, 1, 7, 0, 0, 0, 200, 60, false, 0xbcee03bd17511bbfull},
    {"full_laid_paper_noise", 1, 0, 9, 0, 0, 0, 120, 50, true, 0x24dccaa721961e46ull},
    {"full_direct_brightness_contrast", 1, 0, 0, 0, 30, 40, 301, 67, false, 0x0afdc3c33dc224c1ull},
    {"full_vivid1_brightness_contrast_noise", 1, 1, 0, 1, -40, 60, 90, 45, true, 0xde73cbf3d9a4f8f5ull},
};
// clang-format on

class ColorGoldenTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorGoldenTest, OutputMatchesTheRecordedFingerprint) {
    const std::uint64_t got = run(GetParam());
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%016llxull", static_cast<unsigned long long>(got));
    EXPECT_EQ(got, GetParam().expected) << GetParam().name << ": " << hex;
}

INSTANTIATE_TEST_SUITE_P(Cases, ColorGoldenTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Pages tall enough for row bands: the same bytes whatever the number of workers.
// clang-format off
const ColorCase kTallCases[] = {
    {"tall_local_tone_photo", 1, 2, 0, 1, 0, 0, 160, 500, false, 0},
    {"tall_local_tone_noise", 1, 2, 0, 0, 0, 0, 90, 420, true, 0},
    {"tall_canvas_texture_photo", 1, 1, 7, 0, 0, 0, 100, 400, false, 0},
};
// clang-format on

class ColorWorkersTest : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { imageproc::set_worker_count(0); }
};

TEST_P(ColorWorkersTest, GiveTheBytesOfOneWorker) {
    for (const ColorCase& c : kTallCases) {
        imageproc::set_worker_count(1);
        const std::uint64_t one = run(c);
        imageproc::set_worker_count(GetParam());
        EXPECT_EQ(run(c), one) << c.name << " with " << GetParam() << " workers";
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, ColorWorkersTest, ::testing::Values(2, 3, 4, 7, 16));

}  // namespace
