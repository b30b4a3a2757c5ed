#pragma once
// Which corrections run, decided from the scene tests, the shooting data and the settings.
#include "imageproc/color/color_types.h"

namespace m3::imageproc::color {

enum class HueMode : int { kNone = 0, kFull = 1, kHalf = 2 };

struct Decisions {
    int local_state = 1;  // 0: no local tone correction; 1..3 choose the gain table
    int tone_strength = 1;  // 0, 1 or 2
    bool saturation_boost = false;
    bool white_balance = false;
    bool strong_noise = false;
    HueMode reddish = HueMode::kFull;
    HueMode bluish = HueMode::kFull;
    HueMode greenish = HueMode::kFull;

    friend bool operator==(const Decisions&, const Decisions&) = default;
};

struct SceneResults {
    bool skin = false;
    bool sky = false;
};

// Light sources (tungsten and similar) under which blue is not strengthened.
[[nodiscard]] bool is_warm_light_source(int light_source) noexcept;

[[nodiscard]] Decisions decide(const SceneResults& scene, const ShotFields& shot, const Settings& settings) noexcept;

}  // namespace m3::imageproc::color
