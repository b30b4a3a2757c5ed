// Paints the monitor's window: a frame with a raised edge and a caption, the client area
// one menu bar taller than the dialog, and the dialog's controls at their template
// positions (dialog units of a 9-point face: 7 by 15 pixels to 4 by 8 units).
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include "headless_frame.h"
#include "statusmon/status_texts.h"

namespace statusmon {

namespace {

// One pixel as three bytes in red, green, blue order, the layout libpng reads for 8-bit RGB, so
// canvas rows need no conversion before encoding.
struct Rgb {
    std::uint8_t r, g, b;
};
// paint_png casts rows of Rgb to plain bytes; padding in the struct would shift the colours along
// each row.
static_assert(sizeof(Rgb) == 3);
constexpr Rgb kFace{236, 233, 216}, kShadow{172, 168, 153}, kLight{255, 255, 255}, kText{0, 0, 0};
constexpr Rgb kCaption{0, 84, 227}, kCaptionText{255, 255, 255}, kGrey{161, 161, 146}, kDark{113, 111, 100};

constexpr int kBaseX = 7, kBaseY = 15;
constexpr int kEdge = 2, kCaptionHeight = 22, kMenuBar = 19;
// Multiplies before dividing to keep precision, then drops the fraction: dx(7) is 49 / 4 = 12 and
// dy(7) is 105 / 8 = 13.
int dx(int units) { return units * kBaseX / 4; }
int dy(int units) { return units * kBaseY / 8; }

// Pixels stored row by row, starting out in the face colour, so whatever is not drawn on looks
// like bare dialog. fill and blend clip to the bounds, and the edge helpers go through fill, so
// callers may pass coordinates outside the canvas.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), pixels_(static_cast<std::size_t>(w * h), kFace) {}
    void fill(int x, int y, int w, int h, Rgb c) {
        // Clipping both ends of each range keeps the index inside pixels_; a rectangle wholly
        // outside, or one without width or height, draws nothing.
        for (int j = std::max(0, y); j < std::min(h_, y + h); ++j)
            for (int i = std::max(0, x); i < std::min(w_, x + w); ++i) pixels_[static_cast<std::size_t>(j * w_ + i)] = c;
    }
    // Mixes c into the pixel by alpha, from 0 (pixel kept) to 255 (pixel replaced). Black at alpha
    // 128 over a red value of 236 leaves 236 * 127 / 255 = 117.
    void blend(int x, int y, Rgb c, int alpha) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        Rgb& p = pixels_[static_cast<std::size_t>(y * w_ + x)];
        p.r = static_cast<std::uint8_t>((c.r * alpha + p.r * (255 - alpha)) / 255);
        p.g = static_cast<std::uint8_t>((c.g * alpha + p.g * (255 - alpha)) / 255);
        p.b = static_cast<std::uint8_t>((c.b * alpha + p.b * (255 - alpha)) / 255);
    }
    // The light edges are drawn last and win the corners they share with the shadow. With h = 2
    // this gives a shadow row above a light row, the etched separator paint_png uses.
    void sunken(int x, int y, int w, int h) {
        fill(x, y, w, 1, kShadow);
        fill(x, y, 1, h, kShadow);
        fill(x, y + h - 1, w, 1, kLight);
        fill(x + w - 1, y, 1, h, kLight);
    }
    void raised(int x, int y, int w, int h) {
        fill(x, y, w, 1, kLight);
        fill(x, y, 1, h, kLight);
        fill(x, y + h - 1, w, 1, kDark);
        fill(x + w - 1, y, 1, h, kDark);
    }
    int width() const { return w_; }
    int height() const { return h_; }
    const std::vector<Rgb>& pixels() const { return pixels_; }

private:
    int w_, h_;
    std::vector<Rgb> pixels_;
};

// Owns the FreeType library and one face. The constructor cannot report failure, so ok() must be
// checked before drawing: draw uses face_ without testing it.
class Font {
public:
    Font() {
        if (FT_Init_FreeType(&library_) != 0) return;
        for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
            if (FT_New_Face(library_, path, 0, &face_) == 0) break;
            // A failed open must not leave a handle behind, as ok() and the destructor both judge
            // by this pointer.
            face_ = nullptr;
        }
        // Width 0 tells FreeType to use the height for both, giving an 11-pixel face.
        if (face_ != nullptr) FT_Set_Pixel_Sizes(face_, 0, 11);
    }
    ~Font() {
        // The face goes first, because closing the library also releases the faces still open in
        // it.
        if (face_ != nullptr) FT_Done_Face(face_);
        if (library_ != nullptr) FT_Done_FreeType(library_);
    }
    bool ok() const { return face_ != nullptr; }
    // Draws one line from its top-left corner; "&" marks the next letter (underlined);
    // returns the width drawn.
    int draw(Canvas& canvas, int x, int y, std::u16string_view text, Rgb colour, bool measure_only = false) {
        const int baseline = y + 10;
        int pen = x;
        bool underline_next = false;
        for (const char16_t c : text) {
            if (c == u'&' && !underline_next) {
                underline_next = true;
                continue;
            }
            // A character that cannot be loaded is skipped and adds nothing to the width.
            if (FT_Load_Char(face_, c, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = face_->glyph;
            if (!measure_only) {
                // The glyph's left offset counts from the pen and its top offset upwards from the
                // baseline, hence the subtraction. The buffer holds one coverage byte per pixel,
                // used as alpha; rows lie pitch bytes apart, which can be more than the width.
                for (unsigned row = 0; row < g->bitmap.rows; ++row)
                    for (unsigned col = 0; col < g->bitmap.width; ++col)
                        canvas.blend(pen + g->bitmap_left + static_cast<int>(col),
                                     baseline - g->bitmap_top + static_cast<int>(row), colour,
                                     g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col]);
                if (underline_next) canvas.fill(pen, baseline + 2, static_cast<int>(g->advance.x >> 6), 1, colour);
            }
            underline_next = false;
            // FreeType gives advances in 64ths of a pixel: 448 >> 6 moves the pen by 7.
            pen += static_cast<int>(g->advance.x >> 6);
        }
        return pen - x;
    }
    // Lines broken at CR LF, 13 pixels apart.
    void draw_lines(Canvas& canvas, int x, int y, std::u16string_view text, Rgb colour) {
        std::size_t at = 0;
        // The loop ends at the break, once no further CR LF is found. For "a\r\nb" the first pass
        // draws "a" and sets at to 3, the second draws "b" 13 pixels lower. Empty text makes one
        // pass that draws nothing.
        while (at <= text.size()) {
            const auto end = text.find(u"\r\n", at);
            draw(canvas, x, y, text.substr(at, end == std::u16string_view::npos ? std::u16string_view::npos : end - at), colour);
            if (end == std::u16string_view::npos) break;
            at = end + 2;
            y += 13;
        }
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// A control whose text was not set yet has no entry and reads as empty.
std::u16string text_of(const FrameState& s, int id) {
    const auto it = s.texts.find(id);
    return it == s.texts.end() ? std::u16string() : it->second;
}

void button(Canvas& canvas, Font& font, int x, int y, int w, int h, std::u16string_view text, bool enabled) {
    canvas.fill(x, y, w, h, kFace);
    canvas.raised(x, y, w, h);
    // A measuring pass first: it draws nothing, but skips "&" just as the real one does, so the
    // width fits the centring below.
    const int tw = font.draw(canvas, 0, 0, text, kText, true);
    const Rgb colour = enabled ? kText : kGrey;
    // A disabled caption is drawn twice, a light copy one pixel down and right, then the grey one
    // over it, which gives the engraved look. The order matters, or the light copy would cover the
    // grey.
    if (!enabled) font.draw(canvas, x + (w - tw) / 2 + 1, y + (h - 13) / 2 + 1, text, kLight);
    font.draw(canvas, x + (w - tw) / 2, y + (h - 13) / 2, text, colour);
}

}  // namespace

// Paints back to front, since later fills cover earlier ones, then encodes the canvas. The size
// comes to 348 + 4 = 352 by 268 + 19 + 22 + 4 = 313 pixels. frame_shown is not consulted, so a
// hidden frame is painted as well.
host::Status paint_png(const FrameState& s, const std::string& path) {
    Font font;
    if (!font.ok()) return host::Error{"no font to paint the window with"};
    const int client_w = dx(199), client_h = dy(143) + kMenuBar;
    Canvas canvas(client_w + 2 * kEdge, client_h + kCaptionHeight + 2 * kEdge);
    canvas.raised(0, 0, canvas.width(), canvas.height());
    canvas.fill(kEdge, kEdge, canvas.width() - 2 * kEdge, kCaptionHeight, kCaption);
    font.draw(canvas, kEdge + 6, kEdge + 5, s.title, kCaptionText);
    // The minimise box.
    const int box = kCaptionHeight - 6;
    canvas.fill(canvas.width() - kEdge - box - 3, kEdge + 3, box, box, kFace);
    canvas.raised(canvas.width() - kEdge - box - 3, kEdge + 3, box, box);
    // The bar is 8 pixels wide in a 16-pixel box and starts 4 pixels in, so it is centred.
    canvas.fill(canvas.width() - kEdge - box + 1, kEdge + 3 + box - 5, box - 8, 2, kText);

    const int ox = kEdge, oy = kEdge + kCaptionHeight;
    // Turns a template position into canvas pixels, past the edge and the caption: at(7, 24) is x
    // = 2 + 12 = 14, y = 24 + 45 = 69.
    const auto at = [&](int x, int y) { return std::pair{ox + dx(x), oy + dy(y)}; };
    auto [lx, ly] = at(7, 7);
    font.draw(canvas, lx, ly, u"Document Name :", kText);
    auto [nx, ny] = at(68, 7);
    font.draw(canvas, nx, ny, text_of(s, IDC_DOCUMENT), kText);
    auto [l1x, l1y] = at(7, 23);
    canvas.sunken(l1x, l1y, dx(185), 2);
    auto [mx, my] = at(7, 24);
    canvas.sunken(mx, my, dx(185), dy(88));
    font.draw_lines(canvas, mx + 3, my + 3, text_of(s, IDC_MESSAGE), kText);
    auto [l2x, l2y] = at(7, 118);
    canvas.sunken(l2x, l2y, dx(185), 2);
    // at() throws for a missing id; FrameState starts with entries for both buttons in shown and
    // enabled, and these must stay.
    if (s.shown.at(IDC_RETRY)) {
        auto [rx, ry] = at(69, 125);
        button(canvas, font, rx, ry, dx(50), dy(14), u"&Retry", s.enabled.at(IDC_RETRY));
    }
    if (s.shown.at(IDC_BUTTON)) {
        auto [bx, by] = at(122, 124);
        button(canvas, font, bx, by, dx(70), dy(14), text_of(s, IDC_BUTTON), s.enabled.at(IDC_BUTTON));
    }

    // The deleter closes the file on every return below, including the one after a libpng error.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return host::Error{"cannot write " + path};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp returns 0 at first and painting goes on. An error in a later libpng call jumps back
    // here with a nonzero value and takes this branch. The null tests come first because the jump
    // buffer lies inside png.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return host::Error{"cannot encode " + path};
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width()), static_cast<png_uint_32>(canvas.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng needs this order: header, exactly as many rows as the header's height, then the end.
    png_write_info(png, info);
    for (int y = 0; y < canvas.height(); ++y) {
        // Row y starts y * width pixels into the store; libpng reads width * 3 bytes from there.
        png_write_row(png, reinterpret_cast<png_const_bytep>(&canvas.pixels()[static_cast<std::size_t>(y * canvas.width())]));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return {};
}

}  // namespace statusmon
