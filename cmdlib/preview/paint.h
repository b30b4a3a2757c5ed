#pragma once
// Drawing a preview control: the face and a sunken frame, the paper in white, the
// printable area outlined with a dotted red line, and the page's picture in its place.
#include "cmdlib/preview/render.h"
#include "cmdlib/preview/session.h"
#include "host/window/paint.h"

namespace m3::cmd::preview {

void paint_preview(host::win::HDC hdc, const host::win::RECT& control, const PreviewSession& session,
                   const PreviewSettings& shown, Processing processing, host::ModuleHandle image_library);

// The picture as a bottom-up 24-bit device-independent bitmap (B, G, R, rows padded to
// 4 bytes), ready to be stretched onto a control.
std::vector<std::uint8_t> bottom_up_bits(const RgbImage& image, host::win::BITMAPINFOHEADER& header);

}  // namespace m3::cmd::preview
