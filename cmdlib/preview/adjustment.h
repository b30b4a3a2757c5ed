#pragma once
// The adjustment dialog without its windows: its own copy of the preview's settings, the
// control groups and palette, and what each control does to the copy. The dialog
// procedure turns messages into these calls and redraws what they say changed.
#include <cstdint>
#include <optional>
#include <vector>

#include "cmdlib/preview/control_groups.h"
#include "cmdlib/preview/page_view.h"
#include "cmdlib/preview/palette.h"
#include "cmdlib/preview/slider_mapping.h"
#include "common/color_param.h"
#include "common/gui_setting.h"

namespace m3::cmd::preview {

inline constexpr int kVividToneItems = 5;
inline constexpr int kEffectItems = 12;

enum class Check { White, Noise };

class Adjustment {
public:
    // `opened_with` is the page's image block as it was when the preview opened: what
    // Default goes back to. A null `gui` (no specification library) hides every group.
    Adjustment(const PreviewSettings& preview, const ImageSettings& opened_with, const GUISetting* gui,
               std::vector<ColorParam> palette);

    const PreviewSettings& settings() const noexcept { return copy_; }
    const ControlGroups& groups() const noexcept { return groups_; }
    const std::vector<ColorParam>& palette() const noexcept { return palette_; }
    std::optional<int> selected_cell() const noexcept { return selected_cell_; }
    bool changed() const noexcept { return changed_; }

    // Each answers whether the setting changed. A control whose group is not enabled
    // changes nothing; values outside a control's range are refused.
    bool choose_vivid_tone(int item) noexcept;
    bool choose_effect(int item) noexcept;
    bool move_slider(Slider slider, int position) noexcept;
    bool set_check(Check check, bool checked) noexcept;
    bool pick_cell(int cell) noexcept;
    // Default: back to the whole block the page had when the preview opened.
    bool restore_defaults() noexcept;

    // OK: the copy goes to the preview's settings only when something changed.
    void accept_into(PreviewSettings& preview) const noexcept;

    int slider_position(Slider slider) const noexcept;
    std::string slider_label(Slider slider) const;

private:
    bool usable(Group group) const noexcept { return groups_.enabled(group); }
    bool store(std::int8_t& field, std::int8_t value) noexcept;

    PreviewSettings copy_;
    ImageSettings opened_with_;
    ControlGroups groups_;
    std::vector<ColorParam> palette_;
    std::optional<int> selected_cell_;
    bool changed_ = false;
};

Group slider_group(Slider slider) noexcept;

}  // namespace m3::cmd::preview
