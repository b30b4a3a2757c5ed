/*
 * Turns the caller's raw record into checked values that the colour steps can use. open_block
 * comes first: its bounds make the casts to int valid, and its row count feeds block_region.
 * Settings and shooting data are copied out of untyped blocks, and a null block yields defaults
 * instead of a refusal. The copy to Destination needs the window from open_block, because both
 * buffers are walked with its stride.
 */
#include "imageproc/color/block_window.h"

#include <algorithm>
#include <cstring>

#include "common/image_settings.h"
#include "common/shot_info.h"
#include "imageproc/block_rule.h"

namespace m3::imageproc::color {
namespace {

constexpr std::uint16_t kUncalibrated = 0xFFFF;
constexpr std::int32_t kMaxExposureNum = 0x7FFFFF;

// An absent field becomes nullopt, so decide can tell it apart from a stored 0.
template <typename T>
std::optional<int> guarded(std::uint32_t valid, std::uint32_t bit, T value) {
    if ((valid & bit) == 0) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

Settings read_settings(const void* block) noexcept {
    Settings s;
    if (block == nullptr) return s;
    ImageSettings raw;
    // A field added below must lie within these 12 bytes, or its value will not come from the
    // block.
    std::memcpy(&raw, block, 12);  // only the settings bytes; the rest belongs to others
    s.vivid_tone = raw.IP_VividTone;
    s.effect = raw.IP_EffectType;
    s.brightness = raw.IP_Brightness;
    s.saturation = raw.IP_Saturation;
    s.contrast = raw.IP_Contrast;
    s.red = raw.IP_Red;
    s.green = raw.IP_Green;
    s.blue = raw.IP_Blue;
    s.white = raw.IP_White;
    s.edge = raw.IP_Edge;
    s.noise = raw.IP_Noise;
    return s;
}

ShotFields read_shot_info(const void* block) noexcept {
    ShotFields f;
    if (block == nullptr) return f;
    ShotInfo raw;
    // Copying into a local puts no alignment demand on the block pointer.
    std::memcpy(&raw, block, sizeof raw);
    const std::uint32_t v = raw.Valid;
    // The zero test protects the division, and the numerator limit keeps the result in int: at
    // most 8388606 * 100 over 1. An exposure of 1/8 gives 100 / 8 = 12.
    if ((v & kShotExposure) && raw.ExposureDen != 0 && raw.ExposureNum < kMaxExposureNum)
        f.exposure_ratio = static_cast<int>(std::int64_t{raw.ExposureNum} * 100 / raw.ExposureDen);
    f.light_source = guarded(v, kShotLightSource, raw.LightSource);
    // Bit 0 alone decides, so a value of 24 reads as not fired, while a clear guard bit leaves the
    // field empty.
    if (v & kShotFlash) f.flash_fired = (raw.Flash & 1) != 0;
    f.custom_rendered = guarded(v, kShotCustomRendered, raw.CustomRendered);
    f.exposure_mode = guarded(v, kShotExposureMode, raw.ExposureMode);
    f.white_balance = guarded(v, kShotWhiteBalance, raw.WhiteBalance);
    f.scene_type = guarded(v, kShotSceneCaptureType, raw.SceneCaptureType);
    f.gain_control = guarded(v, kShotGainControl, raw.GainControl);
    f.render_hint = guarded(v, kShotRenderHint, raw.RenderHint);
    // Narrowing to 16 bits lets 0xFFFF match even if the field was sign-extended to -1.
    f.uncalibrated_color_space = (v & kShotColorSpace) && static_cast<std::uint16_t>(raw.ColorSpace) == kUncalibrated;
    return f;
}

std::optional<BlockWindow> open_block(const ImageProcParam& p, std::uint32_t& refusal) noexcept {
    refusal = IMGPROC_BAD_SIZE;
    if (p.Source == nullptr || p.Destination == nullptr) return std::nullopt;
    const std::uint32_t rows = rows_to_do(p);
    if (p.Width == 0 || rows == 0 || p.RowLength < 0 || static_cast<std::uint32_t>(p.RowLength) < p.Width)
        return std::nullopt;
    // Keeps the casts to int below in range, and the 64-bit capacity product under 2^63.
    if (p.Width > (1u << 30)) return std::nullopt;
    if (std::uint64_t{p.Capacity} < std::uint64_t{rows} * p.Width * 2) return std::nullopt;
    BlockWindow b;
    b.rows = rows;
    b.image.data = p.Destination;
    // Two bytes per pixel, with the row length made even first: 101 pixels give a stride of 204.
    b.image.stride = std::size_t{round_up_even(static_cast<std::uint32_t>(p.RowLength))} * 2;
    b.image.width = static_cast<int>(p.Width);
    b.image.pairs = static_cast<int>(round_up_even(p.Width) / 2);
    b.image.rows = static_cast<int>(rows);
    return b;
}

// Works in 64 bits so that offset plus size cannot overflow. With FirstRow 16, 8 rows and a region
// of rows 20 to 29, y runs from 20 to 24, giving y0 = 4 and height = 4. No overlap returns the
// empty region.
Region block_region(const ImageProcParam& p, std::uint32_t rows) noexcept {
    Region r;
    if (p.RegionWidth <= 0 || p.RegionHeight <= 0) return r;
    const long long width = p.Width;
    const long long x0 = std::max<long long>(p.RegionX, 0);
    const long long x1 = std::min<long long>(std::int64_t{p.RegionX} + p.RegionWidth, width);
    const long long block_top = p.FirstRow, block_end = std::int64_t{p.FirstRow} + rows;
    const long long y0 = std::max<long long>(p.RegionY, block_top);
    const long long y1 = std::min<long long>(std::int64_t{p.RegionY} + p.RegionHeight, block_end);
    if (x1 <= x0 || y1 <= y0) return r;
    // Start rounds down and end rounds up to even: pixels 3 to 6 become x0 = 2, width = 6. On an
    // odd image width the end may pass the last pixel by one, which the rounded-up pair count
    // covers.
    r.x0 = static_cast<int>(x0 & ~1LL);
    r.width = static_cast<int>((x1 + (x1 & 1)) - r.x0);
    r.y0 = static_cast<int>(y0 - block_top);
    r.height = static_cast<int>(y1 - y0);
    return r;
}

void copy_block_to_destination(const ImageProcParam& p, const BlockWindow& b) noexcept {
    if (p.Source == p.Destination) return;
    // Stops at the last pair, so padding between it and the next row is left as it was.
    const std::size_t row_bytes = static_cast<std::size_t>(b.image.pairs) * 4;
    for (int y = 0; y < b.image.rows; ++y)
        std::memmove(b.image.row(y), p.Source + static_cast<std::size_t>(y) * b.image.stride, row_bytes);
}

}  // namespace m3::imageproc::color
