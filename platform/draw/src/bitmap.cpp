/*
 * Decodes uncompressed device-independent bitmaps and converts them to and from the 32-bit Bitmap
 * and Icon types. read_info checks the header first, DibView then keeps spans into the caller's
 * bytes, and pixel() turns one position into a 0xAARRGGBB value, which the icon builders call for
 * each position. Because a view owns no memory, the header and bit buffers must outlive it.
 * Dib::from_bitmap works the other way: it writes a header and padded rows into its own buffers,
 * which Dib::view then parses through the same checks.
 */
#include "host/draw/bitmap.h"

#include <algorithm>
#include <cstring>

namespace host::draw {
namespace {

// With sides capped at 65536, a 32-bit image needs at most 2^34 bytes, so the size arithmetic
// below stays well inside 64 bits.
constexpr std::int64_t kMaxSide = 1 << 16;

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}

struct InfoHeader {
    std::uint32_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    int bit_count = 0;
    std::size_t palette_entries = 0;
};

// Takes a span that may run on past the header into the colour table. The order matters: nothing
// is read until 40 bytes are known to be there, and the declared size is bounded before callers
// use it as an offset.
Result<InfoHeader> read_info(std::span<const std::uint8_t> h) {
    if (h.size() < 40) return Error{"bitmap header is shorter than 40 bytes"};
    InfoHeader info;
    info.size = le32(h.data());
    if (info.size < 40 || info.size > h.size()) return Error{"bitmap header size " + std::to_string(info.size) + " does not fit"};
    info.width = static_cast<std::int32_t>(le32(h.data() + 4));
    info.height = static_cast<std::int32_t>(le32(h.data() + 8));
    const std::uint16_t planes = le16(h.data() + 12);
    info.bit_count = le16(h.data() + 14);
    const std::uint32_t compression = le32(h.data() + 16);
    const std::uint32_t used = le32(h.data() + 32);
    if (planes != 1) return Error{"bitmap has " + std::to_string(planes) + " planes, not 1"};
    if (compression != 0) return Error{"compressed bitmaps are not supported"};
    if (info.bit_count != 1 && info.bit_count != 4 && info.bit_count != 8 && info.bit_count != 24 && info.bit_count != 32)
        return Error{"bitmap depth " + std::to_string(info.bit_count) + " is not supported"};
    // A negative height marks top-down rows. It is widened before negation because -2147483648 has
    // no positive 32-bit counterpart; once the range test passes, callers can negate the int
    // itself.
    const std::int64_t w = info.width, hgt = info.height < 0 ? -std::int64_t{info.height} : info.height;
    if (w <= 0 || hgt <= 0 || w > kMaxSide || hgt > kMaxSide)
        return Error{"bitmap size " + std::to_string(w) + " x " + std::to_string(hgt) + " is out of range"};
    // Depths up to 8 need a colour table, and a count of 0 means a full one: 2, 16 or 256 entries.
    // For 24 and 32 bits palette_entries stays 0 whatever the header says.
    if (info.bit_count <= 8) {
        const std::size_t max = std::size_t{1} << info.bit_count;
        if (used > max) return Error{"bitmap colour table of " + std::to_string(used) + " entries is too long"};
        info.palette_entries = used ? used : max;
    }
    return info;
}

}  // namespace

// The stride is in bytes and is rounded up to whole pixels. Width 5 with stride 22 gives max(22,
// 20) = 22, then 24, so a row holds six pixels; the fill covers five and the sixth stays 0.
// Negative sides become 0.
Bitmap::Bitmap(int width, int height, std::uint32_t fill, int stride) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    stride_ = std::max(stride, width_ * 4);
    stride_ = (stride_ + 3) & ~3;
    pixels_.assign(std::size_t(stride_ / 4) * height_, 0);
    for (int y = 0; y < height_; ++y) std::fill_n(row(y), width_, fill);
}

// Rows are padded to 32 bits. Width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4 words, so 16
// bytes of which 15 carry pixels.
std::size_t dib_stride(int width, int bit_count) {
    return ((std::size_t(std::max(width, 0)) * std::size_t(std::max(bit_count, 0)) + 31) / 32) * 4;
}

Result<DibView> DibView::from_parts(std::span<const std::uint8_t> header, std::span<const std::uint8_t> bits) {
    auto info = read_info(header);
    if (!info) return Error{info.message()};
    DibView v;
    v.width = info->width;
    v.top_down = info->height < 0;
    v.height = v.top_down ? -info->height : info->height;
    v.bit_count = info->bit_count;
    const std::size_t palette_bytes = info->palette_entries * 4;
    // The subtraction cannot wrap, since read_info refuses a header size larger than the span.
    if (header.size() - info->size < palette_bytes) return Error{"bitmap colour table is cut short"};
    v.palette = header.subspan(info->size, palette_bytes);
    // This length check is what lets pixel() index rows without testing; surplus bytes are cut off
    // below.
    const std::size_t need = dib_stride(v.width, v.bit_count) * std::size_t(v.height);
    if (bits.size() < need)
        return Error{"bitmap bits are " + std::to_string(bits.size()) + " bytes, " + std::to_string(need) + " needed"};
    v.bits = bits.first(need);
    return v;
}

// A packed bitmap has header, colour table and bits back to back, so the bits start where the
// table ends: 40 + 16 * 4 = 104 for a 4-bit image with a full table.
Result<DibView> DibView::from_packed(std::span<const std::uint8_t> packed) {
    auto info = read_info(packed);
    if (!info) return Error{info.message()};
    const std::size_t header_bytes = info->size + info->palette_entries * 4;
    if (header_bytes > packed.size()) return Error{"bitmap colour table is cut short"};
    return from_parts(packed.first(header_bytes), packed.subspan(header_bytes));
}

// Requires x and y inside width and height. y counts from the top for both row orders. Indexed
// depths leave the switch with an index for the table lookup; 24 and 32 bits return directly.
std::uint32_t DibView::pixel(int x, int y, bool with_alpha) const {
    const std::size_t stride = dib_stride(width, bit_count);
    const int row = top_down ? y : height - 1 - y;
    const std::uint8_t* p = bits.data() + stride * std::size_t(row);
    std::size_t index = 0;
    switch (bit_count) {
    // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by 5.
    case 1: index = (p[x >> 3] >> (7 - (x & 7))) & 1; break;
    case 4: index = (x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4); break;
    case 8: index = p[x]; break;
    case 24: {
        const std::uint8_t* q = p + std::size_t(x) * 3;
        return 0xFF000000u | (std::uint32_t{q[2]} << 16) | (std::uint32_t{q[1]} << 8) | q[0];
    }
    default: {
        const std::uint8_t* q = p + std::size_t(x) * 4;
        const std::uint32_t a = with_alpha ? q[3] : 0xFF;
        return (a << 24) | (std::uint32_t{q[2]} << 16) | (std::uint32_t{q[1]} << 8) | q[0];
    }
    }
    // A table may be shorter than the depth allows. With 5 entries (20 bytes), index 7 would need
    // 32 bytes and gives opaque black instead.
    if (index * 4 + 4 > palette.size()) return 0xFF000000u;
    const std::uint8_t* e = palette.data() + index * 4;
    return 0xFF000000u | (std::uint32_t{e[2]} << 16) | (std::uint32_t{e[1]} << 8) | e[0];
}

// The result points into this Dib's own vectors, so it must not outlive them or be used after they
// change. A header that does not parse gives a default view.
DibView Dib::view() const {
    auto v = DibView::from_parts(header, bits);
    return v ? *v : DibView{};
}

// The area is cut to the source, and a depth other than 32 becomes 24. An empty area still yields
// a 1 x 1 bitmap, since read_info rejects zero sides; no pixel is copied, so it keeps the 0xFF
// prefill.
Dib Dib::from_bitmap(const Bitmap& source, Rect area, int bit_count, bool top_down) {
    area = area.intersect(source.bounds());
    if (bit_count != 32) bit_count = 24;
    Dib d;
    const int w = std::max(area.width(), 1), h = std::max(area.height(), 1);
    const std::size_t stride = dib_stride(w, bit_count);
    put32(d.header, 40);
    put32(d.header, static_cast<std::uint32_t>(w));
    put32(d.header, static_cast<std::uint32_t>(top_down ? -h : h));
    put16(d.header, 1);
    put16(d.header, static_cast<std::uint16_t>(bit_count));
    put32(d.header, 0);
    put32(d.header, static_cast<std::uint32_t>(stride * h));
    put32(d.header, 2835);
    put32(d.header, 2835);
    put32(d.header, 0);
    put32(d.header, 0);
    d.bits.assign(stride * h, 0xFF);
    for (int y = 0; y < area.height(); ++y) {
        const int row = top_down ? y : h - 1 - y;
        std::uint8_t* out = d.bits.data() + stride * row;
        const std::uint32_t* in = source.row(area.top + y) + area.left;
        for (int x = 0; x < area.width(); ++x) {
            const std::uint32_t p = in[x];
            *out++ = static_cast<std::uint8_t>(p);
            *out++ = static_cast<std::uint8_t>(p >> 8);
            *out++ = static_cast<std::uint8_t>(p >> 16);
            if (bit_count == 32) *out++ = static_cast<std::uint8_t>(p >> 24);
        }
    }
    return d;
}

std::vector<std::uint8_t> Dib::packed() const {
    std::vector<std::uint8_t> out(header);
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

// A mask pixel that is not black makes the icon pixel fully transparent. Both views are read
// through pixel(), so one may be top-down and the other bottom-up.
Result<Icon> Icon::from_mask(const DibView& color, const DibView& mask) {
    if (color.width != mask.width || color.height != mask.height)
        return Error{"icon mask is " + std::to_string(mask.width) + " x " + std::to_string(mask.height) +
                     ", its colour " + std::to_string(color.width) + " x " + std::to_string(color.height)};
    Bitmap b(color.width, color.height, 0);
    for (int y = 0; y < color.height; ++y)
        for (int x = 0; x < color.width; ++x) {
            const bool transparent = (mask.pixel(x, y) & 0x00FFFFFFu) != 0;
            b.set_pixel(x, y, transparent ? 0u : color.pixel(x, y));
        }
    return Icon(std::move(b));
}

Result<Icon> Icon::from_alpha(const DibView& color) {
    if (color.bit_count != 32) return Error{"an icon with alpha needs a 32-bit bitmap"};
    Bitmap b(color.width, color.height, 0);
    for (int y = 0; y < color.height; ++y)
        for (int x = 0; x < color.width; ++x) b.set_pixel(x, y, color.pixel(x, y, true));
    return Icon(std::move(b));
}

// The match is exact on the whole 32-bit value, so near colours stay visible. pixel() reports
// alpha 0xFF here, whatever a 32-bit source holds in its fourth byte.
Result<Icon> Icon::from_color_key(const DibView& color, Rgb key) {
    Bitmap b(color.width, color.height, 0);
    const std::uint32_t k = pack(key);
    for (int y = 0; y < color.height; ++y)
        for (int x = 0; x < color.width; ++x) {
            const std::uint32_t p = color.pixel(x, y);
            b.set_pixel(x, y, p == k ? 0u : p);
        }
    return Icon(std::move(b));
}

}  // namespace host::draw
