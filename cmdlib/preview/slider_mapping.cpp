/*
 * Converts image settings between stored signed bytes, slider positions and label text. Both
 * conversions take their limits from the same range lookup, so a range and its offset have to
 * change together. A stored value out of range is clamped, while a position out of range is
 * refused.
 */
#include "cmdlib/preview/slider_mapping.h"

#include <algorithm>
#include <cstdio>

namespace m3::cmd::preview {
namespace {

// Brightness, saturation and contrast run over -128..127; the slider starts at 0.
constexpr int kSignedOffset = 128;
constexpr int kEdgeLevels = 4;

bool edge(Slider s) noexcept { return s == Slider::Edge; }

}  // namespace

SliderRange slider_range(Slider slider) noexcept {
    return edge(slider) ? SliderRange{0, kEdgeLevels} : SliderRange{0, 255};
}

int slider_position(Slider slider, std::int8_t value) noexcept {
    const SliderRange r = slider_range(slider);
    // A Brightness of -28 lands at 100; an Edge of 7 passes unshifted and is then clamped to 4.
    const int position = edge(slider) ? value : value + kSignedOffset;
    return std::clamp(position, r.low, r.high);
}

std::optional<std::int8_t> slider_value(Slider slider, int position) noexcept {
    const SliderRange r = slider_range(slider);
    if (position < r.low || position > r.high) {
        return std::nullopt;
    }
    // Position 0 gives -128 and 255 gives 127, so the range test above keeps the cast lossless.
    return static_cast<std::int8_t>(edge(slider) ? position : position - kSignedOffset);
}

std::string slider_label(std::int8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%3d", static_cast<int>(value));
    return text;
}

std::int8_t& slider_setting(Slider slider, ImageSettings& s) noexcept {
    switch (slider) {
        case Slider::Brightness: return s.IP_Brightness;
        case Slider::Saturation: return s.IP_Saturation;
        case Slider::Contrast: return s.IP_Contrast;
        case Slider::Edge: break;
    }
    return s.IP_Edge;
}

std::int8_t slider_setting(Slider slider, const ImageSettings& s) noexcept {
    ImageSettings copy = s;
    return slider_setting(slider, copy);
}

}  // namespace m3::cmd::preview
