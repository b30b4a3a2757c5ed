#pragma once
// The picture of a preview control: the page scaled to the image rectangle through the
// image library, converted and (for the processed previews) corrected with the settings
// being shown, then turned upright.
#include <cstdint>
#include <optional>
#include <vector>

#include "cmdlib/preview/page_view.h"
#include "host/modules.h"

namespace m3::cmd::preview {

// Upright 24-bit picture, rows top to bottom, pixels R, G, B.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    const std::uint8_t* pixel(int x, int y) const noexcept {
        return rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    }
};

enum class Processing { None, WithSettings };

// `width` x `height` is the image rectangle as it lies on screen (multiples of 4).
// Nullopt when the image library or one of its calls is missing or refuses the page:
// the control is then drawn without a picture.
std::optional<RgbImage> render_page(host::ModuleHandle image_library, const PageView& page,
                                    const PreviewSettings& settings, int width, int height, Processing processing);

}  // namespace m3::cmd::preview
