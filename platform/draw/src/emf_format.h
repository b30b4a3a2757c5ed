/*
 * Defines the numbers and byte encoding that metafile records are written and read with. Writer
 * builds a record body in a growing byte vector, while the constants name record types, clip
 * modes, raster operations and object handles.
 */
#pragma once
// The enhanced-metafile record layout shared by the recorder and the player:
// little-endian, every record a multiple of 4 bytes, type and size first.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "host/draw/types.h"

namespace host::draw::emf {

// These are values stored in the file, so they must not be renumbered.
enum Record : std::uint32_t {
    Header = 1,
    Polygon = 3,
    Eof = 14,
    SetBkMode = 18,
    SetPolyFillMode = 19,
    SetTextAlign = 22,
    SetTextColor = 24,
    SetBkColor = 25,
    MoveToEx = 27,
    IntersectClipRect = 30,
    SaveDc = 33,
    RestoreDc = 34,
    SelectObject = 37,
    CreatePen = 38,
    CreateBrushIndirect = 39,
    DeleteObject = 40,
    Rectangle = 43,
    LineTo = 54,
    BeginPath = 59,
    EndPath = 60,
    CloseFigure = 61,
    SelectClipPath = 67,
    ExtSelectClipRgn = 75,
    BitBlt = 76,
    StretchDiBits = 81,
    ExtCreateFontIndirectW = 82,
    ExtTextOutW = 84,
    Polygon16 = 86,
    PolyLine16 = 87,
    AlphaBlend = 114,
    GradientFill = 118,
};

constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kHeaderSize = 108;
constexpr std::uint32_t kRgnCopy = 5;
constexpr std::uint32_t kRgnAnd = 1;
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
constexpr std::uint32_t kEtoOpaque = 0x2;
constexpr std::uint32_t kEtoClipped = 0x4;
// The top bit marks a built-in object instead of an index into the metafile's own object table;
// the null brush and null pen below carry it.
constexpr std::uint32_t kStockObject = 0x80000000u;
constexpr std::uint32_t kNullBrush = 0x80000005u;
constexpr std::uint32_t kNullPen = 0x80000008u;
constexpr std::uint32_t kPsSolid = 0, kPsDot = 2, kPsNull = 5;
constexpr std::uint32_t kBsSolid = 0, kBsNull = 1;
constexpr std::uint32_t kBkTransparent = 1, kBkOpaque = 2;

// Red goes in the lowest byte, the reverse of the pixel layout: r 0x11, g 0x22, b 0x33 becomes
// 0x00332211.
inline std::uint32_t colorref(Rgb c) { return std::uint32_t{c.r} | (std::uint32_t{c.g} << 8) | (std::uint32_t{c.b} << 16); }
inline Rgb from_colorref(std::uint32_t c) {
    return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c >> 16)};
}

// Appends little-endian values to a record body.
class Writer {
public:
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void u16(std::uint16_t v) {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void f32(float v) {
        std::uint32_t u;
        // Copies the bit pattern; reading the float through an integer pointer would break the
        // aliasing rules.
        std::memcpy(&u, &v, 4);
        u32(u);
    }
    void rect(const Rect& r) {
        i32(r.left);
        i32(r.top);
        i32(r.right);
        i32(r.bottom);
    }
    void point(Point p) {
        i32(p.x);
        i32(p.y);
    }
    void bytes(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
    // Extends to the next multiple of four: 10 bytes become 12, and 12 stay 12.
    void pad4() {
        while (bytes_.size() % 4) bytes_.push_back(0);
    }
    std::size_t size() const { return bytes_.size(); }
    // The span is valid until the next append, which may move the buffer.
    std::span<const std::uint8_t> data() const { return bytes_; }
    std::vector<std::uint8_t>& raw() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace host::draw::emf
