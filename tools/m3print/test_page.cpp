/*
 * Builds a page as a list of drawing operations, with positions taken as fractions of the page
 * size. make_test_page lists a white background first, then text, lines, pattern and solid fills,
 * gradients and a picture; synthetic_photo and checker_tile supply the pixels for the picture and
 * the patterns. Nothing is drawn here, and the same page size gives the same list. Several sizes
 * have a lower limit for the sake of small pages.
 */
#include "test_page.h"

#include <algorithm>
#include <cmath>

namespace m3print {
namespace {

using printrun::rgb;

// A made-up photo: a sky gradient, a sun and hills, so the image path gets smooth and
// sharp edges without a file.
printrun::Image24 synthetic_photo(std::int32_t width, std::int32_t height) {
    printrun::Image24 image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const double fx = static_cast<double>(x) / width;
            const double fy = static_cast<double>(y) / height;
            // The hill line waves between 0.57 and 0.73 of the height. The sun spans 0.15 to 0.35,
            // so the two do not meet.
            const double hill = 0.65 + 0.08 * std::sin(fx * 9.0);
            const double sun = std::hypot(fx - 0.72, fy - 0.25);
            std::uint8_t r, g, b;
            if (fy > hill) {
                r = static_cast<std::uint8_t>(40 + 60 * fx);
                g = static_cast<std::uint8_t>(120 + 80 * (1.0 - fy));
                b = 40;
            } else if (sun < 0.1) {
                r = 255, g = 220, b = 60;
            } else {
                // Halfway down, fy 0.5 gives red 140 and green 180; fy stays below 1, so neither
                // channel can pass 255.
                r = static_cast<std::uint8_t>(90 + 100 * fy);
                g = static_cast<std::uint8_t>(150 + 60 * fy);
                b = 235;
            }
            std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            p[0] = r, p[1] = g, p[2] = b;
        }
    }
    return image;
}

printrun::Image24 checker_tile(std::int32_t cell, std::uint32_t a, std::uint32_t b) {
    const std::int32_t size = cell * 2;
    printrun::Image24 tile{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 3)};
    for (std::int32_t y = 0; y < size; ++y) {
        for (std::int32_t x = 0; x < size; ++x) {
            // With cell 4 the tile is 8 x 8: pixel (5, 1) falls in cell (1, 0), an odd sum, and
            // takes b; (5, 6) falls in (1, 1) and takes a. Two cells each way let copies join
            // without a seam. The cell must be above 0, as it divides.
            const std::uint32_t c = ((x / cell) + (y / cell)) % 2 == 0 ? a : b;
            std::uint8_t* p = tile.pixels.data() + (static_cast<std::size_t>(y) * size + x) * 3;
            p[0] = static_cast<std::uint8_t>(c), p[1] = static_cast<std::uint8_t>(c >> 8),
            p[2] = static_cast<std::uint8_t>(c >> 16);
        }
    }
    return tile;
}

}  // namespace

printrun::Page make_test_page(EngSize page) {
    printrun::Page out;
    const std::int32_t w = page.cx;
    const std::int32_t h = page.cy;
    const std::int32_t margin = std::max(4, w / 20);
    auto at = [&](double fx, double fy) { return EngPoint{static_cast<std::int32_t>(fx * w), static_cast<std::int32_t>(fy * h)}; };

    out.ops.push_back(printrun::FillRect{{0, 0, w, h}, printrun::SolidBrush{rgb(255, 255, 255)}});

    // Text from large to small.
    std::int32_t baseline = margin;
    // The largest line still fits the width: its 27 characters take about 17 ems.
    for (const std::int32_t size : {std::min(h / 16, w / 20), std::min(h / 28, w / 28), h / 40, h / 64, std::max(8, h / 110)}) {
        // The baseline goes down by the text size before drawing and a quarter of it after: on a
        // 2000 x 3000 page the first line, 100 pixels, sits at 200 and the next, 71 pixels, at 200
        // + 25 + 71 = 296.
        baseline += std::max(8, size);
        out.ops.push_back(printrun::DrawText{"DejaVu Sans", std::max(8, size), rgb(0, 0, 0), {margin, baseline},
                                             u"Test page " + std::u16string(u"0123456789 AaBbGg")});
        baseline += std::max(2, size / 4);
    }

    // Thin lines fanning out, one and two pixels wide, and a coloured frame.
    const EngPoint hub = at(0.08, 0.55);
    for (int i = 0; i <= 12; ++i) {
        // Thirteen lines, 7.5 degrees apart, from level to upright; the sine is subtracted because
        // y grows downwards.
        const double angle = i * 3.14159265358979 / 24.0;
        const EngPoint end{hub.x + static_cast<std::int32_t>(std::cos(angle) * w * 0.35),
                           hub.y - static_cast<std::int32_t>(std::sin(angle) * h * 0.2)};
        out.ops.push_back(printrun::DrawLine{hub, end, i % 2 == 0 ? rgb(0, 0, 0) : rgb(200, 0, 0), 1 + i % 2});
    }
    out.ops.push_back(printrun::DrawLine{{margin, h - margin}, {w - margin, h - margin}, rgb(0, 0, 160), 1});

    // Double-byte text in simulated bold: the driver smears it at printer resolution
    // (one pixel from about 380 pixels an em on).
    const std::int32_t cjk_em = std::min(std::max<std::int32_t>(384, h / 5), w * 9 / 20);
    const EngPoint cjk = at(0.52, 0.25);
    // On a 2000 x 3000 page the em is max(384, 600) = 600, below the width limit of 900. On a page
    // 600 wide the limit of 270 wins, so a character one em wide starting at 0.52 still ends
    // inside the page.
    out.ops.push_back(printrun::DrawText{"WenQuanYi Zen Hei Bold", cjk_em, rgb(0, 0, 0), {cjk.x, cjk.y + cjk_em * 7 / 8},
                                         u"\u7C97"});

    // Pattern-filled shapes: a checkered rectangle, one of a screen-sized 8 x 8 pattern
    // that the driver enlarges to the printer's resolution, and a star filled both ways.
    const EngPoint box = at(0.52, 0.49);
    const EngRect pattern_box{box.x, box.y, box.x + w / 5, box.y + h / 16};
    out.ops.push_back(printrun::FillRect{pattern_box, printrun::PatternBrush{checker_tile(std::max(2, w / 100),
                                                                                          rgb(0, 120, 200),
                                                                                          rgb(250, 240, 200))}});
    out.ops.push_back(printrun::FillRect{{pattern_box.right, box.y, pattern_box.right + w / 5, pattern_box.bottom},
                                         printrun::PatternBrush{checker_tile(4, rgb(160, 0, 160), rgb(255, 255, 255))}});
    const EngPoint star_centre = at(0.75, 0.64);
    const double radius = std::min(w, h) * 0.12;
    std::vector<EngPoint> star;
    for (int i = 0; i < 5; ++i) {
        // Each step turns 144 degrees, starting from the top, so the edges between the five points
        // cross, and the middle is where fill rules differ.
        const double angle = -3.14159265358979 / 2 + i * 4 * 3.14159265358979 / 5;
        star.push_back({star_centre.x + static_cast<std::int32_t>(std::cos(angle) * radius),
                        star_centre.y + static_cast<std::int32_t>(std::sin(angle) * radius)});
    }
    out.ops.push_back(printrun::FillPolygon{star, printrun::PatternBrush{checker_tile(std::max(2, w / 150),
                                                                                       rgb(220, 30, 30),
                                                                                       rgb(255, 255, 0))},
                                            true});
    std::vector<EngPoint> moved = star;
    // Moved by 2.4 radii, more than a star's width of about 1.9, so the two do not touch.
    for (EngPoint& p : moved) p.x -= static_cast<std::int32_t>(radius * 2.4);
    out.ops.push_back(printrun::FillPolygon{moved, printrun::SolidBrush{rgb(30, 160, 60)}, false});

    // Gradients, across and down.
    const EngPoint band = at(0.05, 0.72);
    out.ops.push_back(printrun::FillGradient{{band.x, band.y, w - margin, band.y + h / 30}, rgb(0, 0, 0),
                                             rgb(255, 255, 255), false});
    out.ops.push_back(printrun::FillGradient{{band.x, band.y + h / 28, w - margin, band.y + h / 14},
                                             rgb(255, 0, 0), rgb(0, 0, 255), false});

    // A photo.
    const EngPoint photo = at(0.05, 0.81);
    const std::int32_t pw = w / 2;
    // Kept 4 pixels above the bottom line: at 2000 x 3000, 3000 - 100 - 2430 - 4 = 466 is taken
    // over 666.
    const std::int32_t ph = std::max(1, std::min(h - margin - photo.y - 4, pw * 2 / 3));
    // Made at half the size of its box, here 500 x 233 for 1000 x 466, so printing it involves
    // enlarging.
    out.ops.push_back(printrun::DrawImage{synthetic_photo(std::max(1, pw / 2), std::max(1, ph / 2)),
                                          {photo.x, photo.y, photo.x + pw, photo.y + ph}});
    return out;
}

}  // namespace m3print
