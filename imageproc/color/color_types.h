#pragma once
// The values colour processing passes between its steps: the decoded settings and shooting
// data, and a view of the YCbCr 4:2:2 rows it works on.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace m3::imageproc::color {

// Bytes 0..10 of the image-settings block (IP_RedEye is not read).
struct Settings {
    int vivid_tone = 0;
    int effect = 0;
    int brightness = 0;
    int saturation = 0;
    int contrast = 0;
    int red = 0;
    int green = 0;
    int blue = 0;
    int white = 0;
    int edge = 0;
    int noise = 0;
};

// Effect types with their own treatment.
enum Effect : int {
    kEffectNone = 0,
    kEffectLastTint = 5,
    kEffectSoftBright = 6,
    kEffectCanvas = 7,
    kEffectWatercolour = 8,
    kEffectLaidPaper = 9,
    kEffectMagnify = 10,
    kEffectShrink = 11,
};

[[nodiscard]] constexpr bool is_tint(int effect) noexcept { return effect >= 1 && effect <= kEffectLastTint; }
[[nodiscard]] constexpr bool is_distortion(int effect) noexcept {
    return effect == kEffectMagnify || effect == kEffectShrink;
}

// The shooting data, each field present only when its guard bit is set.
struct ShotFields {
    int exposure_ratio = 0;  // exposure time x 100, 0 when unknown
    std::optional<int> light_source;
    std::optional<bool> flash_fired;
    std::optional<int> custom_rendered;
    std::optional<int> exposure_mode;
    std::optional<int> white_balance;
    std::optional<int> scene_type;
    std::optional<int> gain_control;
    std::optional<int> render_hint;
    bool uncalibrated_color_space = false;
};

// YCbCr 4:2:2 rows (Y0, Cb, Y1, Cr pairs) of one block, `pairs` pairs a row.
struct YccImage {
    std::uint8_t* data = nullptr;
    std::size_t stride = 0;  // bytes from one row to the next
    int width = 0;           // pixels in a row (the last pair may hold one)
    int pairs = 0;           // pairs in a row: width rounded up to even, halved
    int rows = 0;

    [[nodiscard]] std::uint8_t* row(int y) const noexcept { return data + static_cast<std::size_t>(y) * stride; }
};

// The part of the block that may change: rows y0.. of the block, pixels x0.. of a row.
// x0 and width are even, so the region is made of whole pixel pairs.
struct Region {
    int x0 = 0;
    int y0 = 0;
    int width = 0;
    int height = 0;

    [[nodiscard]] bool empty() const noexcept { return width <= 0 || height <= 0; }
};

}  // namespace m3::imageproc::color
