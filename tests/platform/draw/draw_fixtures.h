#pragma once
// Small helpers the drawing tests share: DIBs built byte by byte, and ways to look at
// the pixels a drawing left.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/draw/bitmap.h"
#include "host/draw/types.h"

namespace host::draw::testing {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

inline void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
inline void put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}

// A packed DIB: 40-byte header, `palette` (B, G, R, 0 each), then `bits` as given.
inline std::vector<std::uint8_t> packed_dib(int width, int height, int bits_per_pixel,
                                            const std::vector<Rgb>& palette, const std::vector<std::uint8_t>& bits,
                                            std::uint16_t planes = 1, std::uint32_t compression = 0) {
    std::vector<std::uint8_t> v;
    put32(v, 40);
    put32(v, static_cast<std::uint32_t>(width));
    put32(v, static_cast<std::uint32_t>(height));
    put16(v, planes);
    put16(v, static_cast<std::uint16_t>(bits_per_pixel));
    put32(v, compression);
    put32(v, static_cast<std::uint32_t>(bits.size()));
    put32(v, 0);
    put32(v, 0);
    put32(v, static_cast<std::uint32_t>(palette.size()));
    put32(v, 0);
    for (Rgb c : palette) {
        v.push_back(c.b);
        v.push_back(c.g);
        v.push_back(c.r);
        v.push_back(0);
    }
    v.insert(v.end(), bits.begin(), bits.end());
    return v;
}

// The rectangle around every pixel that differs from `background`; empty when none.
inline Rect ink_box(const Bitmap& b, std::uint32_t background = kWhite) {
    Rect box{b.width(), b.height(), 0, 0};
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.empty() ? Rect{} : box;
}

inline int ink_count(const Bitmap& b, const Rect& area, std::uint32_t background = kWhite) {
    int n = 0;
    const Rect r = area.intersect(b.bounds());
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += b.pixel(x, y) != background;
    return n;
}

}  // namespace host::draw::testing
