#pragma once
// A document as an application draws it: pages of recorded drawing operations in page
// coordinates (device pixels of the printable page, origin at its top left). The print
// runner plays each page into every band the driver asks for.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/engine_types.h"

namespace printrun {

// Colours are 0x00BBGGRR, red in the lowest byte.
inline constexpr std::uint32_t rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
}

// A 24-bit image: rows top-down, 3 bytes a pixel (red, green, blue), no row padding.
struct Image24 {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

struct SolidBrush {
    std::uint32_t color = 0;
};
// A tile repeated from the page's top left corner, so it lines up across bands.
struct PatternBrush {
    Image24 tile;
};
using Brush = std::variant<SolidBrush, PatternBrush>;

// The image stretched (halftone: area averaging when shrinking) into the rectangle.
struct DrawImage {
    Image24 image;
    EngRect target{};
};
struct FillRect {
    EngRect rect{};
    Brush brush;
};
struct FillPolygon {
    std::vector<EngPoint> points;
    Brush brush;
    bool winding = false;  // false: alternate fill
};
// A line from `from` up to, not including, `to`; wider than 1 it is a stroked path.
struct DrawLine {
    EngPoint from{};
    EngPoint to{};
    std::uint32_t color = 0;
    std::int32_t width = 1;
};
// Text set from a baseline origin with the font's advances.
struct DrawText {
    std::string face = "DejaVu Sans";  // a face name or a file of the font directory
    std::int32_t size = 0;             // em height in pixels
    std::uint32_t color = 0;
    EngPoint origin{};
    std::u16string text;
};
// A two-colour gradient across a rectangle: left to right, or top to bottom.
struct FillGradient {
    EngRect rect{};
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    bool vertical = false;
};

using DrawOp = std::variant<DrawImage, FillRect, FillPolygon, DrawLine, DrawText, FillGradient>;

struct Page {
    std::vector<DrawOp> ops;
};

// An escape for the driver (DrvEscape), made before the document starts.
struct EscapeCall {
    std::uint32_t number = 0;
    std::vector<std::uint8_t> input;
    std::uint32_t output_size = 0;
};

struct Document {
    std::u16string title;
    std::vector<EscapeCall> escapes;
    std::vector<Page> pages;
};

}  // namespace printrun
