/*
 * Replays one page of recorded drawing operations into each band the driver supplies.
 * PagePlayer::prepare() validates the operations and builds the engine objects that do not depend
 * on a band: bitmaps, brushes, fonts and glyph positions. play() then runs once per band, shifts
 * page coordinates by the band's origin, clips to the visible part of the page and draws the items
 * in recorded order, so later ones cover earlier ones. Prepared items are only read while playing.
 * They point into the Page, which must therefore outlive the player and stay unmodified.
 */
#include "page_playback.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace printrun {
namespace {

constexpr std::uint32_t kPatCopy = 0xF0F0;   // the brush everywhere
constexpr std::uint32_t kCopyPen = 0x0D0D;   // mix: the brush's colour
// A coordinate just below 2^26 becomes just below 2^30 when multiplied by 16 for 28.4. That is
// half of the positive 32-bit range, which leaves room for the band offset added in fix().
constexpr std::int32_t kMaxCoordinate = 1 << 26;  // 28.4 fixed point keeps headroom

// These deleters let unique_ptr own the engine's objects, so the early returns in prepare() and
// play() free whatever was built so far. unique_ptr does not call them for a null pointer.
struct SurfaceDeleter {
    void operator()(EngSurfaceRec* s) const { EngDeleteSurface(s); }
};
struct BrushDeleter {
    void operator()(BRUSHOBJ* b) const { EngDeleteBrush(b); }
};
struct FontDeleter {
    void operator()(FONTOBJ* f) const { EngDeleteFont(f); }
};
struct ClipDeleter {
    void operator()(CLIPOBJ* c) const { EngDeleteClip(c); }
};
struct PathDeleter {
    void operator()(PATHOBJ* p) const { EngDeletePath(p); }
};
struct StringDeleter {
    void operator()(STROBJ* s) const { EngDeleteString(s); }
};
using SurfacePtr = std::unique_ptr<EngSurfaceRec, SurfaceDeleter>;
using BrushPtr = std::unique_ptr<BRUSHOBJ, BrushDeleter>;
using FontPtr = std::unique_ptr<FONTOBJ, FontDeleter>;
using ClipPtr = std::unique_ptr<CLIPOBJ, ClipDeleter>;
using PathPtr = std::unique_ptr<PATHOBJ, PathDeleter>;
using StringPtr = std::unique_ptr<STROBJ, StringDeleter>;

// Both limits are exclusive. The overloads apply the same test to a point's two coordinates and a
// rectangle's four edges; they do not check that a rectangle is non-empty or ordered.
bool in_range(std::int32_t v) { return v > -kMaxCoordinate && v < kMaxCoordinate; }
bool in_range(EngPoint p) { return in_range(p.x) && in_range(p.y); }
bool in_range(const EngRect& r) { return in_range(r.left) && in_range(r.top) && in_range(r.right) && in_range(r.bottom); }

EngRect shifted(const EngRect& r, EngPoint d) { return {r.left + d.x, r.top + d.y, r.right + d.x, r.bottom + d.y}; }
// The offset is added in whole pixels before scaling, so a vertex keeps the same place on the page
// in every band.
EngPointFix fix(EngPoint p, EngPoint d) { return {(p.x + d.x) * ENG_FIX_ONE, (p.y + d.y) * ENG_FIX_ONE}; }

host::Status check_image(const Image24& image, const char* what) {
    if (image.width <= 0 || image.height <= 0) {
        return host::Error{std::string(what) + " of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                     " pixels has no pixels"};
    }
    // Computed in 64 bits, because a 32-bit product could wrap and match a short buffer. An image
    // of 100 x 50 pixels must hold exactly 15,000 bytes; make_bitmap() relies on this when it
    // copies rows.
    const std::uint64_t expected = static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height) * 3;
    if (image.pixels.size() != expected) {
        return host::Error{std::string(what) + " of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                     " pixels holds " + std::to_string(image.pixels.size()) + " bytes, not " + std::to_string(expected)};
    }
    return {};
}

host::Status check_brush(const Brush& brush) {
    // Only a pattern has something to check, as a solid colour is masked to 24 bits in
    // make_brush().
    if (const auto* pattern = std::get_if<PatternBrush>(&brush)) {
        return check_image(pattern->tile, "a pattern tile");
    }
    return {};
}

host::Error out_of_range() { return host::Error{"a drawing coordinate lies outside the engine's range"}; }

// A 24-bit engine bitmap holding the image's pixels.
host::Result<SurfacePtr> make_bitmap(const Image24& image) {
    // Zero filling is skipped because the loop below writes all the pixels. A null result from
    // either this call or the lock is reported as lack of memory.
    SurfacePtr bitmap(EngCreateBitmap({image.width, image.height}, 0, ENG_FORMAT_24BPP,
                                      ENG_BITMAP_TOPDOWN | ENG_BITMAP_NOZEROINIT, nullptr));
    SURFOBJ* s = bitmap ? EngLockSurface(bitmap.get()) : nullptr;
    if (s == nullptr) {
        return host::Error{"no memory for an image of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                     " pixels"};
    }
    const std::size_t row = static_cast<std::size_t>(image.width) * 3;
    for (std::int32_t y = 0; y < image.height; ++y) {
        // Source rows are packed while the bitmap's rows are stride bytes apart, so one copy of
        // the whole image would skew it. A 5-pixel row has 15 bytes of source, and a stride padded
        // to 4-byte units would be 16.
        std::memcpy(s->scan0 + static_cast<std::ptrdiff_t>(y) * s->stride, image.pixels.data() + y * row, row);
    }
    EngUnlockSurface(s);
    return bitmap;
}

host::Result<BrushPtr> make_brush(const Brush& brush, HDEV device) {
    BrushPtr made;
    if (const auto* solid = std::get_if<SolidBrush>(&brush)) {
        // Drops the unused top byte of 0x00BBGGRR, which callers may have set.
        made.reset(EngCreateSolidBrush(solid->color & 0xFFFFFFu));
    } else {
        auto tile = make_bitmap(std::get<PatternBrush>(brush).tile);
        if (!tile) {
            return host::Error{tile.message()};
        }
        made.reset(EngCreatePatternBrush(tile->get(), nullptr, 0, 0xFFFFFF));
    }
    if (!made) {
        return host::Error{"no memory for a brush"};
    }
    // Ties the brush to the device given to prepare(), so a player belongs to that device and is
    // not to be reused with another.
    EngSetBrushDevice(made.get(), device);
    return made;
}

}  // namespace

// One prepared operation.
struct PagePlayer::Item {
    const DrawOp* op = nullptr;
    SurfacePtr bitmap;
    BrushPtr brush;
    FontPtr font;
    std::vector<EngPoint> glyph_positions;  // page coordinates
};

// Runs both when PrinterDC records an operation and again in prepare(), since a Page can also be
// filled directly. Visiting the variant makes a new kind of operation without a check a compile
// error. Empty rectangles pass, because play() handles them.
host::Status check_op(const DrawOp& op) {
    struct Checker {
        host::Status operator()(const DrawImage& d) const {
            if (auto s = check_image(d.image, "an image"); !s) return s;
            return in_range(d.target) ? host::Status{} : out_of_range();
        }
        host::Status operator()(const FillRect& d) const {
            if (!in_range(d.rect)) return out_of_range();
            return check_brush(d.brush);
        }
        host::Status operator()(const FillPolygon& d) const {
            if (d.points.size() < 3) {
                return host::Error{"a polygon needs at least 3 points, not " + std::to_string(d.points.size())};
            }
            if (!std::all_of(d.points.begin(), d.points.end(), [](EngPoint p) { return in_range(p); })) {
                return out_of_range();
            }
            return check_brush(d.brush);
        }
        host::Status operator()(const DrawLine& d) const {
            if (d.width < 1) return host::Error{"a line width of " + std::to_string(d.width) + " pixels draws nothing"};
            // The width has the coordinates' upper limit; the lower one was tested above.
            return in_range(d.from) && in_range(d.to) && d.width < kMaxCoordinate ? host::Status{} : out_of_range();
        }
        host::Status operator()(const DrawText& d) const {
            if (d.size <= 0) return host::Error{"a text size of " + std::to_string(d.size) + " pixels draws nothing"};
            // One run holds at most 65,535 UTF-16 units. A character outside the basic plane takes
            // two of them.
            if (d.text.size() > std::numeric_limits<std::uint16_t>::max()) {
                return host::Error{"a text of " + std::to_string(d.text.size()) + " characters is too long for one run"};
            }
            return in_range(d.origin) && d.size < kMaxCoordinate ? host::Status{} : out_of_range();
        }
        host::Status operator()(const FillGradient& d) const { return in_range(d.rect) ? host::Status{} : out_of_range(); }
    };
    return std::visit(Checker{}, op);
}

// Builds everything that can be shared between bands, once per page, and stops at the first
// operation that fails. The items built before it are freed with the player. Their order matches
// page.ops, which lets play() name an operation by its index.
host::Result<std::unique_ptr<PagePlayer>> PagePlayer::prepare(const Page& page, HDEV device, EngSize page_size) {
    std::unique_ptr<PagePlayer> player(new PagePlayer());
    player->page_size_ = page_size;
    for (std::size_t i = 0; i < page.ops.size(); ++i) {
        const DrawOp& op = page.ops[i];
        const auto failed = [&](const std::string& why) {
            // Operations are numbered from 1 in messages, so index 0 is reported as operation 1.
            return host::Error{"drawing operation " + std::to_string(i + 1) + " of the page: " + why};
        };
        if (auto s = check_op(op); !s) {
            return failed(s.message());
        }
        auto item = std::make_unique<Item>();
        // The address of the element in page.ops, not of a copy; growing that vector later would
        // leave it dangling.
        item->op = &op;
        if (const auto* image = std::get_if<DrawImage>(&op)) {
            auto bitmap = make_bitmap(image->image);
            if (!bitmap) return failed(bitmap.message());
            item->bitmap = std::move(*bitmap);
        } else if (const auto* rect = std::get_if<FillRect>(&op)) {
            auto brush = make_brush(rect->brush, device);
            if (!brush) return failed(brush.message());
            item->brush = std::move(*brush);
        } else if (const auto* polygon = std::get_if<FillPolygon>(&op)) {
            auto brush = make_brush(polygon->brush, device);
            if (!brush) return failed(brush.message());
            item->brush = std::move(*brush);
        } else if (const auto* line = std::get_if<DrawLine>(&op)) {
            auto brush = make_brush(SolidBrush{line->color}, device);
            if (!brush) return failed(brush.message());
            item->brush = std::move(*brush);
        } else if (const auto* text = std::get_if<DrawText>(&op)) {
            auto brush = make_brush(SolidBrush{text->color}, device);
            if (!brush) return failed(brush.message());
            item->brush = std::move(*brush);
            // A font is made for each text operation, even when face and size repeat.
            item->font.reset(EngCreateFont(text->face.c_str(), text->size, 0, nullptr));
            if (!item->font) {
                return failed("no font \"" + text->face + "\" of " + std::to_string(text->size) + " pixels");
            }
            item->glyph_positions.resize(text->text.size());
            const auto* units = reinterpret_cast<const std::uint16_t*>(text->text.data());
            // Layout happens once in page coordinates, so a glyph cut by a band's edge continues
            // at the same position in the next band. Empty text skips the call, whose result of 0
            // counts as failure.
            if (!text->text.empty() &&
                EngLayoutText(item->font.get(), units, static_cast<std::uint32_t>(text->text.size()), text->origin,
                              item->glyph_positions.data()) == 0) {
                return failed("the text cannot be laid out in \"" + text->face + "\"");
            }
        }
        player->items_.push_back(std::move(item));
    }
    return player;
}

// Defined here because destroying items_ needs the complete Item type, which only this file has.
PagePlayer::~PagePlayer() = default;

// Draws the part of the page that the band covers. origin is the band's top left corner on the
// page. The first failing operation ends the call, and what was drawn before it stays in the band.
host::Status PagePlayer::play(SURFOBJ* band, EngPoint origin) const {
    // What the band shows of the page, in band coordinates.
    const EngPoint d{-origin.x, -origin.y};
    const EngRect page_in_band{d.x, d.y, d.x + page_size_.cx, d.y + page_size_.cy};
    // Intersects page and band. A page of 2400 x 3300 with a 2400 x 1000 band at (0, 3000) spans
    // rows -3000 to 300 in the band, so visible is {0, 0, 2400, 300} and the band's last 700 rows
    // are left alone.
    const EngRect visible{std::max(0, page_in_band.left), std::max(0, page_in_band.top),
                          std::min(band->size.cx, page_in_band.right), std::min(band->size.cy, page_in_band.bottom)};
    if (visible.left >= visible.right || visible.top >= visible.bottom) {
        return {};  // the band lies wholly off the page
    }
    ClipPtr clip(EngCreateClip(&visible, 1));
    if (!clip) {
        return host::Error{"no memory for the band's clip"};
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& item = *items_[i];
        // Stays 1 when an operation has nothing to draw, so that an empty rectangle is not taken
        // for a failure.
        int ok = 1;
        if (const auto* image = std::get_if<DrawImage>(item.op)) {
            SURFOBJ* source = EngLockSurface(item.bitmap.get());
            const EngRect target = shifted(image->target, d);
            const EngRect source_rect{0, 0, image->image.width, image->image.height};
            // The target is the whole shifted rectangle, even where it leaves the band; the clip
            // does the cutting. Shrinking the target instead would change the scale from band to
            // band.
            ok = EngDrawStretchBlt(band, source, nullptr, clip.get(), nullptr, &d, &target, &source_rect, nullptr,
                                   HALFTONE);
            EngUnlockSurface(source);
        } else if (const auto* rect = std::get_if<FillRect>(item.op)) {
            const EngRect target = shifted(rect->rect, d);
            if (target.left < target.right && target.top < target.bottom) {
                // Passing d as the brush origin anchors patterns to the page. With a 16-row tile
                // and a band at y 1000, band row 0 shows tile row 8, as 1000 mod 16 is 8.
                ok = EngDrawBitBlt(band, nullptr, nullptr, clip.get(), nullptr, &target, nullptr, nullptr,
                                   item.brush.get(), &d, kPatCopy);
            }
        } else if (const auto* polygon = std::get_if<FillPolygon>(item.op)) {
            PathPtr path(EngCreatePath());
            if (!path) return host::Error{"no memory for a polygon's path"};
            std::vector<EngPointFix> rest;
            // The first point goes to MoveTo and the others to PolyLineTo. check_op() guarantees
            // at least three points, so points[0] exists and rest is never empty.
            for (std::size_t p = 1; p < polygon->points.size(); ++p) rest.push_back(fix(polygon->points[p], d));
            // The chain stops at the first call that fails, so an incomplete path is not filled.
            ok = PATHOBJ_bMoveTo(path.get(), fix(polygon->points[0], d)) &&
                 PATHOBJ_bPolyLineTo(path.get(), rest.data(), static_cast<std::uint32_t>(rest.size())) &&
                 PATHOBJ_bCloseFigure(path.get()) &&
                 EngDrawFillPath(band, path.get(), clip.get(), item.brush.get(), &d, kCopyPen,
                                 polygon->winding ? FP_WINDINGMODE : FP_ALTERNATEMODE);
        } else if (const auto* line = std::get_if<DrawLine>(item.op)) {
            const EngPoint a{line->from.x + d.x, line->from.y + d.y};
            const EngPoint b{line->to.x + d.x, line->to.y + d.y};
            // A line one pixel wide goes through the engine's line call, a wider one is stroked as
            // a path with its width in pixels.
            if (line->width <= 1) {
                // The right and bottom edges of a rectangle are exclusive, hence the + 1. A line
                // from (10, 20) to (50, 20) gets {10, 20, 51, 21}; without it a horizontal or
                // vertical line would have empty bounds. min and max allow either drawing
                // direction.
                const EngRect bounds{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1,
                                     std::max(a.y, b.y) + 1};
                ok = EngDrawLineTo(band, clip.get(), item.brush.get(), a.x, a.y, b.x, b.y, &bounds, kCopyPen);
            } else {
                PathPtr path(EngCreatePath());
                if (!path) return host::Error{"no memory for a line's path"};
                const EngPointFix end = fix(line->to, d);
                LINEATTRS attrs{LA_GEOMETRIC, static_cast<float>(line->width), 0};
                ok = PATHOBJ_bMoveTo(path.get(), fix(line->from, d)) && PATHOBJ_bPolyLineTo(path.get(), &end, 1) &&
                     EngDrawStrokePath(band, path.get(), clip.get(), nullptr, item.brush.get(), &d, &attrs, kCopyPen);
            }
        } else if (const auto* text = std::get_if<DrawText>(item.op)) {
            if (text->text.empty()) continue;
            // Shifts a copy, because the item's page positions are needed again for the next band.
            std::vector<EngPoint> positions = item.glyph_positions;
            for (EngPoint& p : positions) {
                p.x += d.x;
                p.y += d.y;
            }
            StringPtr string(EngCreateString(item.font.get(), reinterpret_cast<const std::uint16_t*>(text->text.data()),
                                             static_cast<std::uint32_t>(text->text.size()), positions.data()));
            if (!string) return host::Error{"no memory for a text run"};
            ok = EngDrawTextOut(band, string.get(), item.font.get(), clip.get(), nullptr, nullptr, item.brush.get(),
                                nullptr, &d, kCopyPen);
        } else if (const auto* gradient = std::get_if<FillGradient>(item.op)) {
            const EngRect r = shifted(gradient->rect, d);
            if (r.left >= r.right || r.top >= r.bottom) continue;
            const auto channel = [](std::uint32_t c, int shift) {
                // Moves an 8-bit channel into the high byte of a 16-bit one, so 0x80 becomes
                // 0x8000 and 0xFF becomes 0xFF00. Shifts of 0, 8 and 16 pick red, green and blue.
                return static_cast<std::uint16_t>(((c >> shift) & 0xFF) << 8);
            };
            // The two vertices are opposite corners of the full rectangle, not of its visible
            // part. The colour at a page position thus does not depend on the band, and the
            // gradient runs on without a step.
            const EngVertex vertices[2] = {
                {r.left, r.top, channel(gradient->from, 0), channel(gradient->from, 8), channel(gradient->from, 16), 0},
                {r.right, r.bottom, channel(gradient->to, 0), channel(gradient->to, 8), channel(gradient->to, 16), 0}};
            // Indices into vertices: the upper left corner first, then the lower right.
            const EngGradientRect mesh{0, 1};
            ok = EngDrawGradientFill(band, clip.get(), nullptr, vertices, 2, &mesh, 1, &r, &d,
                                     gradient->vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
        }
        // Checked once for all kinds of operation. The message gives the band's origin because the
        // same operation may succeed in other bands.
        if (!ok) {
            return host::Error{"drawing operation " + std::to_string(i + 1) + " of the page failed in the band at (" +
                         std::to_string(origin.x) + ", " + std::to_string(origin.y) + ")"};
        }
    }
    return {};
}

}  // namespace printrun
