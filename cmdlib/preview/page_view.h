#pragma once
// What the preview needs of the page: its settings, copied so that the dialogs can edit
// them without touching the page until the user accepts, and its pixels, sizes and
// region, read from the page the bands were collected in.
#include <cstdint>
#include <span>

#include "cmdlib/command_library.h"
#include "cmdlib/page_conversion.h"
#include "common/image_settings.h"
#include "common/shot_info.h"

namespace m3::cmd::preview {

// The two blocks the dialogs edit. They hold no pointers; the image library's records
// built for drawing point at these copies, never the other way round.
struct PreviewSettings {
    ShotInfo shot{};
    ImageSettings image{};
};

bool same_settings(const PreviewSettings& a, const PreviewSettings& b) noexcept;

PreviewSettings copy_page_settings(const CommandLibrary& library) noexcept;
// OK in the preview dialog: the copies become the page's settings for its conversion.
void write_back(const PreviewSettings& settings, CommandLibrary& library) noexcept;

// The collected page as the image library sees it: 24-bit pixels, Width x TotalRows,
// portrait (a landscape page lies turned in it), and the part of it the picture covers.
struct PageView {
    std::span<const std::uint8_t> pixels;
    std::int32_t width = 0;
    std::int32_t total_rows = 0;
    Region region{};
    bool landscape = false;
    bool nt_platform = true;
    bool frame = false;  // printed with a border
};

// Nullopt while there is no page to show (none started, or one already converted).
// A page no band reached shows white, as it would print.
std::optional<PageView> view_page(const CommandLibrary& library) noexcept;

}  // namespace m3::cmd::preview
