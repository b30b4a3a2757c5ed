/*
 * Turns scene results, shooting data and settings into the set of corrections to run. decide works
 * through numbered steps, and within them a later assignment overrides an earlier one, so the
 * order of the lines is the order of priority. Shooting data speaks first, the vivid tone setting
 * can overrule it, and the last two steps reset choices when vivid tone is 0 or an effect is
 * active.
 */
#include "imageproc/color/decisions.h"

namespace m3::imageproc::color {
namespace {

constexpr int kSceneLandscape = 1;
constexpr int kScenePortrait = 2;
constexpr int kSceneNight = 3;
constexpr int kLongExposure = 10;  // exposure ratio above which the picture is noisy

// An absent field matches no value, so missing data does not trigger a rule by itself.
bool is(const std::optional<int>& field, int value) { return field && *field == value; }
bool is_one_of(const std::optional<int>& field, int a, int b) { return is(field, a) || is(field, b); }

}  // namespace

bool is_warm_light_source(int light_source) noexcept {
    switch (light_source) {
        case 3: case 17: case 20: case 21: case 23: return true;
        default: return false;
    }
}

// Starts from the defaults in Decisions, and each step changes just what its conditions cover. For
// example, a landscape with vivid tone 1 and no other data keeps local state 1 and tone strength
// 1, gains the saturation boost and loses the reddish correction.
Decisions decide(const SceneResults& scene, const ShotFields& shot, const Settings& settings) noexcept {
    Decisions d;
    d.white_balance = settings.white == 1;
    const bool skin = scene.skin;
    const auto& scene_type = shot.scene_type;
    // Unknown flash counts as not fired, so render hint 2 turns white balance off only when the
    // flash is known to have fired.
    const bool fired = shot.flash_fired.value_or(false);
    const int vivid = settings.vivid_tone;
    // A portrait, or a standard or unknown scene with a face in it.
    const bool portrait = is(scene_type, kScenePortrait) || (is(scene_type, 0) && skin) || (!scene_type && skin);
    const bool manual = is_one_of(shot.exposure_mode, 1, 2) || is(shot.custom_rendered, 1);

    // 1. Local tone correction.
    if (fired && !is(scene_type, kSceneNight))
        d.local_state = 2;
    else if (portrait)
        d.local_state = 2;
    // Clears the flash and portrait choice, but the vivid tone lines below still win: a manual
    // exposure with vivid tone 2 ends at state 3.
    if (manual || is(shot.render_hint, 1)) d.local_state = 0;
    if (vivid == 2) d.local_state = 3;
    if (vivid == 3 || vivid == 4) d.local_state = 1;

    // 2. Noise.
    d.strong_noise = shot.exposure_ratio > kLongExposure || is_one_of(shot.gain_control, 1, 2) ||
                     is(scene_type, kSceneNight) || vivid == 4;

    // 3. White balance.
    if (is(shot.exposure_mode, 2) || is(shot.white_balance, 1) || is(scene_type, kSceneNight) ||
        is(shot.custom_rendered, 1))
        d.white_balance = false;
    else if (!shot.flash_fired ? is(shot.render_hint, 1) : (is(shot.render_hint, 1) || (is(shot.render_hint, 2) && fired)))
        d.white_balance = false;
    if (vivid == 4) d.white_balance = false;

    // 4. Tone curve.
    if (portrait) d.tone_strength = 2;
    // Placed after the portrait line so that a manual portrait gets strength 0, not 2.
    if (manual) d.tone_strength = 0;
    // State 3 arises only from vivid tone 2, so this relies on step 1 being complete.
    if (d.local_state == 3 || vivid == 4) d.tone_strength = 0;

    // 5. Saturation boost.
    if (is_one_of(scene_type, kSceneLandscape, kSceneNight) || (is(shot.render_hint, 1) && !skin))
        d.saturation_boost = true;
    if (vivid == 2) d.saturation_boost = false;
    if (vivid == 3 || vivid == 4) d.saturation_boost = true;

    // 6. Reddish hues.
    if (is(scene_type, kSceneLandscape) || (is(scene_type, kSceneNight) && !skin))
        d.reddish = HueMode::kNone;
    else if (is(shot.render_hint, 1))
        d.reddish = HueMode::kHalf;
    if (is(shot.custom_rendered, 1)) d.reddish = HueMode::kNone;
    // Comes last so that vivid tone 2 restores the full reddish correction even for a
    // custom-rendered picture.
    if (d.local_state == 3) d.reddish = HueMode::kFull;

    // 7. Bluish hues.
    if (is(scene_type, kSceneNight) || is(shot.custom_rendered, 1) || is(shot.render_hint, 1))
        d.bluish = HueMode::kNone;
    else if ((shot.light_source && is_warm_light_source(*shot.light_source)) || !scene.sky)
        d.bluish = HueMode::kNone;
    // Overrides the missing sky and the warm light source tested above.
    if (vivid == 3) d.bluish = HueMode::kFull;
    if (vivid == 4) d.bluish = HueMode::kNone;

    // 8. Greenish hues.
    if (is(scene_type, kSceneNight) || is(shot.custom_rendered, 1)) d.greenish = HueMode::kNone;
    if (vivid == 3) d.greenish = HueMode::kFull;
    if (vivid == 4) d.greenish = HueMode::kNone;

    // 9. No automatic correction at all.
    if (vivid == 0) {
        // Undoes steps 1 to 8.
        d.local_state = 0;
        d.tone_strength = 0;
        d.saturation_boost = false;
        d.strong_noise = false;
        d.reddish = d.bluish = d.greenish = HueMode::kNone;
        // Restores the user's own choice, even where step 3 had turned it off.
        d.white_balance = settings.white == 1;
    }

    // 10. An effect replaces the automatic colour corrections.
    if (settings.effect != kEffectNone) {
        // Has to follow step 9, which may have just switched white balance back on. Tints also
        // drop the hue corrections, while other effects keep them.
        d.saturation_boost = false;
        d.white_balance = false;
        if (is_tint(settings.effect)) d.reddish = d.bluish = d.greenish = HueMode::kNone;
    }
    return d;
}

}  // namespace m3::imageproc::color
