#pragma once
// Pictures of the preview's dialogs without a window system: the dialog face with each
// preview control drawn as on screen (frame, paper, dotted printable area, the page's
// picture) and the buttons' places, written as PNG. A scripted preview leaves these
// behind so that a run without a person can still be looked at.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "cmdlib/preview/adjustment.h"
#include "cmdlib/preview/geometry.h"
#include "cmdlib/preview/render.h"
#include "cmdlib/preview/session.h"
#include "host/result.h"

namespace m3::cmd::preview {

// Names the folder and file stem the pictures of a scripted preview are written with:
// STEM-<n>-preview.png and STEM-<n>-adjustment.png, n counting every picture.
inline constexpr const char* kPreviewPicturesVariable = "M3_PREVIEW_PICTURES";

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // rows top-down, R, G, B

    Canvas(int w, int h, std::uint32_t colour);
    void fill(const Rect& r, std::uint32_t colour);   // colour 0xRRGGBB
    void sunken(const Rect& r);                        // a two-pixel 3-D edge
    void raised(const Rect& r);
    void dotted(const Rect& r, std::uint32_t colour);  // one pixel on, one off
    void draw(const RgbImage& image, int x, int y);
    std::uint32_t at(int x, int y) const;
};

// The preview control as paint_preview draws it on a window.
void draw_preview_control(Canvas& canvas, const Rect& control, const PreviewSession& session,
                          const PreviewSettings& shown, Processing processing, host::ModuleHandle image_library);

// The two dialogs at their template sizes.
Canvas preview_dialog_picture(const PreviewSession& session, host::ModuleHandle image_library);
Canvas adjustment_dialog_picture(const PreviewSession& session, const Adjustment& adjustment,
                                 host::ModuleHandle image_library);

host::Status write_png(const std::filesystem::path& file, const Canvas& canvas);

}  // namespace m3::cmd::preview
