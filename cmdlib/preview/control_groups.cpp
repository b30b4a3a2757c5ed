/*
 * Decides which groups of dialog controls are visible and usable. The model's states are cleaned
 * once into base_, and apply_effect derives current_ from them, so changing effects back and forth
 * never loses the original state.
 */
#include "cmdlib/preview/control_groups.h"

namespace m3::cmd::preview {
namespace {

// Labels and value texts are listed with their control so that they are hidden and greyed
// together.
constexpr int kVivid[] = {kVividToneLabel, kVividToneCombo};
constexpr int kBrightness[] = {kBrightnessLabel, kBrightnessSlider, kBrightnessValue};
constexpr int kSaturation[] = {kSaturationLabel, kSaturationSlider, kSaturationValue};
constexpr int kContrast[] = {kContrastLabel, kContrastSlider, kContrastValue};
constexpr int kEdge[] = {kEdgeLabel, kEdgeSlider, kEdgeValue};
constexpr int kPalette[] = {kPaletteLabel, kPaletteControl};
constexpr int kEffect[] = {kEffectLabel, kEffectCombo};
constexpr int kWhite[] = {kWhiteCheck};
constexpr int kNoise[] = {kNoiseCheck};

constexpr Group kReplacedByEffect[] = {Group::Saturation, Group::Contrast, Group::Palette, Group::White};

// Anything but the two shown states becomes hidden, so a record value of 3 or -1 hides its group.
std::int16_t sane(std::int16_t state) noexcept {
    return state == kGuiShownDisabled || state == kGuiShownEnabled ? state : std::int16_t{kGuiHidden};
}

}  // namespace

std::span<const int> group_controls(Group group) noexcept {
    switch (group) {
        case Group::VividTone: return kVivid;
        case Group::Brightness: return kBrightness;
        case Group::Saturation: return kSaturation;
        case Group::Contrast: return kContrast;
        case Group::Edge: return kEdge;
        case Group::Palette: return kPalette;
        case Group::Effect: return kEffect;
        case Group::White: return kWhite;
        case Group::Noise: return kNoise;
    }
    return {};
}

ControlGroups::ControlGroups(const GUISetting& s) noexcept {
    // The order must match the Group enumeration, which indexes the array; ShowColorRGB therefore
    // stands in the Palette place.
    base_ = {sane(s.ShowColorVividTone), sane(s.ShowColorBrightness), sane(s.ShowColorSaturation),
             sane(s.ShowColorContrast),  sane(s.ShowColorEdge),       sane(s.ShowColorRGB),
             sane(s.ShowColorEffect),    sane(s.ShowColorWhite),      sane(s.ShowColorNoise)};
    current_ = base_;
}

void ControlGroups::apply_effect(std::int8_t effect) noexcept {
    for (Group g : kReplacedByEffect) {
        const std::int16_t base = base_[index(g)];
        // With Contrast enabled in base_, effect 3 makes it disabled and effect 0 enables it
        // again; a hidden group stays hidden throughout.
        current_[index(g)] = effect != kNoEffect && base != kGuiHidden ? std::int16_t{kGuiShownDisabled} : base;
    }
}

}  // namespace m3::cmd::preview
