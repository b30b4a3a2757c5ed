#pragma once
// The adjustment dialog's sliders: the setting each one moves, its range, and how a
// setting becomes a slider position and a label and back.
#include <cstdint>
#include <optional>
#include <string>

#include "common/image_settings.h"

namespace m3::cmd::preview {

enum class Slider : int { Brightness, Saturation, Contrast, Edge };

struct SliderRange {
    int low;
    int high;
};

SliderRange slider_range(Slider slider) noexcept;
// The position a setting puts the slider at, clamped into the range.
int slider_position(Slider slider, std::int8_t value) noexcept;
// The setting at a position; nullopt outside the range.
std::optional<std::int8_t> slider_value(Slider slider, int position) noexcept;
// The label beside the slider: the value, three characters wide ("%3d").
std::string slider_label(std::int8_t value);

std::int8_t& slider_setting(Slider slider, ImageSettings& settings) noexcept;
std::int8_t slider_setting(Slider slider, const ImageSettings& settings) noexcept;

}  // namespace m3::cmd::preview
