// The decision table: scene results, shooting data and settings against the corrections
// they switch on.
#include "imageproc/color/decisions.h"

#include <gtest/gtest.h>

#include "common/shot_info.h"
#include "imageproc/color/block_window.h"

namespace m3::imageproc::color {
namespace {

using H = HueMode;

// Defaults: automatic mode 1, no shooting data, white balance allowed.
struct DecisionCase {
    // Doubles as the name of the generated test, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    SceneResults scene;
    // Valid holds one guard bit for each item of shooting data; a field whose bit is clear must
    // not count.
    ShotInfo shot;
    Settings settings;
    Decisions expected;
};

// Starts from a zeroed record, sets the guard bits and then lets the callback fill in fields. The
// two are independent on purpose: passing 0 with a filled field builds the case where the data is
// present but not marked valid.
ShotInfo shot(std::uint32_t valid, auto&& fill) {
    ShotInfo s{};
    s.Valid = valid;
    fill(s);
    return s;
}
ShotInfo none() { return ShotInfo{}; }

// Sets white to 1 so that white balance is permitted; a false in the expected column then comes
// from another rule, not from this setting.
Settings vivid(int v, int effect = 0) {
    Settings s;
    s.vivid_tone = v;
    s.effect = effect;
    s.white = 1;
    return s;
}

// state, tone, boost, white balance, strong noise, reddish, bluish, greenish
Decisions d(int state, int tone, bool boost, bool wb, bool noise, H red, H blue, H green) {
    // The braces fill Decisions by position, so this order must match its member order. Swapping
    // two of the bools or two of the hue modes would still compile.
    return {state, tone, boost, wb, noise, red, blue, green};
}

// The first flag is the face result and the second the sky result. kFace sets both, so its rows do
// not lose the blue correction for want of a sky.
constexpr SceneResults kSky{false, true};
constexpr SceneResults kNoSky{false, false};
constexpr SceneResults kFace{true, true};

// Read each row against plain_picture_with_sky, which shows the result without special data. Flash
// = 1 raises the state from 1 to 2 only with its guard bit. An exposure of 1/5 turns strong noise
// on and 1/125 does not, while a numerator of 0x7FFFFF or a zero denominator gives the plain
// result. Some rows combine inputs to fix which one wins: a night scene keeps state 1 although the
// flash fired, and vivid 2 restores the red that a landscape scene switches off.
const DecisionCase kCases[] = {
    {"plain_picture_with_sky", kSky, none(), vivid(1), d(1, 1, false, true, false, H::kFull, H::kFull, H::kFull)},
    {"no_sky_no_blue_rendering", kNoSky, none(), vivid(1), d(1, 1, false, true, false, H::kFull, H::kNone, H::kFull)},
    {"face_without_scene_type", kFace, none(), vivid(1), d(2, 2, false, true, false, H::kFull, H::kFull, H::kFull)},
    {"flash_fired", kSky, shot(kShotFlash, [](ShotInfo& s) { s.Flash = 1; }), vivid(1),
     d(2, 1, false, true, false, H::kFull, H::kFull, H::kFull)},
    {"flash_field_without_guard", kSky, shot(0, [](ShotInfo& s) { s.Flash = 1; }), vivid(1),
     d(1, 1, false, true, false, H::kFull, H::kFull, H::kFull)},
    {"portrait_scene", kSky, shot(kShotSceneCaptureType, [](ShotInfo& s) { s.SceneCaptureType = 2; }), vivid(1),
     d(2, 2, false, true, false, H::kFull, H::kFull, H::kFull)},
    {"landscape_scene", kSky, shot(kShotSceneCaptureType, [](ShotInfo& s) { s.SceneCaptureType = 1; }), vivid(1),
     d(1, 1, true, true, false, H::kNone, H::kFull, H::kFull)},
    {"night_scene_with_flash", kSky,
     shot(kShotSceneCaptureType | kShotFlash, [](ShotInfo& s) { s.SceneCaptureType = 3, s.Flash = 1; }), vivid(1),
     d(1, 1, true, false, true, H::kNone, H::kNone, H::kNone)},
    {"night_scene_with_face_keeps_red", kFace, shot(kShotSceneCaptureType, [](ShotInfo& s) { s.SceneCaptureType = 3; }),
     vivid(1), d(1, 1, true, false, true, H::kFull, H::kNone, H::kNone)},
    {"manual_exposure", kFace, shot(kShotExposureMode, [](ShotInfo& s) { s.ExposureMode = 1; }), vivid(1),
     d(0, 0, false, true, false, H::kFull, H::kFull, H::kFull)},
    {"manual_white_balance_from_exposure_mode_2", kSky, shot(kShotExposureMode, [](ShotInfo& s) { s.ExposureMode = 2; }),
     vivid(1), d(0, 0, false, false, false, H::kFull, H::kFull, H::kFull)},
    {"camera_white_balance_manual", kSky, shot(kShotWhiteBalance, [](ShotInfo& s) { s.WhiteBalance = 1; }), vivid(1),
     d(1, 1, false, false, false, H::kFull, H::kFull, H::kFull)},
    {"custom_rendered", kFace, shot(kShotCustomRendered, [](ShotInfo& s) { s.CustomRendered = 1; }), vivid(1),
     d(0, 0, false, false, false, H::kNone, H::kNone, H::kNone)},
    {"render_hint_1_without_face", kSky, shot(kShotRenderHint, [](ShotInfo& s) { s.RenderHint = 1; }), vivid(1),
     d(0, 1, true, false, false, H::kHalf, H::kNone, H::kFull)},
    {"render_hint_2_with_flash_fired", kSky,
     shot(kShotRenderHint | kShotFlash, [](ShotInfo& s) { s.RenderHint = 2, s.Flash = 1; }), vivid(1),
     d(2, 1, false, false, false, H::kFull, H::kFull, H::kFull)},
    {"render_hint_2_flash_absent", kSky, shot(kShotRenderHint, [](ShotInfo& s) { s.RenderHint = 2; }), vivid(1),
     d(1, 1, false, true, false, H::kFull, H::kFull, H::kFull)},
    {"tungsten_light_turns_blue_off", kSky, shot(kShotLightSource, [](ShotInfo& s) { s.LightSource = 3; }), vivid(1),
     d(1, 1, false, true, false, H::kFull, H::kNone, H::kFull)},
    {"daylight_keeps_blue", kSky, shot(kShotLightSource, [](ShotInfo& s) { s.LightSource = 1; }), vivid(1),
     d(1, 1, false, true, false, H::kFull, H::kFull, H::kFull)},
    {"long_exposure_is_noisy", kSky,
     shot(kShotExposure, [](ShotInfo& s) { s.ExposureNum = 1, s.ExposureDen = 5; }), vivid(1),
     d(1, 1, false, true, true, H::kFull, H::kFull, H::kFull)},
    {"short_exposure", kSky, shot(kShotExposure, [](ShotInfo& s) { s.ExposureNum = 1, s.ExposureDen = 125; }),
     vivid(1), d(1, 1, false, true, false, H::kFull, H::kFull, H::kFull)},
    {"exposure_numerator_out_of_range", kSky,
     shot(kShotExposure, [](ShotInfo& s) { s.ExposureNum = 0x7FFFFF, s.ExposureDen = 1; }), vivid(1),
     d(1, 1, false, true, false, H::kFull, H::kFull, H::kFull)},
    {"exposure_denominator_zero", kSky, shot(kShotExposure, [](ShotInfo& s) { s.ExposureNum = 50; }), vivid(1),
     d(1, 1, false, true, false, H::kFull, H::kFull, H::kFull)},
    {"gain_control", kSky, shot(kShotGainControl, [](ShotInfo& s) { s.GainControl = 2; }), vivid(1),
     d(1, 1, false, true, true, H::kFull, H::kFull, H::kFull)},
    {"vivid_0_is_neutral_but_keeps_white", kFace,
     shot(kShotSceneCaptureType, [](ShotInfo& s) { s.SceneCaptureType = 3; }), vivid(0),
     d(0, 0, false, true, false, H::kNone, H::kNone, H::kNone)},
    {"vivid_2", kSky, none(), vivid(2), d(3, 0, false, true, false, H::kFull, H::kFull, H::kFull)},
    {"vivid_2_restores_red_after_landscape", kSky,
     shot(kShotSceneCaptureType, [](ShotInfo& s) { s.SceneCaptureType = 1; }), vivid(2),
     d(3, 0, false, true, false, H::kFull, H::kFull, H::kFull)},
    {"vivid_3", kNoSky, shot(kShotCustomRendered, [](ShotInfo& s) { s.CustomRendered = 1; }), vivid(3),
     d(1, 0, true, false, false, H::kNone, H::kFull, H::kFull)},
    {"vivid_4", kSky, none(), vivid(4), d(1, 0, true, false, true, H::kFull, H::kNone, H::kNone)},
    {"tint_effect", kSky, none(), vivid(1, 3), d(1, 1, false, false, false, H::kNone, H::kNone, H::kNone)},
    {"texture_effect_keeps_hues", kSky, none(), vivid(1, 7), d(1, 1, false, false, false, H::kFull, H::kFull, H::kFull)},
    {"effect_without_automatic_mode", kSky, none(), vivid(0, 6),
     d(0, 0, false, false, false, H::kNone, H::kNone, H::kNone)},
};

class DecisionTable : public ::testing::TestWithParam<DecisionCase> {};

// Sends each record through read_shot_info first, so the guard bits and value checks are tested
// together with the decision rules.
TEST_P(DecisionTable, GivesTheExpectedCorrections) {
    const DecisionCase& c = GetParam();
    const Decisions got = decide(c.scene, read_shot_info(&c.shot), c.settings);
    const Decisions& e = c.expected;
    // Compared member by member, so a failure names the correction that differs and the remaining
    // ones are still checked.
    EXPECT_EQ(got.local_state, e.local_state);
    EXPECT_EQ(got.tone_strength, e.tone_strength);
    EXPECT_EQ(got.saturation_boost, e.saturation_boost);
    EXPECT_EQ(got.white_balance, e.white_balance);
    EXPECT_EQ(got.strong_noise, e.strong_noise);
    EXPECT_EQ(got.reddish, e.reddish);
    EXPECT_EQ(got.bluish, e.bluish);
    EXPECT_EQ(got.greenish, e.greenish);
}

// Uses the case name in place of an index, so a failing row can be found in the table directly.
INSTANTIATE_TEST_SUITE_P(Cases, DecisionTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Decisions, WhiteBalanceFollowsTheSetting) {
    Settings s = vivid(1);
    // vivid() has already set white to 1, so the refusing case has to clear it.
    s.white = 0;
    // The empty braces stand for no shooting data. Scene and mode are the same in both calls, so
    // the white setting alone flips the result.
    EXPECT_FALSE(decide(kSky, {}, s).white_balance);
    s.white = 1;
    EXPECT_TRUE(decide(kSky, {}, s).white_balance);
}

}  // namespace
}  // namespace m3::imageproc::color
