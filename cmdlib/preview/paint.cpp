/*
 * Draws a preview control from back to front: face, sunken edge, white paper, picture and the
 * printable area's outline. lay_out gives the rectangles, render_page makes the picture at the
 * size of the image rectangle, and bottom_up_bits brings it into the form the bitmap call takes.
 * Without a layout only the framed face appears; without a picture the paper and the outline are
 * still drawn.
 */
#include "cmdlib/preview/paint.h"

#include "cmdlib/preview/layout.h"
#include "host/window/window.h"

namespace m3::cmd::preview {

using namespace host::win;

namespace {

constexpr COLORREF kPaperWhite = rgb(255, 255, 255);
constexpr COLORREF kPrintableRed = rgb(255, 0, 0);

void outline(HDC hdc, const Rect& r) {
    move_to(hdc, r.x, r.y, nullptr);
    line_to(hdc, r.x + r.width - 1, r.y);
    line_to(hdc, r.x + r.width - 1, r.y + r.height - 1);
    line_to(hdc, r.x, r.y + r.height - 1);
    line_to(hdc, r.x, r.y);
}

}  // namespace

std::vector<std::uint8_t> bottom_up_bits(const RgbImage& image, BITMAPINFOHEADER& header) {
    // Rounds a row up to a multiple of 4 bytes: 5 pixels take 15 bytes and get 16, while 4 pixels
    // take 12 and stay so.
    const std::size_t stride = (static_cast<std::size_t>(image.width) * 3 + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> bits(stride * static_cast<std::size_t>(image.height), 0);
    for (int y = 0; y < image.height; ++y) {
        // Row 0 of the picture goes to the end of the buffer, because a positive biHeight means
        // the bottom row comes first.
        std::uint8_t* row = bits.data() + static_cast<std::size_t>(image.height - 1 - y) * stride;
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            row[x * 3] = p[2];
            row[x * 3 + 1] = p[1];
            row[x * 3 + 2] = p[0];
        }
    }
    header = BITMAPINFOHEADER{};
    header.biWidth = image.width;
    header.biHeight = image.height;
    header.biBitCount = 24;
    header.biSizeImage = static_cast<DWORD>(bits.size());
    return bits;
}

void paint_preview(HDC hdc, const RECT& control, const PreviewSession& session, const PreviewSettings& shown,
                   Processing processing, host::ModuleHandle image_library) {
    fill_rect(hdc, control, get_sys_color(COLOR_3DFACE));
    // draw_edge takes a writable rectangle, so it gets a copy; control is still needed for the
    // layout.
    RECT frame = control;
    draw_edge(hdc, &frame, EDGE_SUNKEN, BF_RECT);
    const auto layout =
        lay_out({control.left, control.top, control.width(), control.height()}, session.paper(), session.page());
    if (!layout) {
        return;
    }
    const Rect& paper = layout->paper;
    fill_rect(hdc, {paper.x, paper.y, paper.x + paper.width, paper.y + paper.height}, kPaperWhite);
    const Rect& image = layout->image;
    if (auto picture = render_page(image_library, session.page(), shown, image.width, image.height, processing)) {
        BITMAPINFOHEADER header;
        const auto bits = bottom_up_bits(*picture, header);
        stretch_dib_bits(hdc, image.x, image.y, image.width, image.height, 0, 0, picture->width, picture->height,
                         bits, header);
    }
    set_pen(hdc, PS_DOT, 1, kPrintableRed);
    outline(hdc, layout->printable);
}

}  // namespace m3::cmd::preview
