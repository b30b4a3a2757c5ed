/*
 * Draws likenesses of the two dialogs into an RGB buffer, without the window system, and writes
 * such a buffer as a PNG file. Canvas is the drawing surface; its shapes come down to fill, which
 * clips. draw_preview_control places the page with lay_out and render_page, and the two dialog
 * functions add plain shapes for buttons, combos, sliders and palette, without any text. write_png
 * then packs the finished canvas with zlib.
 */
#include "cmdlib/preview/picture.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>

#include "cmdlib/preview/layout.h"

namespace m3::cmd::preview {
namespace {

// Colours are written as 0xRRGGBB, the order in which Canvas::fill takes them apart.
constexpr std::uint32_t kFace = 0xD4D0C8;
constexpr std::uint32_t kHighlight = 0xFFFFFF;
constexpr std::uint32_t kLight = 0xE4E2DC;
constexpr std::uint32_t kShadow = 0x808080;
constexpr std::uint32_t kDarkShadow = 0x404040;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0xFF0000;

// Where the templates of the resource module put their controls.
constexpr Rect kPreviewDialogSize{0, 0, 360, 488};
// Positions are x, y, width and height in pixels from the dialog's top left corner. Layouts are
// computed from these rectangles, so a change here moves and rescales the page as well.
constexpr Rect kPreviewControl{10, 10, 340, 430};
constexpr Rect kPreviewButtons[] = {{10, 452, 110, 26}, {170, 452, 85, 26}, {265, 452, 85, 26}};
constexpr Rect kAdjustmentDialogSize{0, 0, 660, 466};
constexpr Rect kOriginalControl{312, 28, 165, 220};
constexpr Rect kAdjustedControl{485, 28, 165, 220};
constexpr Rect kAdjustmentButtons[] = {{220, 404, 80, 26}, {480, 430, 80, 26}, {570, 430, 80, 26}};
constexpr Rect kCombos[] = {{110, 8, 190, 36}, {110, 52, 190, 36}};
constexpr Rect kSliders[] = {{98, 96, 160, 28}, {98, 130, 160, 28}, {98, 164, 160, 28}, {98, 198, 160, 28}};
constexpr Rect kPaletteControlRect{10, 256, 200, 140};

// The bottom and right lines come last and so own the two corners they share with the top and left
// lines.
void edge(Canvas& c, const Rect& r, std::uint32_t top_left, std::uint32_t bottom_right) {
    c.fill({r.x, r.y, r.width, 1}, top_left);
    c.fill({r.x, r.y, 1, r.height}, top_left);
    c.fill({r.x, r.y + r.height - 1, r.width, 1}, bottom_right);
    c.fill({r.x + r.width - 1, r.y, 1, r.height}, bottom_right);
}

// Appends one PNG chunk: length, type, data and checksum, with the numbers' high byte first. The
// length counts the data alone but the checksum covers the type too, so an empty IEND has length 0
// and a checksum over 4 bytes. The type must have four characters.
void chunk(std::string& out, const char* type, const std::string& data) {
    const auto put32 = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
    };
    put32(static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    put32(static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

// The width is widened first, so the byte count is not worked out in int.
Canvas::Canvas(int w, int h, std::uint32_t colour) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {
    fill({0, 0, w, h}, colour);
}

// Clips to the canvas, so callers may pass rectangles that hang over an edge. With x at -3 and a
// width of 5, only columns 0 and 1 are painted; one wholly outside or without size paints nothing.
void Canvas::fill(const Rect& r, std::uint32_t colour) {
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.width, width), y1 = std::min(r.y + r.height, height);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<std::uint8_t>(colour >> 16);
            p[1] = static_cast<std::uint8_t>(colour >> 8);
            p[2] = static_cast<std::uint8_t>(colour);
        }
    }
}

// Two rings one pixel wide, dark at the top left and light at the bottom right, make the area look
// pressed in. raised turns the shading round.
void Canvas::sunken(const Rect& r) {
    edge(*this, r, kShadow, kHighlight);
    edge(*this, {r.x + 1, r.y + 1, r.width - 2, r.height - 2}, kDarkShadow, kLight);
}

void Canvas::raised(const Rect& r) {
    edge(*this, r, kHighlight, kDarkShadow);
    edge(*this, {r.x + 1, r.y + 1, r.width - 2, r.height - 2}, kLight, kShadow);
}

// Sets every second pixel, counted from the top left corner. For a width of 10 the dots along the
// top are at 0, 2, 4, 6 and 8.
void Canvas::dotted(const Rect& r, std::uint32_t colour) {
    for (int x = r.x; x < r.x + r.width; x += 2) {
        fill({x, r.y, 1, 1}, colour);
        fill({x, r.y + r.height - 1, 1, 1}, colour);
    }
    for (int y = r.y; y < r.y + r.height; y += 2) {
        fill({r.x, y, 1, 1}, colour);
        fill({r.x + r.width - 1, y, 1, 1}, colour);
    }
}

void Canvas::draw(const RgbImage& image, int x, int y) {
    for (int row = 0; row < image.height; ++row) {
        for (int col = 0; col < image.width; ++col) {
            const int cx = x + col, cy = y + row;
            // Each pixel is tested by itself, because a picture may lie partly off the canvas.
            if (cx < 0 || cy < 0 || cx >= width || cy >= height) continue;
            const std::uint8_t* p = image.pixel(col, row);
            std::copy(p, p + 3, &rgb[(static_cast<std::size_t>(cy) * width + cx) * 3]);
        }
    }
}

// The point must lie on the canvas; unlike fill, this does no clipping.
std::uint32_t Canvas::at(int x, int y) const {
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

// Follows the same order as paint_preview, so the outline stays visible over the picture. The
// picture is asked for at the image rectangle's size, which lets draw copy it without scaling.
void draw_preview_control(Canvas& canvas, const Rect& control, const PreviewSession& session,
                          const PreviewSettings& shown, Processing processing, host::ModuleHandle image_library) {
    canvas.fill(control, kFace);
    canvas.sunken(control);
    const auto layout = lay_out(control, session.paper(), session.page());
    if (!layout) {
        return;
    }
    canvas.fill(layout->paper, kWhite);
    const Rect& image = layout->image;
    if (auto picture = render_page(image_library, session.page(), shown, image.width, image.height, processing)) {
        canvas.draw(*picture, image.x, image.y);
    }
    canvas.dotted(layout->printable, kRed);
}

Canvas preview_dialog_picture(const PreviewSession& session, host::ModuleHandle image_library) {
    Canvas c(kPreviewDialogSize.width, kPreviewDialogSize.height, kFace);
    draw_preview_control(c, kPreviewControl, session, session.settings(), Processing::WithSettings, image_library);
    for (const Rect& b : kPreviewButtons) c.raised(b);
    return c;
}

Canvas adjustment_dialog_picture(const PreviewSession& session, const Adjustment& adjustment,
                                 host::ModuleHandle image_library) {
    Canvas c(kAdjustmentDialogSize.width, kAdjustmentDialogSize.height, kFace);
    // Both controls get the same settings and differ only in the processing asked for, so the left
    // one shows the page before the adjustment and the right one after it.
    draw_preview_control(c, kOriginalControl, session, adjustment.settings(), Processing::None, image_library);
    draw_preview_control(c, kAdjustedControl, session, adjustment.settings(), Processing::WithSettings, image_library);
    for (const Rect& b : kCombos) c.sunken(b);
    // Each slider as its groove with the thumb where the setting puts it.
    constexpr Slider kSliderOrder[] = {Slider::Brightness, Slider::Saturation, Slider::Contrast, Slider::Edge};
    // kSliderOrder and kSliders are read with the same index, so their entries must stay in step.
    for (int i = 0; i < 4; ++i) {
        const Rect& s = kSliders[i];
        c.sunken({s.x + 4, s.y + s.height / 2 - 2, s.width - 8, 4});
        const SliderRange range = slider_range(kSliderOrder[i]);
        // The thumb is 8 wide and travels s.width - 16. On a slider 160 wide it starts between 4
        // and 148 from the left and so ends at 156 at most, where the groove ends. In a range of
        // -50 to 50, position 0 gives 4 + 144 * 50 / 100 = 76. The max keeps a range with equal
        // ends from dividing by zero.
        const int x = s.x + 4 + (s.width - 16) * (adjustment.slider_position(kSliderOrder[i]) - range.low) /
                                    std::max(1, range.high - range.low);
        c.fill({x, s.y + 4, 8, s.height - 8}, kFace);
        c.raised({x, s.y + 4, 8, s.height - 8});
    }
    // The palette: a cell for each entry of the model, the chosen one outlined.
    const PaletteGrid grid(kPaletteControlRect.width, kPaletteControlRect.height);
    for (std::size_t i = 0; i < adjustment.palette().size(); ++i) {
        Rect cell = grid.cell(static_cast<int>(i));
        // The grid counts from the control's corner, so the control's place in the dialog is
        // added.
        cell.x += kPaletteControlRect.x;
        cell.y += kPaletteControlRect.y;
        const ColorParam& e = adjustment.palette()[i];
        const auto channel = [](std::uint8_t offset) {
            // Shows an offset as a shift from a light grey of 192: -10 gives 182, while 70 would
            // give 262 and is held at 255.
            return static_cast<std::uint32_t>(std::clamp(192 + static_cast<std::int8_t>(offset), 0, 255));
        };
        c.fill(cell, (channel(e.Red) << 16) | (channel(e.Green) << 8) | channel(e.Blue));
        edge(c, cell, kShadow, kShadow);
        // Drawn over the grey border just made, so the chosen cell ends up with a black one.
        if (adjustment.selected_cell() == static_cast<int>(i)) edge(c, cell, 0x000000, 0x000000);
    }
    for (const Rect& b : kAdjustmentButtons) c.raised(b);
    return c;
}

host::Status write_png(const std::filesystem::path& file, const Canvas& canvas) {
    std::string raw;
    const std::size_t row = static_cast<std::size_t>(canvas.width) * 3;
    raw.reserve((row + 1) * static_cast<std::size_t>(canvas.height));
    for (int y = 0; y < canvas.height; ++y) {
        // PNG wants a filter byte before each row, so a row of 2 pixels takes 7 bytes; that is
        // also why row + 1 is reserved.
        raw.push_back('\0');  // no filter
        raw.append(reinterpret_cast<const char*>(canvas.rgb.data()) + y * row, row);
    }
    // The buffer starts at zlib's upper bound for this input. compress2 puts the real length into
    // packed_size, and the resize below cuts off the rest.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK) {
        return host::Error{"cannot compress the picture for " + file.string()};
    }
    packed.resize(packed_size);
    std::string header;
    for (std::uint32_t v : {static_cast<std::uint32_t>(canvas.width), static_cast<std::uint32_t>(canvas.height)}) {
        for (int s = 24; s >= 0; s -= 8) header.push_back(static_cast<char>((v >> s) & 0xFF));
    }
    // The length is given because the text holds zero bytes and would otherwise end at the first
    // one. With the two sizes the header comes to 13 bytes.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    // A stream that failed to open or to write stays failed, so this one check covers the opening,
    // the writing and the flush.
    if (!out.flush()) {
        return host::Error{"cannot write " + file.string()};
    }
    return {};
}

}  // namespace m3::cmd::preview
