#pragma once
// A picture through the image library the way a page is printed: RGB to YCbCr 4:2:2, colour
// processing, edge enhancement, and back to RGB for viewing. The library is loaded by
// name through the host loader, so the run uses the module as built.
#include <cstdint>
#include <string>

#include "common/image_settings.h"
#include "common/shot_info.h"
#include "host/result.h"
#include "thumbnail.h"

namespace host {
struct Module;
}

namespace colorlab {

struct PageOptions {
    m3::ImageSettings settings{};
    m3::ShotInfo shot{};
    std::uint8_t color_mode = 1;
    int orientation = 0;
    std::uint32_t reference_width = 0;  // 0: the picture's own width
};

class ImageLibrary {
public:
    // Loads "M3KVCA.DLL" and finds its exports; `error` says what is missing.
    [[nodiscard]] static host::Result<ImageLibrary> load();
    ImageLibrary(ImageLibrary&& other) noexcept;
    ImageLibrary& operator=(ImageLibrary&&) = delete;
    ~ImageLibrary();

    // Processes the picture in place; "" on success.
    [[nodiscard]] std::string process(RgbImage& image, PageOptions options) const;

private:
    using Operation = std::uint32_t (*)(void*);
    ImageLibrary() = default;

    host::Module* module_ = nullptr;
    Operation format_trans_ = nullptr;
    Operation color_processing_ = nullptr;
    Operation edge_ = nullptr;
};

}  // namespace colorlab
