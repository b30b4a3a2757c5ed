/*
 * Holds the rules for editing a page's image settings on a private copy, so that nothing reaches
 * the preview until accept_into. The setters first check that the control's group is enabled and
 * the value is in range, then write through store, which alone compares old and new and raises
 * changed_. Choosing an effect or restoring the defaults also recomputes the group states, since
 * those depend on the effect in the copy.
 */
#include "cmdlib/preview/adjustment.h"

#include <cstring>
#include <utility>

namespace m3::cmd::preview {

Group slider_group(Slider slider) noexcept {
    switch (slider) {
        case Slider::Brightness: return Group::Brightness;
        case Slider::Saturation: return Group::Saturation;
        case Slider::Contrast: return Group::Contrast;
        case Slider::Edge: break;
    }
    // Edge leaves the switch by break, so this return also covers a value outside the enumeration.
    return Group::Edge;
}

Adjustment::Adjustment(const PreviewSettings& preview, const ImageSettings& opened_with, const GUISetting* gui,
                       std::vector<ColorParam> palette)
    : copy_(preview),
      opened_with_(opened_with),
      groups_(gui != nullptr ? ControlGroups(*gui) : ControlGroups()),
      palette_(std::move(palette)) {
    // The page may open with an effect already set, so the groups it replaces must be greyed
    // before the first display.
    groups_.apply_effect(copy_.image.IP_EffectType);
    selected_cell_ = matching_cell(palette_, copy_.image);
}

// changed_ is never lowered again: moving a setting from 3 to 4 and back to 3 still counts as a
// change on OK.
bool Adjustment::store(std::int8_t& field, std::int8_t value) noexcept {
    if (field == value) {
        return false;
    }
    field = value;
    changed_ = true;
    return true;
}

bool Adjustment::choose_vivid_tone(int item) noexcept {
    if (!usable(Group::VividTone) || item < 0 || item >= kVividToneItems) {
        return false;
    }
    return store(copy_.image.IP_VividTone, static_cast<std::int8_t>(item));
}

bool Adjustment::choose_effect(int item) noexcept {
    if (!usable(Group::Effect) || item < 0 || item >= kEffectItems) {
        return false;
    }
    const bool changed = store(copy_.image.IP_EffectType, static_cast<std::int8_t>(item));
    // Runs even when the item was refused or the same; the states are derived afresh from the
    // copy, so repeating it does no harm.
    groups_.apply_effect(copy_.image.IP_EffectType);
    return changed;
}

bool Adjustment::move_slider(Slider slider, int position) noexcept {
    const auto value = slider_value(slider, position);
    if (!usable(slider_group(slider)) || !value) {
        return false;
    }
    return store(slider_setting(slider, copy_.image), *value);
}

bool Adjustment::set_check(Check check, bool checked) noexcept {
    const Group group = check == Check::White ? Group::White : Group::Noise;
    if (!usable(group)) {
        return false;
    }
    std::int8_t& field = check == Check::White ? copy_.image.IP_White : copy_.image.IP_Noise;
    return store(field, checked ? 1 : 0);
}

bool Adjustment::pick_cell(int cell) noexcept {
    if (!usable(Group::Palette) || cell < 0 || static_cast<std::size_t>(cell) >= palette_.size()) {
        return false;
    }
    // The offsets go into a scratch block first, so that store can compare each with the current
    // value and report a real change.
    ImageSettings next = copy_.image;
    take_offsets(palette_[static_cast<std::size_t>(cell)], next);
    selected_cell_ = cell;
    bool changed = store(copy_.image.IP_Red, next.IP_Red);
    // store stands before the || so that it runs even when an earlier colour has already changed.
    changed = store(copy_.image.IP_Green, next.IP_Green) || changed;
    changed = store(copy_.image.IP_Blue, next.IP_Blue) || changed;
    return changed;
}

bool Adjustment::restore_defaults() noexcept {
    // Compares the whole block, so differences in fields without a control here are undone too.
    // changed_ must rise because the preview may hold values accepted earlier, which OK then has
    // to overwrite.
    const bool changed = std::memcmp(&opened_with_, &copy_.image, sizeof opened_with_) != 0;
    if (changed) {
        copy_.image = opened_with_;
        changed_ = true;
    }
    groups_.apply_effect(copy_.image.IP_EffectType);
    selected_cell_ = matching_cell(palette_, copy_.image);
    return changed;
}

void Adjustment::accept_into(PreviewSettings& preview) const noexcept {
    if (changed_) {
        preview = copy_;
    }
}

int Adjustment::slider_position(Slider slider) const noexcept {
    // The qualifier is needed: inside the class the plain name finds this member and hides the
    // free function.
    return preview::slider_position(slider, slider_setting(slider, copy_.image));
}

std::string Adjustment::slider_label(Slider slider) const {
    return preview::slider_label(slider_setting(slider, copy_.image));
}

}  // namespace m3::cmd::preview
