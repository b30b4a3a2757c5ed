#pragma once
// Pixel images of the drawing layer.
//  - Bitmap: what a pixel target draws into. 32 bits a pixel, 0xAARRGGBB in native order
//    (B, G, R, A bytes in memory), rows top-down, stride in bytes (at least width * 4).
//  - Dib: a device-independent bitmap as the platform lays it out: an info header of 40
//    bytes (or more), an optional colour table, then rows padded to 4 bytes, bottom-up
//    for a positive height and top-down for a negative one; 1, 8, 24 or 32 bits a
//    pixel, uncompressed.
//  - Icon: colour with per-pixel coverage, built from colour + mask, from alpha, or from
//    a key colour.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/draw/types.h"
#include "host/result.h"

namespace host::draw {

constexpr std::uint32_t pack(Rgb c, std::uint8_t alpha = 255) {
    return (std::uint32_t{alpha} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}
constexpr Rgb unpack(std::uint32_t argb) {
    return {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
            static_cast<std::uint8_t>(argb)};
}

class HOST_DRAW_API Bitmap {
public:
    Bitmap() = default;
    // Filled with fill (opaque white by default). A stride of 0 means width * 4.
    Bitmap(int width, int height, std::uint32_t fill = 0xFFFFFFFFu, int stride = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }  // bytes from one row to the next
    std::uint32_t* row(int y) { return pixels_.data() + std::size_t(y) * (stride_ / 4); }
    const std::uint32_t* row(int y) const { return pixels_.data() + std::size_t(y) * (stride_ / 4); }
    std::uint32_t pixel(int x, int y) const { return row(y)[x]; }
    Rgb rgb(int x, int y) const { return unpack(pixel(x, y)); }
    void set_pixel(int x, int y, std::uint32_t argb) { row(y)[x] = argb; }
    // The rows as bytes (B, G, R, A a pixel), stride() apart.
    std::span<std::uint8_t> bytes() { return {reinterpret_cast<std::uint8_t*>(pixels_.data()), pixels_.size() * 4}; }
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(pixels_.data()), pixels_.size() * 4};
    }
    Rect bounds() const { return {0, 0, width_, height_}; }

private:
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::vector<std::uint32_t> pixels_;  // stride / 4 a row
};

// Bytes of one DIB row of the given width and depth: padded to 4 bytes.
HOST_DRAW_API std::size_t dib_stride(int width, int bit_count);

// A checked view of a DIB; it borrows the bytes it was made from.
struct HOST_DRAW_API DibView {
    int width = 0;
    int height = 0;  // always positive; top_down tells the row order
    bool top_down = false;
    int bit_count = 24;
    std::span<const std::uint8_t> palette;  // 4 bytes an entry: B, G, R, 0
    std::span<const std::uint8_t> bits;     // height rows of dib_stride(width, bit_count)

    // From a packed DIB: info header, colour table, bits. Every size is checked.
    static Result<DibView> from_packed(std::span<const std::uint8_t> packed);
    // From an info header (with its colour table) and separate bits, as metafile records
    // carry them.
    static Result<DibView> from_parts(std::span<const std::uint8_t> header, std::span<const std::uint8_t> bits);

    // The pixel at (x, y), counted from the top, as opaque 0xFFRRGGBB (32-bit DIBs keep
    // their fourth byte as alpha when with_alpha).
    std::uint32_t pixel(int x, int y, bool with_alpha = false) const;
};

// A DIB built in memory: a 40-byte info header, the colour table and the bits.
struct HOST_DRAW_API Dib {
    std::vector<std::uint8_t> header;  // info header + colour table
    std::vector<std::uint8_t> bits;
    DibView view() const;  // always valid for a Dib made below

    // 24 or 32 bits a pixel from a bitmap region (the source's alpha is kept at 32).
    static Dib from_bitmap(const Bitmap& source, Rect area, int bit_count = 24, bool top_down = false);
    std::vector<std::uint8_t> packed() const;
};

class HOST_DRAW_API Icon {
public:
    Icon() = default;
    // Colour with a 1-bit mask of the same size: a set mask bit is transparent.
    static Result<Icon> from_mask(const DibView& color, const DibView& mask);
    // A 32-bit DIB whose fourth byte is coverage (straight, not premultiplied).
    static Result<Icon> from_alpha(const DibView& color);
    // Every pixel of the key colour is transparent (image lists with a mask colour).
    static Result<Icon> from_color_key(const DibView& color, Rgb key);

    int width() const { return pixels_.width(); }
    int height() const { return pixels_.height(); }
    const Bitmap& pixels() const { return pixels_; }  // alpha = coverage

private:
    explicit Icon(Bitmap pixels) : pixels_(std::move(pixels)) {}
    Bitmap pixels_;
};

// PNG of a bitmap, opaque RGB (alpha dropped).
HOST_DRAW_API Result<std::vector<std::uint8_t>> encode_png(const Bitmap& bitmap);
HOST_DRAW_API Status write_png(const Bitmap& bitmap, const std::string& path);

}  // namespace host::draw
