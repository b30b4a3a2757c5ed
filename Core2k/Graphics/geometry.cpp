/*
 * Turns a paper record into page measures in two stages. page_geometry converts dots to scaled
 * micrometres, and capability_record turns those into the pixel sizes and resolutions the engine
 * reads. Nothing is stored between calls.
 */
#include "geometry.h"

#include <algorithm>

namespace m3::gdrv {
namespace {

constexpr double kRounding = 0.05;
// Device-mode values are 16-bit, but their products are not: results are held to a range
// where the later sums and roundings cannot overflow.
constexpr double kLimit = 1 << 30;

// The clamp comes first because converting a double outside the integer's range is undefined. The
// cast then drops the fraction towards zero.
std::int32_t truncated(double v) { return static_cast<std::int32_t>(std::clamp(v, -kLimit, kLimit)); }
constexpr std::int32_t kGdiInfoVersion = 0x400;
constexpr std::int32_t kRasterPrinter = 2;
constexpr std::int32_t kBitsPerPixel = 24;
constexpr std::int32_t kColourCount = 256;
constexpr std::uint32_t kTextCaps = 0x1F;
constexpr std::int32_t kHalftonePatternSize = 7;
constexpr std::int32_t kHalftoneFlags = 2;

}  // namespace

// Truncates twice, before and after scaling: 1 dot at 600 dpi is 42.33 and becomes 42, and a scale
// of 50 makes it 21.
std::int32_t dots_to_micrometres(std::int64_t dots, std::int32_t dpi, std::int32_t scale) {
    const std::int64_t um = truncated(static_cast<double>(dots) * kMicrometresPerInch / dpi + kRounding);
    return truncated(static_cast<double>(um * scale / 100));
}

std::int32_t micrometres_to_pixels(std::int32_t micrometres, std::int32_t quality) {
    // The small addition recovers what the first truncation lost: 42 micrometres at 600 give
    // 0.992, which would drop to 0 but becomes 1.
    return truncated(static_cast<double>(micrometres) * quality / kMicrometresPerInch + kRounding);
}

PageGeometry page_geometry(const PaperInfo& paper, std::int16_t frame, std::int32_t dpi, std::int32_t scale) {
    const PaperPoint* group = paper_group(paper, frame);
    const PaperPoint physical = group[kPaperPhysicalSize];
    const PaperPoint image = group[kPaperImageSize];
    const PaperPoint offset = group[kPaperImageOffset];
    auto um = [&](std::int64_t dots) { return dots_to_micrometres(dots, dpi, scale); };
    PageGeometry g{};
    g.left = um(offset.x);
    g.top = um(offset.y);
    // Offset and image are added as dots and converted once. At 600 dpi, 2 + 2 dots give 169,
    // while converting each first would give 84 + 84 = 168.
    g.right = um(std::int64_t{offset.x} + image.x);
    g.bottom = um(std::int64_t{offset.y} + image.y);
    g.physical_width = um(physical.x);
    g.physical_height = um(physical.y);
    return g;
}

GDIDefault32 capability_record(const PageGeometry& g, std::int32_t quality, std::int32_t scale) {
    auto px = [&](std::int32_t um) { return micrometres_to_pixels(um, quality); };
    GDIDefault32 caps{};
    caps.Version = kGdiInfoVersion;
    caps.Technology = kRasterPrinter;
    // Negative sizes tell the engine they are micrometres.
    caps.HorzSize = truncated(static_cast<double>(-(std::int64_t{g.right} - g.left) * 100 / scale));
    caps.VertSize = truncated(static_cast<double>(-(std::int64_t{g.bottom} - g.top) * 100 / scale));
    caps.HorzRes = px(g.right - g.left);
    caps.VertRes = px(g.bottom - g.top);
    caps.BitsPixel = kBitsPerPixel;
    caps.Planes = 1;
    caps.NumColors = kColourCount;
    // The sizes above have the scale taken out again while the pixel counts keep it. At quality
    // 600 and scale 50, a width of 12700 reports 25400 micrometres and 300 pixels, which agrees
    // with the 300 set here.
    caps.LogPixelsX = quality * scale / 100;
    caps.LogPixelsY = quality * scale / 100;
    caps.TextCaps = kTextCaps;
    caps.AspectX = quality;
    caps.AspectY = quality;
    // The diagonal is the side times the square root of 2 in integer steps: 600 gives 848.
    caps.AspectXY = quality * 1414 / 1000;
    caps.xStyleStep = 1;
    caps.yStyleStep = 1;
    caps.denStyleStep = quality / 25;
    caps.PhysOffset.x = px(g.left);
    caps.PhysOffset.y = px(g.physical_height - g.bottom);  // the bottom margin
    caps.PhysSize.x = px(g.physical_width);
    caps.PhysSize.y = px(g.physical_height);
    caps.DevicePelsDPI = 0;
    caps.HTPatternSize = kHalftonePatternSize;
    caps.HTOutputFormat = 0;
    caps.HTFlags = kHalftoneFlags;
    return caps;
}

}  // namespace m3::gdrv
