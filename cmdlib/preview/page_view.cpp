/*
 * Moves page data between the command library and the preview. Settings are copied out and later
 * put back as whole blocks, while the pixels are only viewed in the page's own storage, so a
 * PageView is good only while that storage stays as it is.
 */
#include "cmdlib/preview/page_view.h"

#include <cstring>

#include "common/driver_devmode.h"

namespace m3::cmd::preview {

// Compares raw bytes, so any padding inside the blocks counts as well.
bool same_settings(const PreviewSettings& a, const PreviewSettings& b) noexcept {
    return std::memcmp(&a.shot, &b.shot, sizeof a.shot) == 0 && std::memcmp(&a.image, &b.image, sizeof a.image) == 0;
}

PreviewSettings copy_page_settings(const CommandLibrary& library) noexcept {
    PreviewSettings s;
    s.shot = library.page_shot_info();
    s.image = library.page_image_settings();
    return s;
}

void write_back(const PreviewSettings& settings, CommandLibrary& library) noexcept {
    library.replace_page_settings(settings.shot, settings.image);
}

std::optional<PageView> view_page(const CommandLibrary& library) noexcept {
    const PageState& state = library.page_state();
    if (!library.job_set() || !state.page.exists() || state.width <= 0 || state.height <= 0 ||
        state.converted.storage.exists()) {
        return std::nullopt;
    }
    // The sizes are known to be positive here and are widened before multiplying. Rows have no
    // padding: 100 x 50 pixels need 15000 bytes.
    const std::size_t bytes = static_cast<std::size_t>(state.width) * static_cast<std::size_t>(state.height) * 3;
    if (state.page.size() < bytes) {
        return std::nullopt;
    }
    PageView v;
    v.pixels = std::span<const std::uint8_t>(state.page.bytes().data(), bytes);
    v.width = state.width;
    v.total_rows = state.height;
    v.region = processing_region(library.page(), state.width, state.height);
    v.landscape = library.page().Orientation == kLandscape;
    v.nt_platform = library.nt_platform();
    v.frame = library.page().Frame == 1;
    return v;
}

}  // namespace m3::cmd::preview
