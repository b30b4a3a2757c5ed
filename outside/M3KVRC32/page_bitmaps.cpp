// The Color page's sample picture 15000, drawn when first asked for: a landscape of sky,
// hills and a red house, 118 pixels wide so that its rows carry padding. (The palette
// bitmap 15001 is drawn by the resource module's image generator.)
#include <cmath>
#include <map>
#include <mutex>

#include "page_resources.h"

namespace rc32 {
namespace {

std::vector<std::uint8_t> dib(int width, int height, auto pixel) {
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> out(40 + stride * static_cast<std::size_t>(height), 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<std::uint32_t>(width));
    put32(8, static_cast<std::uint32_t>(height));
    out[12] = 1;
    out[14] = 24;
    put32(20, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(height)));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto [r, g, b] = pixel(x, height - 1 - y);  // rows are stored bottom-up
            std::uint8_t* p = out.data() + 40 + stride * static_cast<std::size_t>(y) + static_cast<std::size_t>(x) * 3;
            p[0] = b, p[1] = g, p[2] = r;
        }
    }
    return out;
}

struct Rgb {
    std::uint8_t r, g, b;
};

Rgb sample_pixel(int x, int y) {
    if (x >= 70 && x < 96 && y >= 44 && y < 64) return {190, 40, 30};                 // house
    if (y >= 30 && y < 44 && x >= 66 && x < 100 && (y - 30) * 2 >= std::abs(x - 83) - 3) return {120, 50, 40};  // roof
    const double hill = 52 + 10 * std::sin(x / 14.0);
    if (y > hill) return {static_cast<std::uint8_t>(60 + y / 2), static_cast<std::uint8_t>(140 + y / 3), 60};
    if ((x - 24) * (x - 24) + (y - 18) * (y - 18) < 100) return {250, 220, 90};        // sun
    return {static_cast<std::uint8_t>(110 + y), static_cast<std::uint8_t>(160 + y), 235};
}

}  // namespace

std::span<const std::uint8_t> page_bitmap(int id) {
    static std::mutex guard;
    static std::map<int, std::vector<std::uint8_t>> made;
    std::lock_guard lock(guard);
    if (auto found = made.find(id); found != made.end()) return found->second;
    if (id == 15000) return made[id] = dib(118, 80, sample_pixel);
    return {};
}

}  // namespace rc32
