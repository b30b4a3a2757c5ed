#pragma once
// Pages and bands for the page-path tests: pictures, the bands the graphics driver cuts
// a rendered page into (portrait bands downward, landscape strips right to left on a
// surface rounded up to 16), page records, and an own RGB to YCbCr 4:2:2 conversion.
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "common/band_info.h"
#include "common/job_page_info.h"

namespace m3test {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Rgb& c) {
        return os << '(' << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ')';
    }
};

inline constexpr Rgb kWhitePixel{255, 255, 255};
// What the rows and columns of the rounding to 16 hold in these tests: a colour no
// test picture uses, so a page that keeps any of them shows it.
inline constexpr Rgb kPadding{1, 2, 3};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows of width × 3 bytes

    Picture() = default;
    Picture(int w, int h, Rgb fill = kWhitePixel) : width(w), height(h), pixels(std::size_t(w) * h * 3) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                set(x, y, fill);
            }
        }
    }
    Picture(int w, int h, const std::function<Rgb(int, int)>& paint) : Picture(w, h) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                set(x, y, paint(x, y));
            }
        }
    }
    Rgb at(int x, int y) const {
        const std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
    void set(int x, int y, Rgb c) {
        std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    m3::BandInfo band() const {
        m3::BandInfo b{};
        b.Width = width;
        b.Height = height;
        b.Stride = width * 3;
        b.Bits = pixels.data();
        return b;
    }
};

inline int round16(int v) { return (v + 15) / 16 * 16; }

// A colour for every pixel, constant over blocks of bx × by pixels, never kPadding or
// white (blue stays between 16 and 215).
inline Rgb block_colour(int x, int y, int bx = 1, int by = 1) {
    const int a = x / bx;
    const int b = y / by;
    return {static_cast<std::uint8_t>(a * 7 + b * 3), static_cast<std::uint8_t>(b * 13 + a),
            static_cast<std::uint8_t>(16 + (a + 2 * b) % 200)};
}

// The page turned back: the landscape rendering whose clockwise turn is `portrait`.
inline Picture landscape_of(const Picture& portrait) {
    return Picture(portrait.height, portrait.width,
                   [&](int c, int r) { return portrait.at(portrait.width - 1 - r, c); });
}

// Portrait bands of `band_rows` rows over the page rounded up to 16; the rounding's
// rows and columns hold kPadding, rows past it white.
inline std::vector<Picture> portrait_bands(const Picture& page, int band_rows) {
    const int width16 = round16(page.width);
    const int height16 = round16(page.height);
    std::vector<Picture> bands;
    for (int top = 0; top < height16; top += band_rows) {
        bands.emplace_back(width16, band_rows, [&](int x, int y) {
            const int row = top + y;
            if (row >= height16) return kWhitePixel;
            if (x >= page.width || row >= page.height) return kPadding;
            return page.at(x, row);
        });
    }
    return bands;
}

// The strip width the graphics driver chooses for a page `width16` wide.
inline int driver_strip_width(int width16) { return (width16 / 2 + 16) / 16 * 16; }

// Landscape strips of a landscape rendering, right to left: the first at the right edge
// of the page rounded up to 16, the last possibly reaching past the left edge (white
// there). The rounding's rows and columns hold kPadding.
inline std::vector<Picture> landscape_strips(const Picture& page, int strip_width) {
    const int width16 = round16(page.width);
    const int height16 = round16(page.height);
    std::vector<Picture> strips;
    for (int left = width16 - strip_width;; left -= strip_width) {
        strips.emplace_back(strip_width, height16, [&](int x, int y) {
            const int column = left + x;
            if (column < 0) return kWhitePixel;
            if (column >= page.width || y >= page.height) return kPadding;
            return page.at(column, y);
        });
        if (left <= 0) break;  // the next strip would lie wholly left of the page
    }
    return strips;
}

// A page record in the caller's terms (landscape sizes as the page is rendered).
struct PageSpec {
    std::int16_t orientation = 1;
    m3::SizePair source{};  // the rendered page
    m3::SizePair image{};   // the printer image
    m3::SizePair fitted{};
    bool scaled = false;    // printed for another paper than the one in the printer
    std::int16_t aspect_ratio = 0;
};

inline m3::JobPageInfo page_record(const PageSpec& s) {
    m3::JobPageInfo r{};
    r.SpecVersion = 0x401;
    r.MediaType = 258;
    r.XResolution = 300;
    r.YResolution = 300;
    r.Orientation = s.orientation;
    r.PaperSize = s.scaled ? 9 : 43;
    r.OutputPaperSize = 43;
    r.Copies = 1;
    r.PrintQuality = -4;
    r.Color = 2;
    r.AspectRatio = s.aspect_ratio;
    r.Reserved34 = 2;
    r.Reserved35 = 2;
    r.CommentMode = 2;
    r.SourceArea = s.source;
    r.SourceArea16 = {round16(s.source.Width), round16(s.source.Height)};
    r.DeviceExtent = r.SourceArea16;
    r.ImageSize = s.image;
    r.ImageSize16 = {round16(s.image.Width), round16(s.image.Height)};
    r.FittedSize = s.fitted.Width != 0 ? s.fitted : s.image;
    return r;
}

// RGB rows (packed, width × 3 bytes) to YCbCr 4:2:2: pairs Y0, Cb, Y1, Cr with the
// chroma of the pair's first pixel; an odd last pixel pairs with itself.
inline std::vector<std::uint8_t> ycc422(const std::uint8_t* rgb, int width, int height) {
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(width + 1) / 2 * 4 * height);
    auto luma = [](int r, int g, int b) { return static_cast<std::uint8_t>((306 * r + 601 * g + 117 * b) >> 10); };
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rgb + std::size_t(y) * width * 3;
        for (int x = 0; x < width; x += 2) {
            const std::uint8_t* p0 = row + x * 3;
            const std::uint8_t* p1 = x + 1 < width ? p0 + 3 : p0;
            const int r = p0[0], g = p0[1], b = p0[2];
            out.push_back(luma(r, g, b));
            out.push_back(static_cast<std::uint8_t>(((512 * b - 339 * g - 173 * r) >> 10) + 128));
            out.push_back(luma(p1[0], p1[1], p1[2]));
            out.push_back(static_cast<std::uint8_t>(((512 * r - 429 * g - 83 * b) >> 10) + 128));
        }
    }
    return out;
}

}  // namespace m3test
