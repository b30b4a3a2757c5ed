// Draws the resource module's icons and bitmaps and writes them as a C++ source file of
// pixel tables, so that no binary picture is kept in the tree.
//
//   m3kvrc_image_generator OUTPUT.cpp
//
// Icons are 32 x 32 with alpha (transparent outside the drawing); bitmaps are opaque.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

class Canvas {
public:
    Canvas(int width, int height, std::uint32_t fill) : width_(width), height_(height), pixels_(width * height, fill) {}
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }

    void put(int x, int y, Rgb c, int alpha = 255) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        pixels_[y * width_ + x] = (static_cast<std::uint32_t>(alpha) << 24) | (clamp(c.r) << 16) |
                                  (clamp(c.g) << 8) | clamp(c.b);
    }
    void rect(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) put(x, y, c);
    }
    void frame(int x0, int y0, int x1, int y1, Rgb c) {
        for (int x = x0; x < x1; ++x) {
            put(x, y0, c);
            put(x, y1 - 1, c);
        }
        for (int y = y0; y < y1; ++y) {
            put(x0, y, c);
            put(x1 - 1, y, c);
        }
    }
    void disc(double cx, double cy, double radius, Rgb c) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius) put(x, y, c);
    }
    // Applies f to every opaque pixel.
    void map(const std::function<Rgb(Rgb)>& f) {
        for (auto& p : pixels_) {
            if ((p >> 24) == 0) continue;
            Rgb c = f({static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)});
            p = (p & 0xFF000000u) | (clamp(c.r) << 16) | (clamp(c.g) << 8) | clamp(c.b);
        }
    }

private:
    static std::uint32_t clamp(int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); }
    int width_, height_;
    std::vector<std::uint32_t> pixels_;
};

constexpr std::uint32_t kTransparent = 0x00000000;
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// A little photograph: sky, sun, hills and a frame; the effect icons process it.
Canvas landscape() {
    Canvas c(32, 32, kTransparent);
    c.rect(2, 4, 30, 28, {110, 170, 235});
    c.disc(22, 11, 4, {250, 210, 60});
    for (int x = 2; x < 30; ++x) {
        int top = 19 + static_cast<int>(4 * std::sin(x / 4.0));
        c.rect(x, top, x + 1, 28, {70, 150, 60});
    }
    c.rect(6, 21, 10, 27, {200, 60, 50});
    c.frame(2, 4, 30, 28, {40, 40, 40});
    return c;
}

Rgb grey_of(Rgb c) {
    int y = (c.r * 30 + c.g * 59 + c.b * 11) / 100;
    return {y, y, y};
}

// The twelve effects, in the order of the effect list.
Rgb apply_effect(int effect, Rgb c) {
    Rgb g = grey_of(c);
    switch (effect) {
        case 0: return c;                                         // none
        case 1: return {g.r + 40, g.g + 20, g.b - 20};            // sepia
        case 2: return g;                                         // monochrome
        case 3: return {255 - c.r, 255 - c.g, 255 - c.b};         // negative
        case 4: return {g.r + 10, g.g + 10, g.b + 60};            // cool tone
        case 5: return {c.r + 50, c.g + 10, c.b - 30};            // warm tone
        case 6: return {g.r > 128 ? 255 : 0, g.r > 128 ? 255 : 0, g.r > 128 ? 255 : 0};  // two tones
        case 7: return {c.r / 64 * 85, c.g / 64 * 85, c.b / 64 * 85};  // poster
        case 8: return {(c.r + 255) / 2, (c.g + 255) / 2, (c.b + 255) / 2};  // soft
        case 9: return {g.r, g.g + 50, g.b};                      // green tint
        case 10: return {c.r + 40, c.g + 40, c.b + 40};           // bright
        default: return {c.r * 3 / 4, c.g * 3 / 4, c.b * 3 / 4};  // dark
    }
}

Canvas effect_icon(int effect) {
    Canvas c = landscape();
    c.map([effect](Rgb p) { return apply_effect(effect, p); });
    return c;
}

// Vivid tone 0 (off) to 4 (strongest): the landscape's colour strength grows.
Canvas vivid_icon(int level) {
    Canvas c = landscape();
    double k = 0.4 + 0.3 * level;
    c.map([k](Rgb p) {
        Rgb g = grey_of(p);
        return Rgb{g.r + static_cast<int>((p.r - g.r) * k), g.g + static_cast<int>((p.g - g.g) * k),
                   g.b + static_cast<int>((p.b - g.b) * k)};
    });
    for (int i = 0; i < level; ++i) c.rect(4 + i * 4, 29, 7 + i * 4, 31, {230, 60, 40});
    return c;
}

// Tab icons of the settings pages: a simple glyph each.
Canvas tab_icon(int page) {
    Canvas c(32, 32, kTransparent);
    const Rgb tint[] = {{60, 110, 200}, {60, 160, 90}, {220, 120, 40}, {120, 120, 120}, {150, 80, 180}};
    c.rect(6, 4, 26, 28, kWhite);
    c.frame(6, 4, 26, 28, kBlack);
    switch (page) {
        case 0: c.rect(9, 8, 23, 12, tint[0]); c.rect(9, 15, 23, 17, tint[0]); c.rect(9, 20, 23, 22, tint[0]); break;
        case 1: c.rect(9, 8, 15, 15, tint[1]); c.rect(17, 8, 23, 15, tint[1]); c.rect(9, 17, 15, 24, tint[1]); c.rect(17, 17, 23, 24, tint[1]); break;
        case 2: c.disc(13, 13, 4, {220, 50, 50}); c.disc(19, 13, 4, {50, 180, 50}); c.disc(16, 19, 4, {50, 80, 220}); break;
        case 3: c.rect(10, 14, 22, 18, tint[3]); c.rect(14, 10, 18, 22, tint[3]); break;
        default: c.disc(16, 16, 6, tint[4]); c.rect(15, 12, 17, 13, kWhite); c.rect(15, 14, 17, 20, kWhite); break;
    }
    return c;
}

// The colour-balance palette: 9 x 9 cells of 20 x 14 pixels; red grows to the right,
// blue downwards, the centre cell is neutral.
Canvas palette_bitmap() {
    Canvas c(180, 126, 0xFF000000u);
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 9; ++col) {
            Rgb cell{200 + (col - 4) * 12, 190 - std::abs(col - 4) * 3 - std::abs(row - 4) * 3, 185 + (row - 4) * 12};
            c.rect(col * 20, row * 14, col * 20 + 20, row * 14 + 14, cell);
            c.frame(col * 20, row * 14, col * 20 + 20, row * 14 + 14, {120, 120, 120});
        }
    c.frame(4 * 20 + 6, 4 * 14 + 4, 4 * 20 + 14, 4 * 14 + 10, kWhite);
    return c;
}

// The 16 x 16 bitmaps of the settings summary rows.
Canvas summary_bitmap(Rgb tint, int glyph) {
    Canvas c(16, 16, 0xFFFFFFFFu);
    c.frame(1, 1, 15, 15, tint);
    switch (glyph % 4) {
        case 0: c.rect(4, 4, 12, 12, tint); break;
        case 1: c.disc(8, 8, 4, tint); break;
        case 2: for (int i = 3; i < 13; ++i) c.put(i, i, tint), c.put(i, 15 - i, tint); break;
        default: c.rect(4, 7, 12, 9, tint); c.rect(7, 4, 9, 12, tint); break;
    }
    for (int i = 0; i < glyph / 4 + 1 && i < 4; ++i) c.put(3 + i * 3, 13, kBlack);
    return c;
}

struct Image {
    int id;
    Canvas canvas;
};

void write_table(std::ostream& out, const char* name, const char* count_name, const std::vector<Image>& images) {
    for (const Image& image : images) {
        out << "const std::uint32_t kPixels" << image.id << "[] = {";
        int n = 0;
        for (std::uint32_t p : image.canvas.pixels()) {
            if (n++ % 8 == 0) out << "\n   ";
            char word[16];
            std::snprintf(word, sizeof word, " 0x%08Xu,", p);
            out << word;
        }
        out << "\n};\n";
    }
    out << "}  // namespace\n\nconst host::win::ResourceImage " << name << "[] = {\n";
    for (const Image& image : images)
        out << "    {" << image.id << ", " << image.canvas.width() << ", " << image.canvas.height() << ", kPixels"
            << image.id << "},\n";
    out << "};\nconst std::uint32_t " << count_name << " = " << images.size() << ";\n\nnamespace {\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: m3kvrc_image_generator OUTPUT.cpp\n";
        return 2;
    }
    std::vector<Image> icons;
    for (int page = 0; page < 5; ++page) icons.push_back({5000 + page, tab_icon(page)});
    for (int level = 0; level < 5; ++level) icons.push_back({10040 + level, vivid_icon(level)});
    for (int effect = 0; effect < 12; ++effect) icons.push_back({10050 + effect, effect_icon(effect)});

    std::vector<Image> bitmaps;
    bitmaps.push_back({15001, palette_bitmap()});
    const Rgb blue{60, 110, 200}, green{60, 160, 90}, orange{220, 120, 40}, violet{150, 80, 180};
    for (int v = 0; v < 5; ++v) bitmaps.push_back({15100 + v, summary_bitmap(blue, v)});
    for (int v = 0; v < 8; ++v) bitmaps.push_back({15200 + v, summary_bitmap(green, v)});
    for (int v = 0; v < 12; ++v) bitmaps.push_back({15300 + v, summary_bitmap(violet, v)});
    for (int v = 0; v < 5; ++v) bitmaps.push_back({15400 + v, summary_bitmap(orange, v)});
    for (int v = 0; v < 6; ++v) bitmaps.push_back({15500 + v, summary_bitmap(blue, v + 1)});
    // One per colour-balance cell, coloured like the palette's cell.
    for (int k = 0; k < 81; ++k) {
        int row = k / 9, col = k % 9;
        Canvas c(16, 16, 0xFFFFFFFFu);
        c.rect(2, 2, 14, 14, {200 + (col - 4) * 12, 190, 185 + (row - 4) * 12});
        c.frame(2, 2, 14, 14, kBlack);
        bitmaps.push_back({15600 + k, c});
    }

    std::ofstream out(argv[1]);
    out << "// Generated by image_generator.cpp at build time; do not edit.\n"
           "#include \"outside/M3KVRC32/generated_images.h\"\n\nnamespace m3kvrc {\nnamespace {\n";
    write_table(out, "kGeneratedIcons", "kGeneratedIconCount", icons);
    write_table(out, "kGeneratedBitmaps", "kGeneratedBitmapCount", bitmaps);
    out << "}  // namespace\n}  // namespace m3kvrc\n";
    if (!out) {
        std::cerr << "m3kvrc_image_generator: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
