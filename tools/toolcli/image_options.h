#pragma once
// The image settings as every tool spells them (m3print, m3colorlab, m3bandharness):
// one name, one range and one description each, and what the automatic-correction
// modes and effects really do to a picture.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace m3cli {

enum class ImageSetting { Vivid, Effect, Brightness, Contrast, Saturation, WhiteBalance, Edge, Noise };

struct ImageOptionSpec {
    const char* name;
    ImageSetting setting;
    int low;
    int high;
    const char* help;
};

inline constexpr ImageOptionSpec kImageOptions[] = {
    {"--vivid", ImageSetting::Vivid, 0, 4, "automatic correction mode (below)"},
    {"--effect", ImageSetting::Effect, 0, 11, "effect (below)"},
    {"--brightness", ImageSetting::Brightness, -128, 127, "brightness"},
    {"--contrast", ImageSetting::Contrast, -128, 127, "contrast"},
    {"--saturation", ImageSetting::Saturation, -128, 127, "saturation"},
    {"--white-balance", ImageSetting::WhiteBalance, 0, 1, "automatic white balance off or on"},
    {"--edge", ImageSetting::Edge, 0, 4, "sharpening"},
    {"--noise", ImageSetting::Noise, 0, 1, "noise reduction off or on"},
};

// Short enough for a contact sheet's label.
inline constexpr std::array<const char*, 5> kVividNames = {
    "correction off", "standard", "strong local tone", "vivid colours", "night: less noise"};
inline constexpr std::array<const char*, 12> kEffectNames = {
    "none",           "mauve-grey",      "blue-grey",      "sepia",       "warmer (red cast)",   "cooler (blue cast)",
    "brighter, soft", "canvas texture",  "watercolour",    "laid paper",  "magnified centre",    "shrunk centre"};

// The modes and effects, described in full, for --help.
inline constexpr const char* kImageSettingsHelp =
    "Automatic correction (--vivid): 0 off; 1 standard (tone curve, white balance and\n"
    "  local tone from the picture); 2 strongest local tone, no colour boost; 3 vivid\n"
    "  colours (more saturation, blues and greens enhanced); 4 night shots (strong noise\n"
    "  reduction, no white balance, flatter tone).\n"
    "Effects (--effect): 0 none; 1 mauve-grey monochrome; 2 blue-grey monochrome;\n"
    "  3 sepia monochrome; 4 warmer (a red cast); 5 cooler (a blue cast); 6 brighter and\n"
    "  more saturated with soft focus; 7 canvas texture; 8 watercolour (soft focus, more\n"
    "  saturation, coarse texture); 9 laid-paper texture; 10 magnified centre;\n"
    "  11 shrunk centre.\n"
    "Colour balance (--balance R,G,B): red, green and blue offsets, -128..127 each.\n";

// The byte of an image settings block (the IP_ fields) a setting goes to.
template <typename Settings>
auto ip_field(ImageSetting setting) -> decltype(&Settings::IP_VividTone) {
    switch (setting) {
        case ImageSetting::Vivid: return &Settings::IP_VividTone;
        case ImageSetting::Effect: return &Settings::IP_EffectType;
        case ImageSetting::Brightness: return &Settings::IP_Brightness;
        case ImageSetting::Contrast: return &Settings::IP_Contrast;
        case ImageSetting::Saturation: return &Settings::IP_Saturation;
        case ImageSetting::WhiteBalance: return &Settings::IP_White;
        case ImageSetting::Edge: return &Settings::IP_Edge;
        case ImageSetting::Noise: return &Settings::IP_Noise;
    }
    return &Settings::IP_VividTone;
}

// "R,G,B" with each from -128 to 127.
std::optional<std::array<int, 3>> parse_balance(std::string_view text);
// The same for a callback of `option`: a usage error naming the option when `text` is not one.
std::array<int, 3> balance_or_refuse(const std::string& option, const std::string& text);

}  // namespace m3cli
