// Brushes: solid, pattern and hatch brushes, their realization by the driver, and
// their preparation for drawing on one target format.
#include <cstring>

#include "internal.h"

namespace {

// Pattern and Hatch both draw from a pattern surface; the difference matters when the driver
// realizes the brush and is told the hatch code.
enum class BrushKind { Solid, Pattern, Hatch };

// `engine_private` points back to the object itself and marks it as made by the engine. Every
// downcast from BRUSHOBJ depends on that mark, since a driver's own brush has no such fields
// behind it.
struct BrushImpl : BRUSHOBJ {
    BrushKind kind = BrushKind::Solid;
    std::uint32_t color = 0;       // solid colour
    std::uint32_t back_color = 0;  // background of hatch and 1-bit patterns
    std::uint32_t hatch = 0xFFFFFFFFu;
    HSURF pattern = nullptr;       // engine-owned copy
    HSURF mask = nullptr;          // engine-owned copy, 1 bit
    // Set by EngSetBrushDevice. Pattern and hatch brushes cannot be realized without it, and solid
    // ones use it for dithering when the target has no device.
    HDEV device = nullptr;
    // Owns the memory `realized` points to, so that pointer ends with the brush or with the next
    // allocation.
    std::unique_ptr<std::uint8_t[]> realized_storage;

    ~BrushImpl() {
        if (pattern) EngDeleteSurface(pattern);
        if (mask) EngDeleteSurface(mask);
    }
};

constexpr int kHatchSize = 8;

// The straight lines run through row or column 4, and the backward diagonal starts at x = 7 in row
// 0. EngCreateHatchBrush refuses codes above ENG_HATCH_DIAGCROSS, so the default branch draws the
// diagonal cross.
bool hatch_pixel(std::uint32_t hatch, int x, int y) {
    switch (hatch) {
        case ENG_HATCH_HORIZONTAL: return y == kHatchSize / 2;
        case ENG_HATCH_VERTICAL: return x == kHatchSize / 2;
        case ENG_HATCH_FDIAGONAL: return x == y;
        case ENG_HATCH_BDIAGONAL: return x == kHatchSize - 1 - y;
        case ENG_HATCH_CROSS: return x == kHatchSize / 2 || y == kHatchSize / 2;
        default: return x == y || x == kHatchSize - 1 - y;
    }
}

// Gives the brush its own bitmap, so the caller may change or delete the original. The result is
// null when the source cannot be locked or the new bitmap cannot be made, and the source's lock is
// released in the second case too.
HSURF copy_bitmap(HSURF source) {
    SURFOBJ* s = EngLockSurface(source);
    if (!s) return nullptr;
    HSURF copy = EngCreateBitmap(s->size, 0, s->format, ENG_BITMAP_TOPDOWN, nullptr);
    if (copy) {
        SURFOBJ* d = EngLockSurface(copy);
        for (int y = 0; y < s->size.cy; ++y) {
            for (int x = 0; x < s->size.cx; ++x) eng::put_pixel(*d, x, y, eng::get_pixel(*s, x, y));
        }
        EngUnlockSurface(d);
    }
    EngUnlockSurface(s);
    return copy;
}

// Colour of a pattern pixel: 1-bit patterns draw the brush's two colours.
std::uint32_t pattern_rgb(const BrushImpl& b, const SURFOBJ& p, int x, int y) {
    const std::uint32_t v = eng::get_pixel(p, x, y);
    if (p.format == ENG_FORMAT_1BPP) return v ? b.fore_color : b.back_color;
    // Other formats carry their own colour: an 8-bit 0x80 becomes the grey 0x808080.
    return eng::default_to_rgb(p.format, v);
}

}  // namespace

namespace eng {

// Turns a brush into a colour or a tile already in the target's format, so the drawing loop
// converts nothing per pixel. On false the contents of `out` may be half filled and must not be
// used.
bool resolve_brush(const BRUSHOBJ* brush, const SURFOBJ& target, const EngPoint* origin, ResolvedBrush& out) {
    out = ResolvedBrush{};
    if (origin) out.origin = *origin;
    // No brush is not an error; the caller gets the default ResolvedBrush with its origin.
    if (!brush) return true;
    const auto* b = static_cast<const BrushImpl*>(brush->engine_private ? brush : nullptr);
    if (!b) {
        // A driver-made brush: its colour is already in the target's format.
        if (brush->solid_color == ENG_NO_SOLID_COLOR) return false;
        out.color = brush->solid_color & format_value_mask(target.format);
        return true;
    }
    if (b->kind == BrushKind::Solid) {
        // One bit can show a colour only as on or off, so a 32x32 dither tile is tried first. If
        // dithering is refused, the code below falls back to the nearer of the two values by
        // luminance.
        if (target.format == ENG_FORMAT_1BPP) {
            std::uint32_t rows[32];
            if (EngDitherColor(target.device ? target.device : b->device, b->color, rows)) {
                out.solid = false;
                out.width = out.height = 32;
                out.tile.resize(32 * 32);
                for (int y = 0; y < 32; ++y) {
                    // Bit 31 of a row is its leftmost pixel.
                    for (int x = 0; x < 32; ++x) out.tile[y * 32 + x] = (rows[y] >> (31 - x)) & 1u;
                }
                return true;
            }
        }
        out.color = rgb_to_format(target.format, b->color);
        return true;
    }
    SURFOBJ* p = EngLockSurface(b->pattern);
    if (!p) return false;
    out.solid = false;
    out.width = p->size.cx;
    out.height = p->size.cy;
    out.tile.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            out.tile[static_cast<std::size_t>(y) * out.width + x] = rgb_to_format(target.format, pattern_rgb(*b, *p, x, y));
        }
    }
    EngUnlockSurface(p);
    if (b->mask) {
        // The mask repeats with its own size over the pattern's tile.
        SURFOBJ* m = EngLockSurface(b->mask);
        if (!m) return false;
        out.mask.resize(out.tile.size());
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                out.mask[static_cast<std::size_t>(y) * out.width + x] =
                    static_cast<std::uint8_t>(get_pixel(*m, x % m->size.cx, y % m->size.cy));
            }
        }
        EngUnlockSurface(m);
    }
    return true;
}

}  // namespace eng

extern "C" {

ENG_API BRUSHOBJ* EngCreateSolidBrush(uint32_t color) {
    auto* b = new (std::nothrow) BrushImpl();
    if (!b) return nullptr;
    b->kind = BrushKind::Solid;
    // Keeps the three colour bytes and clears the top one.
    b->color = color & 0xFFFFFFu;
    b->solid_color = b->color;
    b->fore_color = b->color;
    b->realized = nullptr;
    b->engine_private = b;
    return b;
}

// Builds a brush from private copies of both bitmaps. The two colours matter when the pattern is
// 1-bit. A mask in another format is refused, and each early return lets the BrushImpl destructor
// delete the copies made so far.
ENG_API BRUSHOBJ* EngCreatePatternBrush(HSURF pattern, HSURF mask, uint32_t fore_color, uint32_t back_color) {
    return eng::guarded<BRUSHOBJ*>(nullptr, [&]() -> BRUSHOBJ* {
        auto b = std::make_unique<BrushImpl>();
        b->kind = BrushKind::Pattern;
        b->pattern = copy_bitmap(pattern);
        if (!b->pattern) return nullptr;
        if (mask) {
            SURFOBJ* m = EngLockSurface(mask);
            const bool one_bit = m && m->format == ENG_FORMAT_1BPP;
            EngUnlockSurface(m);
            if (!one_bit) return nullptr;
            b->mask = copy_bitmap(mask);
            if (!b->mask) return nullptr;
        }
        b->fore_color = fore_color & 0xFFFFFFu;
        b->back_color = back_color & 0xFFFFFFu;
        // No single colour can stand for this brush, and this value tells a driver so.
        b->solid_color = ENG_NO_SOLID_COLOR;
        b->realized = nullptr;
        b->engine_private = b.get();
        return b.release();
    });
}

ENG_API BRUSHOBJ* EngCreateHatchBrush(uint32_t hatch, uint32_t fore_color, uint32_t back_color) {
    // The code is unsigned, so one comparison covers the range.
    if (hatch > ENG_HATCH_DIAGCROSS) return nullptr;
    auto b = std::unique_ptr<BrushImpl>(new (std::nothrow) BrushImpl());
    if (!b) return nullptr;
    b->kind = BrushKind::Hatch;
    b->hatch = hatch;
    b->pattern = EngCreateBitmap(EngSize{kHatchSize, kHatchSize}, 0, ENG_FORMAT_1BPP, ENG_BITMAP_TOPDOWN, nullptr);
    if (!b->pattern) return nullptr;
    SURFOBJ* p = EngLockSurface(b->pattern);
    for (int y = 0; y < kHatchSize; ++y) {
        // Set bits take the foreground colour and clear bits the background, as for any 1-bit
        // pattern.
        for (int x = 0; x < kHatchSize; ++x) eng::put_pixel(*p, x, y, hatch_pixel(hatch, x, y) ? 1u : 0u);
    }
    EngUnlockSurface(p);
    b->fore_color = fore_color & 0xFFFFFFu;
    b->back_color = back_color & 0xFFFFFFu;
    b->solid_color = ENG_NO_SOLID_COLOR;
    b->realized = nullptr;
    b->engine_private = b.get();
    return b.release();
}

// Call this before the brush is first realized: once BRUSHOBJ_pvGetRbrush has a stored result it
// returns that, whichever device is set later. Driver-made brushes are ignored.
ENG_API void EngSetBrushDevice(BRUSHOBJ* brush, HDEV device) {
    if (brush && brush->engine_private) static_cast<BrushImpl*>(brush)->device = device;
}

// A brush without the engine's mark belongs to its maker and is left alone.
ENG_API void EngDeleteBrush(BRUSHOBJ* brush) {
    if (brush && brush->engine_private) delete static_cast<BrushImpl*>(brush);
}

// Gives a driver zeroed memory for its form of the brush, normally from inside realize_brush. The
// block becomes `realized`, which is how the result reaches BRUSHOBJ_pvGetRbrush. An earlier block
// is freed, so old pointers to it must not be kept.
ENG_API void* BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* brush, uint32_t size) {
    if (!brush || !brush->engine_private || size == 0) return nullptr;
    auto* b = static_cast<BrushImpl*>(brush);
    b->realized_storage.reset(new (std::nothrow) std::uint8_t[size]);
    if (!b->realized_storage) return nullptr;
    std::memset(b->realized_storage.get(), 0, size);
    b->realized = b->realized_storage.get();
    return b->realized;
}

// Realizes the brush on first use and returns the stored result afterwards. Solid brushes have no
// pattern to realize and give null.
ENG_API void* BRUSHOBJ_pvGetRbrush(BRUSHOBJ* brush) {
    if (!brush) return nullptr;
    if (brush->realized || !brush->engine_private) return brush->realized;
    auto* b = static_cast<BrushImpl*>(brush);
    if (b->kind == BrushKind::Solid || !b->device || !b->device->callbacks.realize_brush) return nullptr;
    SURFOBJ* pattern = EngLockSurface(b->pattern);
    SURFOBJ* mask = b->mask ? EngLockSurface(b->mask) : nullptr;
    // 1-bit patterns are translated to their two colours; colour patterns pass as they are.
    const std::uint32_t two_colours[2] = {b->back_color, b->fore_color};
    XLATEOBJ* xlate = pattern->format == ENG_FORMAT_1BPP
                          ? EngCreateXlate(ENG_FORMAT_1BPP, two_colours, 2, ENG_FORMAT_24BPP)
                          : EngCreateXlate(pattern->format, nullptr, 0, ENG_FORMAT_24BPP);
    // Describes the device and format to realize for; the driver gets no pixels to draw on here.
    SURFOBJ target{};
    target.device = b->device;
    target.driver_device = b->device->driver_device;
    target.format = ENG_FORMAT_24BPP;
    const uint32_t hatch = b->kind == BrushKind::Hatch ? b->hatch : uint32_t{ENG_HATCH_PATTERN};
    const int ok = b->device->callbacks.realize_brush(brush, &target, pattern, mask, xlate, hatch);
    EngDeleteXlate(xlate);
    EngUnlockSurface(mask);
    EngUnlockSurface(pattern);
    // Dropping the memory after a refusal leaves the brush unrealized, so the next call asks the
    // driver again.
    if (!ok) {
        b->realized_storage.reset();
        b->realized = nullptr;
    }
    return b->realized;
}

}  // extern "C"
