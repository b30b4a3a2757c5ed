#pragma once
// The adjustment dialog's control groups: which controls belong together, the state the
// model gives each group, and the effect rule that greys out the settings an effect
// replaces.
#include <array>
#include <cstdint>
#include <span>

#include "common/gui_setting.h"

namespace m3::cmd::preview {

enum class Group : int { VividTone, Brightness, Saturation, Contrast, Edge, Palette, Effect, White, Noise };
inline constexpr int kGroupCount = 9;

// The dialog's controls, by their template identifiers.
enum ControlId : int {
    kVividToneCombo = 3000,
    kBrightnessSlider = 3001,
    kSaturationSlider = 3002,
    kContrastSlider = 3003,
    kEdgeSlider = 3004,
    kEffectCombo = 3005,
    kWhiteCheck = 3006,
    kNoiseCheck = 3007,
    kDefaultButton = 3009,
    kVividToneLabel = 3010,
    kBrightnessLabel = 3011,
    kBrightnessValue = 3012,
    kSaturationLabel = 3013,
    kSaturationValue = 3014,
    kContrastLabel = 3015,
    kContrastValue = 3016,
    kEdgeLabel = 3017,
    kEdgeValue = 3018,
    kEffectLabel = 3019,
    kPaletteLabel = 3021,
    kPaletteControl = 3022,
    kPagePreview = 3023,       // processed in the preview dialog, untouched in the adjustment dialog
    kAdjustedPreview = 3024,
    kAdjustButton = 6000,
};

// The controls of a group, in template order.
std::span<const int> group_controls(Group group) noexcept;

// The effect types that keep the colour settings usable.
inline constexpr std::int8_t kNoEffect = 0;

class ControlGroups {
public:
    // Every group hidden: what the dialog shows without a specification library.
    ControlGroups() noexcept { base_.fill(kGuiHidden); current_ = base_; }
    // The states of the model's record; values outside 0..2 count as hidden.
    explicit ControlGroups(const GUISetting& setting) noexcept;

    std::int16_t state(Group group) const noexcept { return current_[index(group)]; }
    bool shown(Group group) const noexcept { return state(group) != kGuiHidden; }
    bool enabled(Group group) const noexcept { return state(group) == kGuiShownEnabled; }
    // A hidden group's setting is left as the job had it.
    bool hidden(Group group) const noexcept { return base_[index(group)] == kGuiHidden; }

    // An effect other than none shows Saturation, Contrast, the palette and White
    // disabled where they are shown at all; none restores the model's states.
    void apply_effect(std::int8_t effect) noexcept;

private:
    static constexpr std::size_t index(Group g) noexcept { return static_cast<std::size_t>(g); }
    std::array<std::int16_t, kGroupCount> base_{};
    std::array<std::int16_t, kGroupCount> current_{};
};

}  // namespace m3::cmd::preview
