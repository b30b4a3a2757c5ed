#pragma once
// The Color page: vivid tone, brightness, saturation, contrast, edge, colour balance,
// effect, white and noise switches and the preview switch, with the sample picture
// before and after processing through the image library.
#include <optional>
#include <vector>

#include "settings_page.h"

namespace ui2k {

enum : int {
    kVividList = 3000, kBrightnessSlider = 3001, kSaturationSlider = 3002, kContrastSlider = 3003, kEdgeSlider = 3004,
    kEffectList = 3005, kWhiteCheck = 3006, kNoiseCheck = 3007, kPreviewList = 3008, kDefaultsButton = 3009,
    kBrightnessText = 3012, kSaturationText = 3014, kContrastText = 3016, kEdgeText = 3018, kPalette = 3022,
    kBeforePicture = 3023, kAfterPicture = 3024,
};
inline constexpr int kSampleBitmap = 15000;

// A 24-bit bottom-up sample picture with its rows packed (no padding).
struct Sample {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;
};

// Reads a 24-bit uncompressed device-independent bitmap (40-byte header), honouring the
// padding of each row to 4 bytes; nullopt for anything else or a short buffer.
std::optional<Sample> read_sample(std::span<const std::uint8_t> dib);

class ColorPage : public SettingsPage {
public:
    explicit ColorPage(m3::SheetContext* context) : SettingsPage(m3::kColorSlot, context) {}

    std::intptr_t DialogProc(void* window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) override;
    std::intptr_t OnInitDialog() override;
    void OnCommand(int id, int code) override;
    void ApplyVisibility() override;
    void CreateTooltips() override;
    void LoadControls() override;
    bool StoreControls() override;

    // The sample as it is drawn: unprocessed (before) or through the image library
    // with the current settings (after); empty without a sample.
    std::vector<std::uint8_t> render(bool after) const;
    const std::optional<Sample>& sample() const { return sample_; }
    int selected_cell() const { return selected_cell_; }
    // A click on palette cell `cell` (0 to 80): stores its colour-balance entry.
    void click_cell(int cell);

protected:
    const HelpPair* help_map() const override;

private:
    void on_scroll(int slider, int request);
    void apply_effect_rule();
    void restore_defaults();
    void show_value(int text_id, int value);

    int vivid_state_ = 0, brightness_state_ = 0, saturation_state_ = 0, contrast_state_ = 0, edge_state_ = 0,
        rgb_state_ = 0, effect_state_ = 0, white_state_ = 0, noise_state_ = 0, preview_state_ = 0;
    std::vector<m3::ColorParam> balance_;
    int selected_cell_ = -1;
    std::optional<Sample> sample_;
};

}  // namespace ui2k
