/*
 * Turns drawing calls into the bytes of an enhanced metafile (EMF), built up in memory. Drawing
 * methods first emit the pen, brush, font or colour records they depend on, then build a record
 * body with an emf::Writer and pass it to record(), which appends it to one growing buffer. Cached
 * copies of what the file currently has selected let repeated settings be skipped, and they are
 * dropped when a saved state is restored. The drawn area is gathered in device pixels along the
 * way. close() must come last: it adds the end record and fills in the header space reserved by
 * the constructor.
 */
#include "host/draw/metafile.h"

#include <algorithm>
#include <cmath>

#include "emf_format.h"
#include "host/draw/text.h"

namespace host::draw {
namespace {

// Object table slots the recorder uses; 0 is reserved by the format.
constexpr std::uint32_t kPenSlot = 1, kBrushSlot = 2, kFontSlot = 3, kHandles = 4;

// Orders the edges, so a mirrored rectangle such as {10, 0, 2, 5} becomes {2, 0, 10, 5}. Without
// this, mirrored destinations would look empty to the bounds code.
Rect normalized(const Rect& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Bounds rectangles in records are inclusive.
Rect inclusive(const Rect& r) { return r.empty() ? Rect{0, 0, -1, -1} : Rect{r.left, r.top, r.right - 1, r.bottom - 1}; }

// Builds the bitmap header and palette that both image records embed. Only the dimensions, bit
// count and palette of the view are read, so icon() can pass a view without bits.
std::vector<std::uint8_t> info_header(const DibView& dib, bool top_down) {
    emf::Writer w;
    w.u32(40);
    w.i32(dib.width);
    // In this header a negative height marks rows stored top to bottom, and a positive one bottom
    // to top.
    w.i32(top_down ? -dib.height : dib.height);
    w.u16(1);
    w.u16(static_cast<std::uint16_t>(dib.bit_count));
    w.u32(0);
    w.u32(static_cast<std::uint32_t>(dib_stride(dib.width, dib.bit_count) * dib.height));
    w.u32(2835);
    w.u32(2835);
    // The palette is counted in entries of four bytes, so 1024 bytes give 256 colours.
    w.u32(static_cast<std::uint32_t>(dib.palette.size() / 4));
    w.u32(0);
    w.bytes(dib.palette);
    return std::move(w.raw());
}

// Encodes code points as UTF-16. Values from 0x10000 up become a surrogate pair, so U+1F600 leaves
// 0xF600 after the subtraction and yields 0xD83D, 0xDE00. Values past 0x10FFFF become U+FFFD.
std::u16string to_utf16(std::u32string_view text) {
    std::u16string out;
    for (char32_t c : text) {
        if (c >= 0x10000 && c < 0x110000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c < 0x110000 ? c : 0xFFFD));
        }
    }
    return out;
}

}  // namespace

// Derives the physical size from the resolution: 1920 pixels at 96 dpi give 1920 * 25.4 / 96 = 508
// mm. The dpi is raised to at least 1 to keep the division valid, and each side is at least 1 mm
// even for a tiny surface.
ReferenceDevice ReferenceDevice::at_dpi(Size pixels, int dpi) {
    dpi = std::max(dpi, 1);
    auto mm = [dpi](int px) { return static_cast<int>(std::lround(px * 25.4 / dpi)); };
    return {pixels, {std::max(mm(pixels.width), 1), std::max(mm(pixels.height), 1)}};
}

MetafileRecorder::MetafileRecorder(const ReferenceDevice& reference, const Rect& frame)
    : reference_(reference), frame_(frame) {
    // The zeros hold the header's place so that records can be appended behind it; its totals are
    // not known until the end.
    bytes_.assign(emf::kHeaderSize, 0);  // completed by close()
    // The header counts as a record itself, so the count starts at one.
    records_ = 1;
}

// Appends one record: type, total size, body, padding. Record sizes must be multiples of four and
// include the 8 bytes of type and size, so a 5-byte body gives 8 + 8 = 16. Once the recorder is
// closed, calls are ignored and the finished totals stay true.
void MetafileRecorder::record(std::uint32_t type, std::span<const std::uint8_t> body) {
    if (closed_) return;
    emf::Writer w;
    w.u32(type);
    w.u32(static_cast<std::uint32_t>(8 + ((body.size() + 3) & ~std::size_t{3})));
    w.bytes(body);
    w.pad4();
    bytes_.insert(bytes_.end(), w.data().begin(), w.data().end());
    ++records_;
}

// Grows the drawn area by a rectangle, after cutting it to the reference surface and to the bounds
// of the current clip. What falls wholly outside leaves the area untouched, and bounds_ stays
// unset until something visible is drawn.
void MetafileRecorder::bound(const DcState& state, const Rect& device_rect) {
    Rect r = normalized(device_rect).intersect({0, 0, reference_.pixels.width, reference_.pixels.height});
    if (state.clip) r = r.intersect(state.clip->bounds());
    if (r.empty()) return;
    if (!bounds_) {
        bounds_ = r;
        return;
    }
    bounds_->left = std::min(bounds_->left, r.left);
    bounds_->top = std::min(bounds_->top, r.top);
    bounds_->right = std::max(bounds_->right, r.right);
    bounds_->bottom = std::max(bounds_->bottom, r.bottom);
}

// Makes the pen current in the file, writing nothing if it already is. The single pen slot is
// reused, so the old pen is first replaced by the stock null pen and deleted; an object should not
// be deleted while it is selected.
void MetafileRecorder::use_pen(const Pen& pen) {
    if (pen_ && pen_->style == pen.style && pen_->color == pen.color && pen_->width == pen.width) return;
    if (pen_) {
        emf::Writer sel;
        sel.u32(emf::kNullPen);
        record(emf::SelectObject, sel.data());
        emf::Writer del;
        del.u32(kPenSlot);
        record(emf::DeleteObject, del.data());
    }
    emf::Writer w;
    w.u32(kPenSlot);
    // Styles other than Solid and Dot are written as the null pen.
    w.u32(pen.style == PenStyle::Solid ? emf::kPsSolid : pen.style == PenStyle::Dot ? emf::kPsDot : emf::kPsNull);
    // The width is a point in this record; the y part that follows is not used by the format.
    w.i32(std::max(pen.width, 1));
    w.i32(0);
    w.u32(emf::colorref(pen.color));
    record(emf::CreatePen, w.data());
    emf::Writer sel;
    sel.u32(kPenSlot);
    record(emf::SelectObject, sel.data());
    pen_ = pen;
}

// The cache has two levels: an empty brush_ means nothing is known to be selected, while a brush_
// holding an empty value means the null brush is selected. Keeping these apart makes the first
// request for no brush still write a record.
void MetafileRecorder::use_brush(std::optional<Rgb> brush) {
    if (brush_ && *brush_ == brush) return;
    if (brush_) {
        emf::Writer sel;
        sel.u32(emf::kNullBrush);
        record(emf::SelectObject, sel.data());
        emf::Writer del;
        del.u32(kBrushSlot);
        record(emf::DeleteObject, del.data());
    }
    emf::Writer w;
    w.u32(kBrushSlot);
    w.u32(brush ? emf::kBsSolid : emf::kBsNull);
    w.u32(brush ? emf::colorref(*brush) : 0);
    w.u32(0);
    record(emf::CreateBrushIndirect, w.data());
    emf::Writer sel;
    sel.u32(kBrushSlot);
    record(emf::SelectObject, sel.data());
    brush_ = brush;
}

void MetafileRecorder::use_font(const Font& font) {
    if (font_ && *font_ == font) return;
    if (font_) {
        emf::Writer del;
        del.u32(kFontSlot);
        record(emf::DeleteObject, del.data());
    }
    emf::Writer w;
    w.u32(kFontSlot);
    // The face's logical font, then the rest of the extended record zeroed.
    const std::size_t start = w.size();
    // The fields from here to the face name follow the order of the Windows LOGFONTW structure, so
    // none may be moved or left out.
    w.i32(-std::max(font.height, 1));  // negative: the em height
    w.i32(0);
    w.i32(0);
    w.i32(0);
    w.i32(font.weight);
    w.u8(font.italic ? 1 : 0);
    w.u8(0);
    w.u8(0);
    w.u8(1);  // default character set
    w.u8(0);
    w.u8(0);
    w.u8(0);
    w.u8(0);
    const std::u16string face = to_utf16(utf8_to_u32(font.face));
    // The face name takes exactly 32 units. At most 31 are copied, so the last is always zero and
    // ends the string.
    for (std::size_t i = 0; i < 32; ++i) w.u16(i < face.size() && i < 31 ? static_cast<std::uint16_t>(face[i]) : 0);
    while (w.size() - start < 320) w.u8(0);
    record(emf::ExtCreateFontIndirectW, w.data());
    emf::Writer sel;
    sel.u32(kFontSlot);
    record(emf::SelectObject, sel.data());
    font_ = font;
}

// Tracks the colour last written to the file, which fill_rect() also changes. An unset cache never
// equals a colour, so the first call always writes.
void MetafileRecorder::use_background_color(Rgb color) {
    if (background_color_ == color) return;
    emf::Writer w;
    w.u32(emf::colorref(color));
    record(emf::SetBkColor, w.data());
    background_color_ = color;
}

// Writes just the text settings that differ from the file's. The background colour matters only in
// opaque mode, so it is left alone otherwise; in that mode it is checked again because a fill may
// have replaced it.
void MetafileRecorder::use_text_colors(const DcState& state) {
    if (text_color_ != state.text_color) {
        emf::Writer w;
        w.u32(emf::colorref(state.text_color));
        record(emf::SetTextColor, w.data());
        text_color_ = state.text_color;
    }
    if (background_mode_ != state.background_mode) {
        emf::Writer w;
        w.u32(state.background_mode == Background::Opaque ? emf::kBkOpaque : emf::kBkTransparent);
        record(emf::SetBkMode, w.data());
        background_mode_ = state.background_mode;
    }
    if (state.background_mode == Background::Opaque) use_background_color(state.background);
}

// Emptying the caches makes the next use of each setting write it again.
void MetafileRecorder::forget_selections() {
    pen_.reset();
    brush_.reset();
    font_.reset();
    text_color_.reset();
    background_color_.reset();
    background_mode_.reset();
}

// Fills by way of the text background, so the file's background colour is left at the fill colour.
// use_background_color() keeps its cache in step, and later opaque text sets its own colour again.
void MetafileRecorder::fill_rect(const DcState& state, const Rect& rect, Rgb color) {
    // An opaque text record without text: the format's plain rectangle fill.
    use_background_color(color);
    emf::Writer w;
    w.rect(inclusive(rect));
    w.u32(1);  // compatible graphics mode
    w.f32(0);
    w.f32(0);
    w.point({rect.left, rect.top});
    w.u32(0);   // no characters
    // The fixed part is 76 bytes counted from the record's start: the 8 bytes record() adds and 68
    // written here.
    w.u32(76);  // string offset: the end of the record
    w.u32(emf::kEtoOpaque);
    w.rect(rect);
    w.u32(76);
    record(emf::ExtTextOutW, w.data());
    bound(state, rect);
}

// A null pen draws nothing, so neither a record nor any bounds result. The line is written as a
// move followed by a draw, and the order matters because LineTo starts at the current position.
void MetafileRecorder::line(const DcState& state, Point from, Point to) {
    if (state.pen.style == PenStyle::Null) return;
    use_pen(state.pen);
    emf::Writer m;
    m.point(from);
    record(emf::MoveToEx, m.data());
    emf::Writer l;
    l.point(to);
    record(emf::LineTo, l.data());
    // The box gets one extra pixel right and below because its far edges are exclusive, then half
    // the pen width on each side. Width 3 from (10, 5) to (2, 5) gives {2, 5, 11, 6}, grown by 1
    // to {1, 4, 12, 7}.
    const int half = std::max(state.pen.width, 1) / 2;
    bound(state, Rect{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1, std::max(from.y, to.y) + 1}
                     .inflate(half, half));
}

// Draws outline and interior in one record, so both pen and brush must be current first. Fewer
// than two points write nothing.
void MetafileRecorder::polygon(const DcState& state, std::span<const Point> points) {
    if (points.size() < 2) return;
    use_pen(state.pen);
    use_brush(state.brush);
    Rect box{points[0].x, points[0].y, points[0].x + 1, points[0].y + 1};
    for (Point p : points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x + 1);
        box.bottom = std::max(box.bottom, p.y + 1);
    }
    emf::Writer w;
    w.rect(inclusive(box));
    w.u32(static_cast<std::uint32_t>(points.size()));
    for (Point p : points) w.point(p);
    record(emf::Polygon, w.data());
    bound(state, box);
}

// Writes one line of text with explicit advances, so that a player places characters by the widths
// measured here instead of its own. The string and then the advances follow the fixed part.
void MetafileRecorder::text(const DcState& state, Point origin, std::u32string_view text) {
    use_font(state.font);
    use_text_colors(state);
    const std::u16string units = to_utf16(text);
    const int height = font_metrics(state.font).height;
    const Rect cell{origin.x, origin.y, origin.x + text_width(state.font, text), origin.y + height};
    // The string is padded to four bytes so the advances start aligned. Three units take 6 bytes,
    // rounded to 8, which puts the advances at 76 + 8 = 84.
    const std::uint32_t string_bytes = static_cast<std::uint32_t>((units.size() * 2 + 3) & ~std::size_t{3});
    emf::Writer w;
    w.rect(inclusive(cell));
    w.u32(1);
    w.f32(0);
    w.f32(0);
    w.point(origin);
    w.u32(static_cast<std::uint32_t>(units.size()));
    w.u32(76);
    w.u32(0);
    w.rect(cell);
    w.u32(76 + string_bytes);
    for (char16_t u : units) w.u16(static_cast<std::uint16_t>(u));
    w.pad4();
    // Advances: each character's own width; a surrogate pair's second unit gets 0.
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xDC00 && u < 0xE000) {
            w.u32(0);
            continue;
        }
        // Joins a surrogate pair back into its code point to measure it once: 0xD83D, 0xDE00 give
        // 0x10000 + 0xF400 + 0x200 = 0x1F600. The record needs one advance per UTF-16 unit, hence
        // the zero for the second.
        const char32_t c = (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size())
                               ? 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00)
                               : char32_t(u);
        w.u32(static_cast<std::uint32_t>(text_width(state.font, std::u32string_view(&c, 1))));
    }
    record(emf::ExtTextOutW, w.data());
    bound(state, cell);
}

void MetafileRecorder::stretch_dib(const DcState& state, const Rect& dest, const Rect& src, const DibView& dib) {
    const std::vector<std::uint8_t> bmi = info_header(dib, dib.top_down);
    // Size of the fields before the bitmap header, including the 8 bytes record() adds. Offsets in
    // a record count from its start, so adding a field means changing this number.
    const std::uint32_t fixed = 80;
    const std::uint32_t bmi_size = static_cast<std::uint32_t>(bmi.size());
    const std::uint32_t bits_offset = fixed + ((bmi_size + 3) & ~3u);
    emf::Writer w;
    w.rect(inclusive(normalized(dest)));
    w.i32(dest.left);
    w.i32(dest.top);
    w.i32(src.left);
    // The source's y is counted from the bitmap's first row in memory: the bottom row
    // of a bottom-up bitmap.
    w.i32(dib.top_down ? src.top : dib.height - src.bottom);
    w.i32(src.width());
    w.i32(src.height());
    w.u32(fixed);
    w.u32(bmi_size);
    w.u32(bits_offset);
    w.u32(static_cast<std::uint32_t>(dib.bits.size()));
    w.u32(0);  // colours are RGB values
    w.u32(emf::kSrcCopy);
    // The extent is written from dest as given, while the bounds use its ordered edges.
    w.i32(dest.width());
    w.i32(dest.height());
    w.bytes(bmi);
    w.pad4();
    w.bytes(dib.bits);
    record(emf::StretchDiBits, w.data());
    bound(state, dest);
}

// Converts the icon's pixels into a bitmap of its own and writes it at its natural size, with no
// scaling.
void MetafileRecorder::icon(const DcState& state, Point at, const Icon& icon) {
    const Bitmap& px = icon.pixels();
    const int wdt = px.width(), hgt = px.height();
    // A top-down 32-bit bitmap, premultiplied as the blend record expects.
    std::vector<std::uint8_t> bits;
    bits.reserve(std::size_t(wdt) * hgt * 4);
    for (int y = 0; y < hgt; ++y)
        for (int x = 0; x < wdt; ++x) {
            const std::uint32_t p = px.pixel(x, y);
            const unsigned a = p >> 24;
            const Rgb c = unpack(p);
            // Adding 127 before dividing by 255 rounds to the nearest value: colour 200 at alpha
            // 128 gives 25727 / 255 = 100. Bytes go out as blue, green, red, alpha, the order of a
            // 32-bit bitmap.
            bits.push_back(static_cast<std::uint8_t>((c.b * a + 127) / 255));
            bits.push_back(static_cast<std::uint8_t>((c.g * a + 127) / 255));
            bits.push_back(static_cast<std::uint8_t>((c.r * a + 127) / 255));
            bits.push_back(static_cast<std::uint8_t>(a));
        }
    DibView view;
    view.width = wdt;
    view.height = hgt;
    view.top_down = true;
    view.bit_count = 32;
    const std::vector<std::uint8_t> bmi = info_header(view, true);
    const std::uint32_t fixed = 108;
    emf::Writer w;
    const Rect dest{at.x, at.y, at.x + wdt, at.y + hgt};
    w.rect(inclusive(dest));
    w.i32(dest.left);
    w.i32(dest.top);
    w.i32(wdt);
    w.i32(hgt);
    w.u32(0x01FF0000u);  // source-over, constant alpha 255, per-pixel alpha
    w.i32(0);
    w.i32(0);
    // An identity transform for the source.
    for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) w.f32(f);
    w.u32(0);
    w.u32(0);
    w.u32(fixed);
    w.u32(static_cast<std::uint32_t>(bmi.size()));
    // No padding is needed between header and pixels: without a palette the header is 40 bytes, so
    // the pixels start at 108 + 40 = 148.
    w.u32(fixed + static_cast<std::uint32_t>(bmi.size()));
    w.u32(static_cast<std::uint32_t>(bits.size()));
    w.i32(wdt);
    w.i32(hgt);
    w.bytes(bmi);
    w.bytes(bits);
    record(emf::AlphaBlend, w.data());
    bound(state, dest);
}

// Writes the vertices once and then the shapes as indices into them, three per triangle and two
// per rectangle.
void MetafileRecorder::gradient(const DcState& state, std::span<const GradientVertex> vertices,
                                std::span<const std::uint32_t> mesh, GradientMode mode) {
    if (vertices.empty()) return;
    const std::size_t per = mode == GradientMode::Triangle ? 3 : 2;
    // Indices that do not fill a whole shape are dropped: 7 indices in triangle mode give 2
    // triangles and leave the last one out.
    const std::size_t objects = mesh.size() / per;
    // Unlike in polygon(), the largest coordinates serve directly as the exclusive edges, so no
    // pixel is added.
    Rect box{vertices[0].x, vertices[0].y, vertices[0].x, vertices[0].y};
    for (const auto& v : vertices) {
        box.left = std::min(box.left, v.x);
        box.top = std::min(box.top, v.y);
        box.right = std::max(box.right, v.x);
        box.bottom = std::max(box.bottom, v.y);
    }
    emf::Writer w;
    w.rect(inclusive(box));
    w.u32(static_cast<std::uint32_t>(vertices.size()));
    w.u32(static_cast<std::uint32_t>(objects));
    // The enumerator's number goes into the file unchanged, so GradientMode's values are part of
    // the output.
    w.u32(static_cast<std::uint32_t>(mode));
    for (const auto& v : vertices) {
        w.i32(v.x);
        w.i32(v.y);
        w.u16(v.red);
        w.u16(v.green);
        w.u16(v.blue);
        w.u16(v.alpha);
    }
    for (std::size_t i = 0; i < objects * per; ++i) w.u32(mesh[i]);
    record(emf::GradientFill, w.data());
    bound(state, box);
}

// Mirrors a clip change into the file. It adds nothing to the drawn area; bound() takes the clip
// from the state passed with each drawing call.
void MetafileRecorder::clip_changed(const DcState&, const ClipChange& change) {
    switch (change.kind) {
    case ClipChange::Kind::Reset: {
        emf::Writer w;
        // Copy mode with no region data removes the clip.
        w.u32(0);
        w.u32(emf::kRgnCopy);
        record(emf::ExtSelectClipRgn, w.data());
        break;
    }
    case ClipChange::Kind::Select: {
        emf::Writer w;
        // 32 bytes of region header plus 16 for the rectangle.
        w.u32(48);  // region header and one rectangle
        w.u32(emf::kRgnCopy);
        w.u32(32);
        w.u32(1);  // rectangles
        w.u32(1);
        w.u32(16);
        // The rectangle appears twice: first as the region's bounds, then as its single member.
        w.rect(change.rect);
        w.rect(change.rect);
        record(emf::ExtSelectClipRgn, w.data());
        break;
    }
    case ClipChange::Kind::Intersect: {
        emf::Writer w;
        w.rect(change.rect);
        record(emf::IntersectClipRect, w.data());
        break;
    }
    case ClipChange::Kind::Path: {
        // Between BeginPath and EndPath, moves and lines build a path instead of drawing, so no
        // pen is selected for them. Each polygon starts with a move and is closed on its own,
        // which keeps separate outlines from being joined.
        record(emf::BeginPath, {});
        for (const auto& poly : change.path) {
            if (poly.empty()) continue;
            emf::Writer m;
            m.point(poly[0]);
            record(emf::MoveToEx, m.data());
            for (std::size_t i = 1; i < poly.size(); ++i) {
                emf::Writer l;
                l.point(poly[i]);
                record(emf::LineTo, l.data());
            }
            record(emf::CloseFigure, {});
        }
        record(emf::EndPath, {});
        emf::Writer w;
        w.u32(change.intersect ? emf::kRgnAnd : emf::kRgnCopy);
        record(emf::SelectClipPath, w.data());
        break;
    }
    }
}

void MetafileRecorder::state_saved() { record(emf::SaveDc, {}); }

// Returns to the most recent save. The player then gets back the objects and colours from that
// time, which the caches do not describe, so they are cleared; otherwise a needed setting could be
// skipped as already current.
void MetafileRecorder::state_restored() {
    emf::Writer w;
    w.i32(-1);
    record(emf::RestoreDc, w.data());
    forget_selections();
}

// Finishes the file and hands its bytes to the caller. It works once: a second call returns an
// error because the buffer has been moved out.
Result<std::vector<std::uint8_t>> MetafileRecorder::close() {
    if (closed_) return Error{"the metafile is already closed"};
    emf::Writer eof;
    eof.u32(0);
    eof.u32(16);
    eof.u32(20);
    // Must precede setting closed_, since record() drops everything after that.
    record(emf::Eof, eof.data());
    closed_ = true;

    // The header wants inclusive edges, so a drawn area of {0, 0, 10, 5} is stored as {0, 0, 9,
    // 4}. Right and bottom of -1 mean nothing was drawn.
    const Rect bounds = bounds_ ? inclusive(*bounds_) : Rect{0, 0, -1, -1};
    Rect frame = frame_;
    // A frame given to the constructor wins. An empty one is computed from the drawing, or stays
    // empty if nothing was drawn.
    if (frame.empty() && bounds_) {
        // From the drawn bounds, in the reference device's 0.01 mm.
        auto to_mm100 = [](int px, int dev_px, int dev_mm) {
            // On a surface 1920 pixels and 508 mm wide, pixel 95 maps to 95 * 508 * 100 / 1920,
            // rounded to 2514, or 25.14 mm.
            return static_cast<int>(std::lround(double(px) * dev_mm * 100.0 / std::max(dev_px, 1)));
        };
        frame = {to_mm100(bounds.left, reference_.pixels.width, reference_.millimeters.width),
                 to_mm100(bounds.top, reference_.pixels.height, reference_.millimeters.height),
                 to_mm100(bounds.right, reference_.pixels.width, reference_.millimeters.width),
                 to_mm100(bounds.bottom, reference_.pixels.height, reference_.millimeters.height)};
    }
    emf::Writer h;
    h.u32(emf::Header);
    h.u32(emf::kHeaderSize);
    h.rect(bounds);
    h.rect(frame);
    h.u32(emf::kSignature);
    h.u32(0x10000);
    // Size and record count are taken after the end record was appended, so both include it.
    h.u32(static_cast<std::uint32_t>(bytes_.size()));
    h.u32(records_);
    // The reserved slot 0 plus the pen, brush and font slots; a new slot must raise this count.
    h.u16(kHandles);
    h.u16(0);
    h.u32(0);  // no description
    h.u32(0);
    h.u32(0);  // no palette
    h.i32(reference_.pixels.width);
    h.i32(reference_.pixels.height);
    h.i32(reference_.millimeters.width);
    h.i32(reference_.millimeters.height);
    h.u32(0);  // no pixel format
    h.u32(0);
    h.u32(0);  // not OpenGL
    // The same size again in micrometres.
    h.i32(reference_.millimeters.width * 1000);
    h.i32(reference_.millimeters.height * 1000);
    // Overwrites the reserved zeros in place, so the fields written above must not exceed
    // emf::kHeaderSize or they would run into the first record.
    std::copy(h.data().begin(), h.data().end(), bytes_.begin());
    return std::move(bytes_);
}

}  // namespace host::draw
