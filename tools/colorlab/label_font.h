#pragma once
// Text labels drawn with FreeType onto an RGB picture.
#include <filesystem>
#include <memory>
#include <string>

#include "host/result.h"
#include "thumbnail.h"

namespace colorlab {

class LabelFont {
public:
    [[nodiscard]] static host::Result<LabelFont> open(const std::filesystem::path& font_file, int pixel_height);
    LabelFont(LabelFont&&) noexcept;
    LabelFont& operator=(LabelFont&&) = delete;
    ~LabelFont();

    // Draws ASCII text with its baseline at (x, baseline), in dark grey, clipped to the picture.
    void draw(RgbImage& image, int x, int baseline, const std::string& text) const;
    [[nodiscard]] int pixel_height() const { return height_; }

private:
    LabelFont() = default;
    struct Face;
    std::unique_ptr<Face> face_;
    int height_ = 0;
};

}  // namespace colorlab
