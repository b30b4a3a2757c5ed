/*
 * Draws a settings page into an RGB picture and writes it as PNG, without any window.
 * write_page_png sizes a Canvas from the page's row table, draws the visible controls from top to
 * bottom with draw_row, then adds what belongs to that page: the list, the colour sample and
 * palette, or the paper preview with its summary. Control states come from the dialog, while
 * samples, previews and summaries come from the page objects in the sheet's context. A running y
 * carries the position from one part to the next. Missing fonts, bitmaps or controls leave gaps in
 * the picture but raise no error.
 */
#include "page_picture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "color_page.h"
#include "host/modules.h"
#include "host/window/resources.h"
#include "picture_write.h"
#include "resources.h"
#include "settings_script.h"
#include "setup_page.h"

namespace m3settings {
namespace {

// If this font can't be opened, Canvas::text draws nothing and returns 0, and the picture is still
// written with its boxes and fills.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kWidth = 520;

struct Colour {
    std::uint8_t r, g, b;
};
constexpr Colour kFace{240, 240, 240}, kText{0, 0, 0}, kGrey{150, 150, 150}, kWhite{255, 255, 255},
    kFrame{120, 120, 120}, kAccent{40, 90, 200}, kPaperArea{192, 255, 255}, kBand{220, 0, 0};

// Owns the image and the FreeType handles behind its text. It can't be copied, because two copies
// would release the same handles twice. The drawing methods clip to the image, so callers may pass
// positions that lie partly or wholly outside.
class Canvas {
public:
    Canvas(int width, int height) : image_(picture::blank_image(width, height)) { fill(0, 0, width, height, kFace); }
    ~Canvas() {
        // The face belongs to the library, so it has to be released first. Both handles stay null
        // if no text was ever drawn.
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void fill(int x, int y, int w, int h, Colour c) {
        // The bounds are clipped before the loop, so a rectangle outside the image, or one with no
        // width or height, draws nothing.
        for (int j = std::max(0, y); j < std::min(image_.height, y + h); ++j) {
            for (int i = std::max(0, x); i < std::min(image_.width, x + w); ++i) {
                std::uint8_t* p = image_.at(i, j);
                p[0] = c.r, p[1] = c.g, p[2] = c.b;
            }
        }
    }
    void frame(int x, int y, int w, int h, Colour c) {
        // The lines lie inside the rectangle: a width of 21 at x = 12 puts the right line at
        // column 32.
        fill(x, y, w, 1, c), fill(x, y + h - 1, w, 1, c), fill(x, y, 1, h, c), fill(x + w - 1, y, 1, h, c);
    }
    // Text with its baseline at y; returns the advance.
    int text(int x, int y, std::string_view s, Colour c, int size = 13) {
        if (!font_ready()) return 0;
        // A width of 0 tells FreeType to use the same value as the height.
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size));
        int pen = x;
        // Each byte is taken as one character code. The unsigned type keeps bytes above 127 from
        // turning into negative codes.
        for (unsigned char ch : s) {
            // A character that can't be loaded is left out and doesn't move the pen.
            if (FT_Load_Char(face_, ch, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = face_->glyph;
            for (unsigned row = 0; row < g->bitmap.rows; ++row) {
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    const int a = g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col];
                    // bitmap_left and bitmap_top place the glyph relative to the pen and the
                    // baseline; the top counts upwards, hence the subtraction from y.
                    const int px = pen + g->bitmap_left + static_cast<int>(col), py = y - g->bitmap_top + static_cast<int>(row);
                    if (a == 0 || px < 0 || py < 0 || px >= image_.width || py >= image_.height) continue;
                    std::uint8_t* p = image_.at(px, py);
                    // The glyph's coverage a mixes ink and background. Black ink with a = 128 on
                    // the face grey 240 gives 240 * 127 / 255 = 119.
                    p[0] = static_cast<std::uint8_t>((p[0] * (255 - a) + c.r * a) / 255);
                    p[1] = static_cast<std::uint8_t>((p[1] * (255 - a) + c.g * a) / 255);
                    p[2] = static_cast<std::uint8_t>((p[2] * (255 - a) + c.b * a) / 255);
                }
            }
            // FreeType gives the advance in 64ths of a pixel, so 512 moves the pen by 8. Any
            // fraction is dropped for each glyph.
            pen += static_cast<int>(g->advance.x >> 6);
        }
        return pen - x;
    }
    // Bottom-up BGR rows.
    void bgr(int x, int y, int w, int h, const std::vector<std::uint8_t>& pixels) {
        // A buffer too short for w by h pixels of three bytes is not drawn at all, which keeps the
        // reads below within bounds. Rows are expected without padding.
        if (pixels.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3) return;
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                // Turns the row order round and swaps blue and red. In a 2 by 2 picture the top
                // right pixel (j = 0, i = 1) is read from byte (1 * 2 + 1) * 3 = 9.
                const std::uint8_t* s = pixels.data() + (static_cast<std::size_t>(h - 1 - j) * static_cast<std::size_t>(w) + static_cast<std::size_t>(i)) * 3;
                fill(x + i, y + j, 1, 1, Colour{s[2], s[1], s[0]});
            }
        }
    }
    // Top-down 0xAARRGGBB pixels, blended by their alpha.
    void argb(int x, int y, const host::win::ResourceImage& image) {
        for (int j = 0; j < image.height; ++j) {
            for (int i = 0; i < image.width; ++i) {
                const std::uint32_t v = image.argb[static_cast<std::size_t>(j) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(i)];
                const int a = static_cast<int>(v >> 24);
                // Fully transparent pixels and those outside the canvas are skipped before at() is
                // called, since the blend below writes straight into the image.
                if (a == 0 || x + i < 0 || y + j < 0 || x + i >= image_.width || y + j >= image_.height) continue;
                std::uint8_t* p = image_.at(x + i, y + j);
                const int rgb[3] = {static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v & 0xFF)};
                // The colour is weighted by its alpha here, so the pixels must not be
                // premultiplied. 0x80FF0000 on white gives red 255 and green and blue 127.
                for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>((p[k] * (255 - a) + rgb[k] * a) / 255);
            }
        }
    }
    const picture::RgbImage& image() const { return image_; }

private:
    // Opens the font at the first text drawn and keeps it for the life of the canvas. If only the
    // face fails, the library is kept and the next call tries the face again.
    bool font_ready() {
        if (face_) return true;
        if (!library_ && FT_Init_FreeType(&library_) != 0) return false;
        return FT_New_Face(library_, kFontFile, 0, &face_) == 0;
    }
    picture::RgbImage image_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// Ties a control's identifier to the label drawn for it. An empty label makes draw_row show the
// control's own text if it is of a kind without a case there.
struct Row {
    int id;
    const char* label;
};

// The rows of each page, in the order a person reads them.
std::vector<Row> rows_of(int template_id) {
    // The identifiers must match those of the page's controls, since write_page_png silently skips
    // a row whose control is not found. The number of rows also sets the picture's height.
    // Template 500, the About page, takes the default case.
    switch (template_id) {
        case 100:
            return {{1000, "Paper size"}, {1001, "Paper in printer"}, {1002, "Keep proportions"}, {1003, "Media type"},
                    {1004, "Quality"}, {1005, "Portrait"}, {1006, "Landscape"}, {1007, "Copies"}, {1009, "Collate"},
                    {1010, "Reverse order"}, {1011, "Colour"}, {1012, "Greyscale"}, {1013, "With border"},
                    {1014, "Borderless"}};
        case 200:
            return {{1000, "Paper size"}, {1001, "Paper in printer"}, {1002, "Keep proportions"},
                    {2000, "Pages per sheet"}, {2001, "Page order"}, {2002, "Page border"}};
        case 300:
            return {{3000, "Vivid tone"}, {3001, "Brightness"}, {3002, "Saturation"}, {3003, "Contrast"},
                    {3004, "Sharpness"}, {3005, "Effect"}, {3006, "Auto white balance"}, {3007, "Noise reduction"},
                    {3008, "Preview"}};
        case 400:
            return {{4000, "Status"}, {4004, ""}, {4001, "Maintenance"}, {4005, ""}, {4002, "Home page"}, {4006, ""}};
        default:
            return {{5002, ""}, {5004, ""}, {5005, ""}};
    }
}

// The height of a row and the column where values start, both in pixels.
constexpr int kRow = 24, kValueX = 170;

// A bitmap of the resource module, or null.
const host::win::ResourceImage* resource_bitmap(int id) {
    // The module is loaded once per process, on the first call. The pointers returned lead into
    // its resource table, so callers must not free them.
    static host::ModuleHandle module = host::load_module(u"M3KVRC32.DLL");
    auto table_of = host::find_export_as<host::win::GetResourceTableFn>(module, host::win::kResourceTableExport);
    const host::win::ResourceTable* table = table_of ? table_of() : nullptr;
    if (table == nullptr) return nullptr;
    for (std::uint32_t i = 0; i < table->bitmap_count; ++i) {
        if (table->bitmaps[i].id == id) return &table->bitmaps[i];
    }
    return nullptr;
}

// Draws one control in the row whose top is y, with its text on a baseline 16 pixels lower.
// Disabled controls are drawn in grey.
void draw_row(Canvas& c, const ui2k::Control& control, const char* label, int y) {
    const Colour ink = control.enabled ? kText : kGrey;
    const int base = y + 16;
    switch (control.kind) {
        case ui2k::ControlKind::CheckBox:
        case ui2k::ControlKind::RadioButton:
            c.fill(12, y + 5, 13, 13, kWhite);
            c.frame(12, y + 5, 13, 13, ink);
            // The mark is 7 pixels wide in a box of 13, which leaves 3 on each side. Radio buttons
            // get the same square shape.
            if (control.check == ui2k::kChecked) c.fill(15, y + 8, 7, 7, control.enabled ? kAccent : kGrey);
            c.text(32, base, label, ink);
            break;
        case ui2k::ControlKind::DropDownList: {
            c.text(12, base, label, ink);
            c.fill(kValueX, y + 2, 330, 20, kWhite);
            c.frame(kValueX, y + 2, 330, 20, kFrame);
            // A selection of -1, or one past the end of the list, shows an empty field instead of
            // reading outside the items.
            const bool has = control.selection >= 0 && control.selection < static_cast<int>(control.items.size());
            c.text(kValueX + 6, base, has ? ui2k::narrow(control.items[static_cast<std::size_t>(control.selection)]) : "", ink);
            c.text(kValueX + 314, base, "v", ink);
            break;
        }
        case ui2k::ControlKind::Edit:
            c.text(12, base, label, ink);
            c.fill(kValueX, y + 2, 60, 20, kWhite);
            c.frame(kValueX, y + 2, 60, 20, kFrame);
            c.text(kValueX + 6, base, ui2k::narrow(control.text), ink);
            break;
        case ui2k::ControlKind::Slider: {
            c.text(12, base, label, ink);
            c.fill(kValueX, y + 11, 256, 3, kFrame);
            // At least 1, so a slider whose low and high are equal doesn't divide by zero.
            const int span = std::max(1, control.high - control.low);
            // The knob's left edge travels 250 pixels, not 256, to leave room for its own width.
            // Position 128 in a range of 0 to 255 gives 170 + 128 * 250 / 255 = 295.
            const int knob = kValueX + (control.position - control.low) * 250 / span;
            c.fill(knob, y + 4, 7, 16, control.enabled ? kAccent : kGrey);
            break;
        }
        case ui2k::ControlKind::PushButton:
            c.fill(12, y + 1, 140, 22, kWhite);
            c.frame(12, y + 1, 140, 22, ink);
            c.text(20, base, label, ink);
            break;
        default:
            // A row without a label shows the control's own text, indented and one size smaller,
            // as the status lines of the Utility page do.
            c.text(label[0] ? 12 : 20, base, label[0] ? std::string(label) : ui2k::narrow(control.text), ink, label[0] ? 13 : 12);
            break;
    }
}

}  // namespace

host::Status write_page_png(uc2k::SettingsSheet& sheet, const ui2k::HeadlessDialog& page, const std::string& file) {
    const std::vector<Row> rows = rows_of(page.template_id());
    // Room for the list of the About page, which is not in the row table.
    const int list_rows = page.template_id() == 500 ? 14 : 0;
    const int pictures = page.template_id() == 300 ? 260 : page.template_id() == 100 || page.template_id() == 200 ? 214 : 0;
    // The height counts hidden rows too, so it depends on the template alone. The Setup page has
    // 14 rows: 40 + 24 * 14 + 214 + 10 = 600.
    Canvas c(kWidth, 40 + kRow * (static_cast<int>(rows.size()) + list_rows) + pictures + 10);
    c.text(12, 24, page_name(page.template_id()), kText, 16);
    int y = 36;
    for (const Row& row : rows) {
        const ui2k::Control* control = page.control(row.id);
        // y doesn't move for a control that is missing or hidden, so the rows below close up.
        if (control == nullptr || !control->visible) continue;
        draw_row(c, *control, row.label, y);
        // A slider's value text lies beside it.
        if (control->kind == ui2k::ControlKind::Slider) {
            // The value texts lie two identifiers apart: 3001 has 3012, 3002 has 3014, 3003 has
            // 3016 and 3004 has 3018.
            if (const ui2k::Control* value = page.control(row.id == 3004 ? 3018 : 3012 + 2 * (row.id - 3001))) {
                c.text(kValueX + 270, y + 16, ui2k::narrow(value->text), control->enabled ? kText : kGrey);
            }
        }
        y += kRow;
    }
    // The list's items serve as column headings and its rows as lines below them. Three columns
    // are drawn at most, and lines that run past the bottom of the canvas are clipped.
    if (const ui2k::Control* list = page.control(5006)) {
        const int columns[] = {12, 172, 272};
        for (std::size_t i = 0; i < list->items.size() && i < 3; ++i) c.text(columns[i], y + 16, ui2k::narrow(list->items[i]), kText);
        y += kRow;
        for (const auto& r : list->rows) {
            for (std::size_t i = 0; i < r.size() && i < 3; ++i) c.text(columns[i], y + 14, ui2k::narrow(r[i]), kText, 11);
            y += 18;
        }
    }
    const m3::SheetContext& context = sheet.context();
    if (page.template_id() == 300) {
        // The cast relies on the colour slot holding a ColorPage. With no page or no sample
        // loaded, this part stays empty.
        if (auto* color = static_cast<ui2k::ColorPage*>(context.Pages[m3::kColorSlot]); color && color->sample()) {
            const auto& s = *color->sample();
            c.text(12, y + 16, "Before", kText);
            c.text(262, y + 16, "After", kText);
            // render(false) gives the sample before processing and render(true) after it. Both
            // must match the sample's size, or bgr draws nothing.
            c.bgr(12, y + 24, s.width, s.height, color->render(false));
            c.bgr(262, y + 24, s.width, s.height, color->render(true));
        }
        // The colour-balance palette with its selected cell outlined.
        const ui2k::Control* palette = page.control(3022);
        if (const auto* bitmap = resource_bitmap(15001); bitmap && palette && palette->visible) {
            // The palette's place is fixed from y and doesn't depend on the sample's height, so it
            // stays put when no sample is drawn.
            const int px = 12, py = y + 120;
            c.text(px, py - 6, "Colour balance", palette->enabled ? kText : kGrey);
            c.argb(px, py, *bitmap);
            if (auto* color = static_cast<ui2k::ColorPage*>(context.Pages[m3::kColorSlot]);
                color && color->selected_cell() >= 0 && palette->enabled) {
                const int cell = color->selected_cell();
                // Cells are counted row by row, nine to a row, 20 by 14 pixels each. Cell 40 is
                // column 4, row 4, so its outline starts at 12 + 80 = 92 across and py + 56 down.
                // The outline is one pixel larger than the step, so it also covers the line shared
                // with the next cell.
                c.frame(px + (cell % 9) * 20, py + (cell / 9) * 14, 21, 15, kText);
            }
        }
    } else if (page.template_id() == 100 || page.template_id() == 200) {
        const int slot = page.template_id() == 100 ? m3::kSetupSlot : m3::kLayoutSlot;
        // Both slots are read through SetupPage, which supplies the preview and the summary for
        // the Layout page as well.
        if (auto* setup = static_cast<ui2k::SetupPage*>(context.Pages[slot])) {
            const int box = 200;
            c.fill(12, y + 6, box, box, kFrame);
            // The preview's rectangles are relative to a box of 200 by 200, so each one is shifted
            // by ox and oy when drawn.
            if (auto g = setup->preview(box, box)) {
                const int ox = 12, oy = y + 6;
                c.fill(ox + g->paper.left, oy + g->paper.top, g->paper.width(), g->paper.height(), kWhite);
                // The fitted area is preferred over the image area; if neither is there, the paper
                // stays white.
                const auto area = g->fitted ? g->fitted : g->image;
                if (area) c.fill(ox + area->left, oy + area->top, area->width(), area->height(), kPaperArea);
                // Drawn after the print area, so the paper's outline stays visible where the area
                // reaches the edge.
                c.frame(ox + g->paper.left, oy + g->paper.top, g->paper.width(), g->paper.height(), kText);
                c.fill(ox + g->band.left + 1, oy + g->band.top, g->band.width() - 2, 1, kBand);
                c.fill(ox + g->band.left + 1, oy + g->band.bottom - 1, g->band.width() - 2, 1, kBand);
            }
            // The settings summary beside the preview.
            const int sx = 200, sy = y + 6, height = box, row = (height - 8) / 11;
            c.fill(sx, sy, kWidth - sx - 12, height, kWhite);
            c.frame(sx, sy, kWidth - sx - 12, height, kFrame);
            const auto rows = setup->summary();
            for (std::size_t i = 0; i < rows.size(); ++i) {
                // An entry without a bitmap is left out, but its index still counts, so the later
                // ones keep their places. A line is (200 - 8) / 11 = 17 pixels high, which puts
                // entry 3 at 51 pixels below the first.
                if (rows[i].bitmap == 0) continue;
                const int top = sy + 4 + static_cast<int>(i) * row;
                if (const auto* bitmap = resource_bitmap(rows[i].bitmap)) {
                    // Centres the bitmap in its line: a height of 13 leaves 2 pixels above. A
                    // bitmap taller than the line starts at the line's top.
                    c.argb(sx + 4, top + std::max(0, (row - bitmap->height) / 2), *bitmap);
                }
                c.text(sx + 24, top + row - 3, ui2k::narrow(rows[i].text), rows[i].grey ? kGrey : kText, 11);
            }
        }
    }
    // The only failure reported to the caller is that of writing the file.
    return picture::write_png(file, c.image());
}

}  // namespace m3settings
