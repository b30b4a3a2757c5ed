/*
 * Plays an enhanced metafile from memory onto a DeviceContext. play_emf checks the header and its
 * byte count, then a Player walks the records in order, checks that each one holds the fields it
 * needs, and turns it into calls on a private context over the caller's target. State is kept in
 * metafile units and scaled on its way to that context, so selecting objects repeatedly does not
 * compound the scale. A malformed record ends playback with an Error that gives its name and
 * offset; what was drawn before it stays drawn.
 */
#include "host/draw/emf_player.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <string>
#include <variant>

#include "emf_format.h"
#include "host/draw/text.h"

namespace host::draw {
namespace {

// A bounds-checked view of one record: reads past its end fail, never read.
class RecordReader {
public:
    explicit RecordReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t size() const { return bytes_.size(); }
    bool has(std::size_t offset, std::size_t count) const { return offset <= bytes_.size() && count <= bytes_.size() - offset; }
    // The field readers do not test the offset themselves. Callers first establish the record's
    // length through need() or a check of their own.
    std::uint32_t u32(std::size_t offset) const {
        const std::uint8_t* p = bytes_.data() + offset;
        return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
    }
    std::int32_t i32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
    std::uint16_t u16(std::size_t offset) const {
        return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
    }
    // The cast brings back the sign of 16-bit points: 0xFFFE reads as -2.
    std::int16_t i16(std::size_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
    Rect rect(std::size_t offset) const { return {i32(offset), i32(offset + 4), i32(offset + 8), i32(offset + 12)}; }
    Point point(std::size_t offset) const { return {i32(offset), i32(offset + 4)}; }
    std::span<const std::uint8_t> sub(std::size_t offset, std::size_t count) const { return bytes_.subspan(offset, count); }

private:
    std::span<const std::uint8_t> bytes_;
};

// Used in error messages; a type without a name here is reported by its number.
std::string record_name(std::uint32_t type) {
    switch (type) {
    case emf::Header: return "EMR_HEADER";
    case emf::Polygon: return "EMR_POLYGON";
    case emf::Eof: return "EMR_EOF";
    case emf::MoveToEx: return "EMR_MOVETOEX";
    case emf::LineTo: return "EMR_LINETO";
    case emf::IntersectClipRect: return "EMR_INTERSECTCLIPRECT";
    case emf::ExtSelectClipRgn: return "EMR_EXTSELECTCLIPRGN";
    case emf::SelectClipPath: return "EMR_SELECTCLIPPATH";
    case emf::StretchDiBits: return "EMR_STRETCHDIBITS";
    case emf::ExtCreateFontIndirectW: return "EMR_EXTCREATEFONTINDIRECTW";
    case emf::ExtTextOutW: return "EMR_EXTTEXTOUTW";
    case emf::AlphaBlend: return "EMR_ALPHABLEND";
    case emf::BitBlt: return "EMR_BITBLT";
    case 77: return "EMR_STRETCHBLT";
    case emf::GradientFill: return "EMR_GRADIENTFILL";
    case emf::CreatePen: return "EMR_CREATEPEN";
    case emf::CreateBrushIndirect: return "EMR_CREATEBRUSHINDIRECT";
    default: return "record type " + std::to_string(type);
    }
}

// At 2^28 the difference or sum of two coordinates is at most 2^29, which still fits an int.
constexpr std::int64_t kCoordLimit = 1 << 28;

// Rounds halves upwards, so 2.5 gives 3 and -2.5 gives -2. NaN is handled first because clamp
// would let it through and converting it to int is undefined; infinities end at the limit.
int clamp_coord(double v) {
    if (!(v == v)) return 0;  // NaN
    return static_cast<int>(std::clamp<double>(std::floor(v + 0.5), -double(kCoordLimit), double(kCoordLimit)));
}

// No colour stands for the null brush, which is still a valid object to select.
struct BrushObject {
    std::optional<Rgb> color;
};
using Object = std::variant<std::monostate, Pen, BrushObject, Font>;

// Holds the values as recorded, before scaling. SaveDc copies the whole struct, so a member added
// here is saved and restored along with the rest.
struct PlayState {
    Pen pen;
    std::optional<Rgb> brush = Rgb{255, 255, 255};
    Font font;
    Rgb text_color{0, 0, 0};
    Rgb background{255, 255, 255};
    Background background_mode = Background::Opaque;
};

// What a played metafile may touch: the caller's clip, and the destination.
std::optional<Region> play_bounds(const DeviceContext& dc, const Rect* dest) {
    // The caller's clip is in device coordinates, so the destination is shifted by the origin
    // before the two are intersected. Without a destination the caller's clip is the sole limit,
    // and there may be none.
    std::optional<Region> bounds = dc.state().clip;
    if (dest) {
        const Rect d = dest->offset(dc.origin().x, dc.origin().y);
        bounds = bounds ? bounds->intersect(d) : Region(d);
    }
    return bounds;
}

// Plays on a context of its own over the caller's target, so that the metafile's clip
// records (a reset included) stay inside the caller's clip and leave its state alone.
class Player {
public:
    // The bytes are borrowed and must stay alive until play() returns.
    Player(std::span<const std::uint8_t> bytes, DeviceContext& dc, const Rect* dest)
        : bytes_(bytes), dc_(dc.target(), dc.origin(), play_bounds(dc, dest)) {}

    // Without a destination the scale stays 1 and the offset 0, so recorded coordinates are used
    // as they are.
    Status play(const EmfHeader& header, const Rect* dest) {
        if (dest) {
            // The frame in reference pixels, mapped onto the destination.
            const double px_per_mm_x = header.millimeters.width > 0 ? double(header.device.width) / header.millimeters.width : 1;
            const double px_per_mm_y = header.millimeters.height > 0 ? double(header.device.height) / header.millimeters.height : 1;
            // The frame is in hundredths of a millimetre. With 1920 pixels over 480 mm there are 4
            // pixels per mm, so a frame from 0 to 10000 is 100 mm or 400 pixels wide; a
            // destination 200 wide then gives sx_ = 0.5.
            double fx0 = header.frame.left / 100.0 * px_per_mm_x, fy0 = header.frame.top / 100.0 * px_per_mm_y;
            double fw = (double(header.frame.right) - header.frame.left) / 100.0 * px_per_mm_x;
            double fh = (double(header.frame.bottom) - header.frame.top) / 100.0 * px_per_mm_y;
            // A frame without area falls back to the bounds, whose right and bottom edges are
            // inclusive, hence the + 1.
            if (!(fw > 0) || !(fh > 0)) {
                fx0 = header.bounds.left;
                fy0 = header.bounds.top;
                fw = double(header.bounds.right) - header.bounds.left + 1;
                fh = double(header.bounds.bottom) - header.bounds.top + 1;
            }
            // With nothing to scale from or to, playback succeeds without drawing; going on would
            // divide by zero or collapse the picture.
            if (!(fw > 0) || !(fh > 0) || dest->empty()) return {};
            sx_ = dest->width() / fw;
            sy_ = dest->height() / fh;
            // Chosen so that the frame's corner lands on the destination's corner: with fx0 = 40,
            // sx_ = 0.5 and left = 10, ox_ is -10, and 40 maps to -10 + 20 = 10.
            ox_ = dest->left - fx0 * sx_;
            oy_ = dest->top - fy0 * sy_;
        }
        // The private context has to receive the starting pen, brush and font before the first
        // record draws with them.
        apply_state();
        // The result is held back until the open saves are closed, so a metafile that fails
        // halfway leaves the target balanced too.
        Status result = run();
        // Unbalanced saves are closed, so that a recording target stays balanced.
        while (saves_ > 0) {
            dc_.restore();
            --saves_;
        }
        return result;
    }

private:
    Point map(Point p) const { return {clamp_coord(ox_ + p.x * sx_), clamp_coord(oy_ + p.y * sy_)}; }
    // Maps the two corners instead of a corner and a size, so rectangles that share an edge still
    // share it after rounding. Corners are not reordered: a negative extent stays mirrored.
    Rect map(const Rect& r) const {
        const Point a = map(Point{r.left, r.top}), b = map(Point{r.right, r.bottom});
        return {a.x, a.y, b.x, b.y};
    }

    // Pushes scaled copies of state_ into the context. The pen takes the smaller of the two
    // scales: width 3 at scales 0.5 and 2 gives 1.5, rounded to 2, and the result is kept within 1
    // to 256. Font height follows the vertical scale. Reading from state_ instead of the context
    // is what keeps the scale from being applied twice.
    void apply_state() {
        Pen pen = state_.pen;
        pen.width = std::max(1, clamp_coord(pen.width * std::min(sx_, sy_)));
        pen.width = std::min(pen.width, 256);
        dc_.set_pen(pen);
        dc_.set_brush(state_.brush);
        Font font = state_.font;
        font.height = std::clamp(clamp_coord(font.height * sy_), 1, 2000);
        dc_.set_font(font);
        dc_.set_text_color(state_.text_color);
        dc_.set_background(state_.background);
        dc_.set_background_mode(state_.background_mode);
    }

    Error refuse(std::size_t offset, std::uint32_t type, const std::string& why) const {
        return Error{"metafile " + record_name(type) + " at byte " + std::to_string(offset) + ": " + why};
    }

    // Walks the records until EMR_EOF, whose position ends playback even if bytes follow it.
    // Reaching the end of the bytes without that record is an error, although the drawing has been
    // done by then.
    Status run() {
        std::size_t offset = 0;
        while (offset < bytes_.size()) {
            if (bytes_.size() - offset < 8) return Error{"metafile is cut short at byte " + std::to_string(offset)};
            RecordReader head(bytes_.subspan(offset, 8));
            const std::uint32_t type = head.u32(0), size = head.u32(4);
            // The minimum of 8 also guarantees progress: a size of 0 would leave the offset where
            // it is and repeat the same record forever.
            if (size < 8 || size % 4 != 0) return refuse(offset, type, "its size " + std::to_string(size) + " is not a record size");
            // Compared with what is left instead of adding to the offset, so the test cannot
            // overflow.
            if (size > bytes_.size() - offset)
                return refuse(offset, type, "its size " + std::to_string(size) + " runs past the end of the metafile");
            const RecordReader rec(bytes_.subspan(offset, size));
            if (type == emf::Eof) return {};
            if (offset == 0 && type != emf::Header) return Error{"metafile does not start with its header"};
            if (auto st = play_record(type, rec); !st) return refuse(offset, type, st.message());
            offset += size;
        }
        return Error{"metafile ends without EMR_EOF"};
    }

    // A record's fixed part must be there before any field is read.
    static Status need(const RecordReader& r, std::size_t bytes) {
        if (r.size() < bytes) return Error{"it is " + std::to_string(r.size()) + " bytes, at least " + std::to_string(bytes) + " needed"};
        return {};
    }

    // Colour and background records need no scaling, so they set state_ and the context together
    // without apply_state. Both must change: state_ is the source for the next apply_state, which
    // would otherwise bring the old value back.
    Status play_record(std::uint32_t type, const RecordReader& r) {
        switch (type) {
        case emf::Header: return {};
        case emf::SetBkMode:
            if (auto st = need(r, 12); !st) return st;
            state_.background_mode = r.u32(8) == emf::kBkTransparent ? Background::Transparent : Background::Opaque;
            dc_.set_background_mode(state_.background_mode);
            return {};
        case emf::SetTextColor:
            if (auto st = need(r, 12); !st) return st;
            state_.text_color = emf::from_colorref(r.u32(8));
            dc_.set_text_color(state_.text_color);
            return {};
        case emf::SetBkColor:
            if (auto st = need(r, 12); !st) return st;
            state_.background = emf::from_colorref(r.u32(8));
            dc_.set_background(state_.background);
            return {};
        case emf::MoveToEx:
            if (auto st = need(r, 16); !st) return st;
            move_to(r.point(8));
            return {};
        case emf::LineTo:
            if (auto st = need(r, 16); !st) return st;
            line_to(r.point(8));
            return {};
        case emf::BeginPath:
            // While path_ holds a value, move_to, line_to and polygon collect points instead of
            // drawing. A second BeginPath discards what was collected so far.
            path_.emplace();
            return {};
        case emf::CloseFigure:
            // The new empty figure makes the next line_to start a figure of its own instead of
            // extending the closed one.
            if (path_ && !path_->empty()) path_->emplace_back();
            return {};
        case emf::EndPath:
            // The finished path waits here for SelectClipPath. An EndPath without an open path
            // leaves an earlier one in place.
            if (path_) ended_path_ = std::move(*path_);
            path_.reset();
            return {};
        case 68:  // EMR_ABORTPATH
            path_.reset();
            ended_path_.clear();
            return {};
        case emf::SelectClipPath: {
            if (auto st = need(r, 12); !st) return st;
            std::vector<std::vector<Point>> polys;
            // Path points are stored in metafile units and mapped on use. Figures with fewer than
            // three points enclose no area and are dropped, which also removes the empty ones left
            // by CloseFigure.
            for (const auto& p : ended_path_) {
                if (p.size() < 3) continue;
                auto& out = polys.emplace_back();
                for (Point q : p) out.push_back(map(q));
            }
            // The path is used up by this record, even if its mode is one that the next line
            // ignores.
            ended_path_.clear();
            if (r.u32(8) == emf::kRgnCopy || r.u32(8) == emf::kRgnAnd) dc_.select_clip_path(polys, r.u32(8) == emf::kRgnAnd);
            return {};
        }
        case emf::IntersectClipRect:
            if (auto st = need(r, 24); !st) return st;
            dc_.intersect_clip(map(r.rect(8)));
            return {};
        case emf::ExtSelectClipRgn: return select_clip_region(r);
        case emf::SaveDc:
            // The context's stack, saved_ and saves_ grow together; RestoreDc shrinks them
            // together, and play() relies on the count to close what is left.
            dc_.save();
            saved_.push_back(state_);
            ++saves_;
            return {};
        case emf::RestoreDc: {
            if (auto st = need(r, 12); !st) return st;
            // A value of -2 undoes two saves, while zero or a positive value undoes none. It is
            // widened in the loop before negation because -2147483648 has no positive 32-bit
            // counterpart.
            const std::int32_t rel = r.i32(8);
            // Only relative restores; never past what this metafile saved.
            for (std::int64_t i = 0; i < -std::int64_t{rel} && !saved_.empty(); ++i) {
                dc_.restore();
                --saves_;
                // No apply_state is needed here: the context's own restore has already brought
                // back the scaled pen, brush and font.
                state_ = saved_.back();
                saved_.pop_back();
            }
            return {};
        }
        case emf::CreatePen: {
            if (auto st = need(r, 28); !st) return st;
            // The low four bits hold the line style. Styles 1 to 4 are all drawn dotted, 5 is the
            // null pen, and 0 and those from 6 up are solid.
            const std::uint32_t style = r.u32(12) & 0x0F;
            Pen pen;
            pen.style = style == emf::kPsNull ? PenStyle::Null : (style == emf::kPsSolid || style >= 6) ? PenStyle::Solid : PenStyle::Dot;
            // Still in metafile units; a recorded width of 0 becomes 1 before scaling.
            pen.width = std::clamp(r.i32(16), 1, 256);
            pen.color = emf::from_colorref(r.u32(24));
            return store(r.u32(8), pen);
        }
        case emf::CreateBrushIndirect: {
            if (auto st = need(r, 24); !st) return st;
            BrushObject brush;
            // Other brush styles, hatches included, are kept as a solid brush of their recorded
            // colour.
            if (r.u32(12) != emf::kBsNull) brush.color = emf::from_colorref(r.u32(16));
            return store(r.u32(8), brush);
        }
        case emf::ExtCreateFontIndirectW: {
            // The object index is at 8 and the 92-byte LOGFONTW starts at 12, which puts height at
            // 12, weight at 28, italic at 32 and the face name at 40.
            if (auto st = need(r, 12 + 92); !st) return st;
            Font font;
            const std::int32_t h = r.i32(12);
            // LOGFONTW heights may be negative, so the magnitude is used. Widening first keeps abs
            // defined for the lowest 32-bit value.
            font.height = static_cast<int>(std::clamp<std::int64_t>(std::abs(std::int64_t{h}), 1, 2000));
            font.weight = std::clamp(r.i32(28), 0, 1000);
            font.italic = r.sub(32, 1)[0] != 0;
            std::u16string face;
            // The name ends at a zero or after 32 units, so a name that fills the field needs no
            // terminator.
            for (std::size_t i = 0; i < 32; ++i) {
                const char16_t c = r.u16(40 + 2 * i);
                if (!c) break;
                face.push_back(c);
            }
            std::u32string wide = utf16_to_u32(face);
            std::string utf8;
            // Characters outside ASCII become question marks, which keeps the face name one byte
            // per character.
            for (char32_t c : wide) utf8.push_back(c < 0x80 ? static_cast<char>(c) : '?');
            font.face = utf8.empty() ? "DejaVu Sans" : utf8;
            return store(r.u32(8), font);
        }
        case emf::SelectObject:
            if (auto st = need(r, 12); !st) return st;
            select(r.u32(8));
            return {};
        case emf::DeleteObject:
            if (auto st = need(r, 12); !st) return st;
            // The slot is emptied but not removed, so other indices keep their meaning. A deleted
            // object that is selected stays in effect, since select() copied it into state_.
            if (r.u32(8) < objects_.size()) objects_[r.u32(8)] = std::monostate{};
            return {};
        case emf::Rectangle: {
            if (auto st = need(r, 24); !st) return st;
            const Rect box = r.rect(8);
            // Right and bottom are exclusive, so the corners sit on the last pixels: 0,0,10,10
            // becomes a polygon from 0 to 9. Going through polygon() lets an open path collect the
            // rectangle as well.
            const std::vector<Point> pts{{box.left, box.top}, {box.right - 1, box.top}, {box.right - 1, box.bottom - 1}, {box.left, box.bottom - 1}};
            polygon(pts);
            return {};
        }
        case emf::Polygon:
        case 4:  // EMR_POLYLINE
        case emf::Polygon16:
        case emf::PolyLine16: return poly(type, r);
        case emf::ExtTextOutW: return text(r);
        case emf::StretchDiBits: return stretch_dibits(r);
        case emf::BitBlt:
        case 77: return blit(type, r);  // EMR_BITBLT, EMR_STRETCHBLT
        case emf::AlphaBlend: return alpha_blend(r);
        case emf::GradientFill: return gradient(r);
        default: return {};  // not drawn by this player
        }
    }

    // Pens, brushes and fonts share one table, and storing at a used index replaces the object
    // there. Index 0 is refused, and the upper limit stops a single record from growing the table
    // beyond 65536 slots.
    template <typename T>
    Status store(std::uint32_t index, T object) {
        if (index == 0 || index >= 0x10000) return Error{"object index " + std::to_string(index) + " is out of range"};
        if (index >= objects_.size()) objects_.resize(index + 1);
        objects_[index] = std::move(object);
        return {};
    }

    // Copies the chosen object into state_, with the type in the slot deciding whether pen, brush
    // or font changes. Unknown stock handles, empty slots and indices past the table return early
    // and leave the state alone.
    void select(std::uint32_t index) {
        if (index & emf::kStockObject) {
            switch (index) {
            case 0x80000000u: state_.brush = Rgb{255, 255, 255}; break;
            case 0x80000004u: state_.brush = Rgb{0, 0, 0}; break;
            case emf::kNullBrush: state_.brush.reset(); break;
            case 0x80000006u: state_.pen = {PenStyle::Solid, {255, 255, 255}, 1}; break;
            case 0x80000007u: state_.pen = {PenStyle::Solid, {0, 0, 0}, 1}; break;
            case emf::kNullPen: state_.pen = {PenStyle::Null, {}, 1}; break;
            default: return;
            }
        } else if (index < objects_.size()) {
            const Object& o = objects_[index];
            if (const Pen* p = std::get_if<Pen>(&o)) state_.pen = *p;
            else if (const BrushObject* b = std::get_if<BrushObject>(&o)) state_.brush = b->color;
            else if (const Font* f = std::get_if<Font>(&o)) state_.font = *f;
            else return;
        } else {
            return;
        }
        apply_state();
    }

    // Inside a path this opens a new figure and leaves the context untouched.
    void move_to(Point p) {
        if (path_) {
            path_->push_back({p});
            return;
        }
        position_ = p;
        dc_.move_to(map(p));
    }

    void line_to(Point p) {
        if (path_) {
            // A line that follows no MoveToEx in this figure needs a start point, which comes from
            // position_.
            if (path_->empty() || path_->back().empty()) path_->push_back({position_});
            path_->back().push_back(p);
            position_ = p;
            return;
        }
        position_ = p;
        // The start of the line is the context's own position, left there already mapped by the
        // previous move or line.
        dc_.line_to(map(p));
    }

    void polygon(std::span<const Point> pts) {
        if (path_) {
            // The points become one figure of the path, still unmapped.
            path_->emplace_back(pts.begin(), pts.end());
            return;
        }
        std::vector<Point> mapped;
        mapped.reserve(pts.size());
        for (Point p : pts) mapped.push_back(map(p));
        dc_.polygon(mapped);
    }

    Status poly(std::uint32_t type, const RecordReader& r) {
        if (auto st = need(r, 28); !st) return st;
        const bool small = type == emf::Polygon16 || type == emf::PolyLine16;
        const std::uint64_t count = r.u32(24);
        const std::uint64_t each = small ? 4 : 8;
        // count is 64 bits wide so that the product cannot wrap: 0x20000001 points of 8 bytes
        // would come out as 8 in 32 bits and pass the test.
        if (count * each > r.size() - 28) return Error{"its " + std::to_string(count) + " points do not fit in it"};
        std::vector<Point> pts;
        pts.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = 28 + i * each;
            pts.push_back(small ? Point{r.i16(at), r.i16(at + 2)} : r.point(at));
        }
        if (type == emf::Polygon || type == emf::Polygon16) {
            polygon(pts);
        } else if (!pts.empty()) {
            // An open line goes through move_to and line_to, so an open path collects it like
            // separate records.
            move_to(pts[0]);
            for (std::size_t i = 1; i < pts.size(); ++i) line_to(pts[i]);
        }
        return {};
    }

    // The region data starts at byte 16 with a 32-byte header, whose rectangle count is 8 bytes
    // in; the rectangles follow at 48, 16 bytes each. One rectangle therefore needs a record of at
    // least 64 bytes.
    Status select_clip_region(const RecordReader& r) {
        if (auto st = need(r, 16); !st) return st;
        const std::uint64_t data = r.u32(8);
        const std::uint32_t mode = r.u32(12);
        if (data > r.size() - 16) return Error{"its region data of " + std::to_string(data) + " bytes does not fit in it"};
        if (data == 0) {
            // A copy without a region removes the metafile's clip. The context then falls back to
            // its bounds, so the caller's clip still holds.
            if (mode == emf::kRgnCopy) dc_.reset_clip();
            return {};
        }
        if (data < 32) return Error{"its region header is cut short"};
        const std::uint64_t count = r.u32(16 + 8);
        if (count * 16 > data - 32) return Error{"its " + std::to_string(count) + " rectangles do not fit in its region data"};
        std::vector<std::vector<Point>> polys;
        for (std::size_t i = 0; i < count; ++i) {
            const Rect q = map(r.rect(16 + 32 + i * 16));
            // Corners are listed in order around the rectangle, so points 0 and 2 are the opposite
            // corners that the single-rectangle case reads back below.
            polys.push_back({{q.left, q.top}, {q.right, q.top}, {q.right, q.bottom}, {q.left, q.bottom}});
        }
        const bool copy = mode == emf::kRgnCopy;
        if (!copy && mode != emf::kRgnAnd) return {};  // other combinations are not honoured
        // A lone rectangle is passed on as a rectangle, so the target is told of a simple select
        // or intersect instead of a path.
        if (count == 1) {
            const Rect only{polys[0][0].x, polys[0][0].y, polys[0][2].x, polys[0][2].y};
            if (copy) dc_.select_clip(only);
            else dc_.intersect_clip(only);
        } else {
            dc_.select_clip_path(polys, !copy);
        }
        return {};
    }

    // The string offset counts from the start of the record, and the fixed fields take the first
    // 76 bytes.
    Status text(const RecordReader& r) {
        if (auto st = need(r, 76); !st) return st;
        const Point ref = r.point(36);
        const std::uint64_t chars = r.u32(44);
        const std::uint64_t string_at = r.u32(48);
        const std::uint32_t options = r.u32(52);
        const Rect box = r.rect(56);
        // Comes before the test for zero characters, so a record without text can still fill its
        // box.
        if (options & emf::kEtoOpaque) dc_.fill_rect(map(box), state_.background);
        if (chars == 0) return {};
        // The offset is tested first so that the subtraction cannot wrap, and the 64-bit character
        // count keeps the doubling exact.
        if (string_at > r.size() || chars * 2 > r.size() - string_at)
            return Error{"its " + std::to_string(chars) + " characters at " + std::to_string(string_at) + " do not fit in it"};
        std::u16string units;
        units.reserve(chars);
        for (std::size_t i = 0; i < chars; ++i) units.push_back(static_cast<char16_t>(r.u16(string_at + 2 * i)));
        const bool clipped = options & emf::kEtoClipped;
        if (clipped) {
            // This save is closed before the method returns, so it is not counted in saves_.
            dc_.save();
            dc_.intersect_clip(map(box));
        }
        // The opaque box above already painted the background.
        if (options & emf::kEtoOpaque) dc_.set_background_mode(Background::Transparent);
        dc_.text_out(map(ref), units);
        // Needed when no clip was set, since no restore then brings the mode back.
        dc_.set_background_mode(state_.background_mode);
        if (clipped) dc_.restore();
        return {};
    }

    // fields is the offset of four consecutive values: header offset, header size, bits offset and
    // bits size, the offsets counted from the start of the record. The caller must have checked
    // that they are inside it. The resulting view points into the metafile's bytes.
    Status bitmap_parts(const RecordReader& r, std::size_t fields, Result<DibView>& out) {
        const std::uint64_t bmi_at = r.u32(fields), bmi_size = r.u32(fields + 4);
        const std::uint64_t bits_at = r.u32(fields + 8), bits_size = r.u32(fields + 12);
        if (bmi_at > r.size() || bmi_size > r.size() - bmi_at) return Error{"its bitmap header does not fit in it"};
        if (bits_at > r.size() || bits_size > r.size() - bits_at) return Error{"its bitmap bits do not fit in it"};
        out = DibView::from_parts(r.sub(bmi_at, bmi_size), r.sub(bits_at, bits_size));
        if (!out) return Error{out.message()};
        return {};
    }

    Status stretch_dibits(const RecordReader& r) {
        if (auto st = need(r, 80); !st) return st;
        const std::int32_t x = r.i32(24), y = r.i32(28), xs = r.i32(32), ys = r.i32(36);
        const std::int32_t cxs = r.i32(40), cys = r.i32(44);
        const std::uint32_t usage = r.u32(64), rop = r.u32(68);
        const std::int32_t cx = r.i32(72), cy = r.i32(76);
        if (r.u32(56) == 0) return {};  // no bits: a raster operation without a source
        Result<DibView> dib = Error{""};
        // The bitmap is checked before the raster operation is looked at, so a damaged one is an
        // error even in a record that would be skipped.
        if (auto st = bitmap_parts(r, 48, dib); !st) return st;
        if (usage != 0 || rop != emf::kSrcCopy) return {};  // only colour bitmaps copied as they are
        // For a bottom-up bitmap the source y counts from the bottom row. With height 100, ys = 10
        // and cys = 20, the top row of the source is 100 - 10 - 20 = 70.
        const std::int64_t top = dib->top_down ? std::int64_t{ys} : std::int64_t{dib->height} - ys - cys;
        // Position plus size is summed in 64 bits and then limited, since two 32-bit values can
        // exceed an int.
        const auto c = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -kCoordLimit, kCoordLimit)); };
        const Rect src{c(xs), c(top), c(std::int64_t{xs} + cxs), c(top + cys)};
        const Rect dest = map(Rect{c(x), c(y), c(std::int64_t{x} + cx), c(std::int64_t{y} + cy)});
        dc_.stretch_dib(dest, src, *dib);
        return {};
    }

    // Block transfers: with a source bitmap a copy (SRCCOPY only); without one a fill
    // with the brush, black or white.
    Status blit(std::uint32_t type, const RecordReader& r) {
        // The stretching form has two more fields, the source size at 100 and 104. The plain form
        // takes the destination's recorded size as its source size.
        const bool stretch = type == 77;
        if (auto st = need(r, stretch ? 108 : 100); !st) return st;
        const std::int32_t x = r.i32(24), y = r.i32(28), cx = r.i32(32), cy = r.i32(36);
        const std::uint32_t rop = r.u32(40);
        const auto c = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -kCoordLimit, kCoordLimit)); };
        const Rect dest = map(Rect{c(x), c(y), c(std::int64_t{x} + cx), c(std::int64_t{y} + cy)});
        if (r.u32(88) == 0) {
            // A fill has no direction, so the corners are sorted and a negative extent covers the
            // same area as a positive one.
            const Rect box{std::min(dest.left, dest.right), std::min(dest.top, dest.bottom), std::max(dest.left, dest.right),
                           std::max(dest.top, dest.bottom)};
            if (rop == 0x00F00021u && state_.brush) dc_.fill_rect(box, *state_.brush);  // PATCOPY
            else if (rop == 0x00000042u) dc_.fill_rect(box, {0, 0, 0});                  // BLACKNESS
            else if (rop == 0x00FF0062u) dc_.fill_rect(box, {255, 255, 255});            // WHITENESS
            return {};
        }
        Result<DibView> dib = Error{""};
        if (auto st = bitmap_parts(r, 84, dib); !st) return st;
        if (rop != emf::kSrcCopy || r.u32(80) != 0) return {};
        const std::int32_t xs = r.i32(44), ys = r.i32(48);
        const std::int64_t cxs = stretch ? r.i32(100) : cx, cys = stretch ? r.i32(104) : cy;
        // A blit's source is a device bitmap: its y runs from the top.
        const std::int64_t top = ys;
        const Rect src{c(xs), c(top), c(std::int64_t{xs} + cxs), c(top + cys)};
        dc_.stretch_dib(dest, src, *dib);
        return {};
    }

    Status alpha_blend(const RecordReader& r) {
        if (auto st = need(r, 108); !st) return st;
        const std::int32_t x = r.i32(24), y = r.i32(28);
        Result<DibView> dib = Error{""};
        if (r.u32(88) == 0) return {};
        if (auto st = bitmap_parts(r, 84, dib); !st) return st;
        if (dib->bit_count != 32) return {};
        // Premultiplied pixels back to straight colour with coverage.
        Bitmap straight(dib->width, dib->height, 0);
        for (int py = 0; py < dib->height; ++py)
            for (int px = 0; px < dib->width; ++px) {
                const std::uint32_t p = dib->pixel(px, py, true);
                const unsigned a = p >> 24;
                // Fully transparent pixels keep the 0 that the bitmap was filled with, which also
                // avoids dividing by zero below.
                if (!a) continue;
                const Rgb pre = unpack(p);
                // Divides the alpha out with rounding: a channel of 64 at alpha 128 gives (64 *
                // 255 + 64) / 128 = 128. The limit of 255 catches channels larger than their
                // alpha.
                auto un = [a](unsigned v) { return static_cast<std::uint8_t>(std::min(255u, (v * 255 + a / 2) / a)); };
                straight.set_pixel(px, py, pack({un(pre.r), un(pre.g), un(pre.b)}, static_cast<std::uint8_t>(a)));
            }
        // Written at 32 bits because from_alpha refuses other depths. The Dib must stay alive
        // while the icon is built, since its view points into it.
        const Dib packed = Dib::from_bitmap(straight, straight.bounds(), 32, true);
        auto icon = Icon::from_alpha(packed.view());
        if (icon) dc_.draw_icon(map(Point{x, y}), *icon);
        return {};
    }

    Status gradient(const RecordReader& r) {
        if (auto st = need(r, 36); !st) return st;
        const std::uint64_t vertices = r.u32(24), objects = r.u32(28);
        const std::uint32_t mode = r.u32(32);
        if (mode > 2) return Error{"its mode " + std::to_string(mode) + " is unknown"};
        // Mode 2 has triangles with three vertex indices; modes 0 and 1 have rectangles with two.
        const std::uint64_t per = mode == 2 ? 3 : 2;
        // The first test limits the vertex count, so the subtraction in the second cannot wrap.
        // Two vertices and one rectangle need 36 + 32 + 8 = 76 bytes.
        if (vertices > (r.size() - 36) / 16 || objects * per * 4 > r.size() - 36 - vertices * 16)
            return Error{"its " + std::to_string(vertices) + " vertices and " + std::to_string(objects) + " shapes do not fit in it"};
        std::vector<GradientVertex> v;
        v.reserve(vertices);
        for (std::size_t i = 0; i < vertices; ++i) {
            const std::size_t at = 36 + i * 16;
            const Point p = map(r.point(at));
            // The position is mapped, while the four 16-bit colour channels pass through
            // unchanged.
            v.push_back({p.x, p.y, r.u16(at + 8), r.u16(at + 10), r.u16(at + 12), r.u16(at + 14)});
        }
        const std::size_t mesh_at = 36 + vertices * 16;
        if (mode == 2) {
            std::vector<GradientTriangle> t;
            for (std::size_t i = 0; i < objects; ++i)
                t.push_back({r.u32(mesh_at + 12 * i), r.u32(mesh_at + 12 * i + 4), r.u32(mesh_at + 12 * i + 8)});
            dc_.gradient_fill(v, t);
        } else {
            std::vector<GradientRect> g;
            for (std::size_t i = 0; i < objects; ++i) g.push_back({r.u32(mesh_at + 8 * i), r.u32(mesh_at + 8 * i + 4)});
            // Mode 1 runs the gradient vertically and mode 0 horizontally.
            dc_.gradient_fill(v, g, mode == 1);
        }
        return {};
    }

    std::span<const std::uint8_t> bytes_;
    DeviceContext dc_;
    // A metafile coordinate p lands at offset + p * scale on its axis.
    double sx_ = 1, sy_ = 1, ox_ = 0, oy_ = 0;
    PlayState state_;
    std::vector<PlayState> saved_;
    // Equals the size of saved_ while records are played.
    int saves_ = 0;
    // Indexed by the handle in the records; slot 0 stays empty because store() refuses it.
    std::vector<Object> objects_;
    // Kept in metafile units, unlike the context's own position, because path points are stored
    // unmapped.
    Point position_;
    // Holds a value from BeginPath until the path is ended or aborted, and that alone switches
    // between collecting and drawing.
    std::optional<std::vector<std::vector<Point>>> path_;
    std::vector<std::vector<Point>> ended_path_;
};

}  // namespace

// Reads the first 88 bytes and accepts a longer header, such as the 108 bytes of kHeaderSize,
// without looking at the extra fields. The total byte count is returned as recorded; comparing it
// with the bytes given is left to play_emf.
Result<EmfHeader> read_emf_header(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 88) return Error{"metafile is shorter than its header"};
    const RecordReader r(bytes);
    if (r.u32(0) != emf::Header) return Error{"metafile does not start with its header"};
    const std::uint32_t size = r.u32(4);
    if (size < 88 || size % 4 != 0 || size > bytes.size())
        return Error{"metafile header size " + std::to_string(size) + " is not valid"};
    if (r.u32(40) != emf::kSignature) return Error{"metafile header lacks the EMF signature"};
    EmfHeader h;
    h.bounds = r.rect(8);
    h.frame = r.rect(24);
    h.bytes = r.u32(48);
    h.records = r.u32(52);
    h.device = {r.i32(72), r.i32(76)};
    h.millimeters = {r.i32(80), r.i32(84)};
    return h;
}

Status play_emf(std::span<const std::uint8_t> bytes, DeviceContext& dc, const Rect& dest) {
    auto header = read_emf_header(bytes);
    if (!header) return Error{header.message()};
    // Play only what the header counts: trailing bytes are not the metafile's.
    if (header->bytes < 88 || header->bytes > bytes.size())
        return Error{"metafile header says " + std::to_string(header->bytes) + " bytes, " + std::to_string(bytes.size()) + " given"};
    try {
        // The destination is passed twice: here it limits the clip, and in play() it sets the
        // scale.
        Player player(bytes.first(header->bytes), dc, &dest);
        return player.play(*header, &dest);
    } catch (const std::bad_alloc&) {
        return Error{"out of memory while playing a metafile"};
    }
}

// Plays at the recorded coordinates, relative to the context's origin and limited by its current
// clip alone.
Status play_emf(std::span<const std::uint8_t> bytes, DeviceContext& dc) {
    auto header = read_emf_header(bytes);
    if (!header) return Error{header.message()};
    if (header->bytes < 88 || header->bytes > bytes.size())
        return Error{"metafile header says " + std::to_string(header->bytes) + " bytes, " + std::to_string(bytes.size()) + " given"};
    try {
        Player player(bytes.first(header->bytes), dc, nullptr);
        return player.play(*header, nullptr);
    } catch (const std::bad_alloc&) {
        return Error{"out of memory while playing a metafile"};
    }
}

}  // namespace host::draw
