// Colour values across formats, and the colour translation objects.
#include <algorithm>

#include "internal.h"

namespace {

// `palette` in the base object points into this copy, so the entries must not be resized after
// creation.
struct XlateImpl : XLATEOBJ {
    std::vector<std::uint32_t> entries;
};

}  // namespace

namespace eng {

std::uint32_t default_to_rgb(std::uint32_t format, std::uint32_t value) {
    switch (format) {
        case ENG_FORMAT_1BPP: return (value & 1u) ? 0xFFFFFFu : 0u;
        // Repeats the grey level in all three bytes: 0x80 becomes 0x808080.
        case ENG_FORMAT_8BPP: return (value & 0xFFu) * 0x010101u;
        default: return value & 0xFFFFFFu;
    }
}

std::uint32_t rgb_to_format(std::uint32_t format, std::uint32_t rgb) {
    switch (format) {
        case ENG_FORMAT_1BPP: return luminance(rgb) >= 128 ? 1u : 0u;
        case ENG_FORMAT_8BPP: return static_cast<std::uint32_t>(luminance(rgb));
        default: return rgb & 0xFFFFFFu;
    }
}

// A palette index beyond the table gives black. A 24-bit value is a colour already, so a palette
// is not consulted for it.
std::uint32_t source_to_rgb(const XLATEOBJ* xlate, std::uint32_t source_format, std::uint32_t value) {
    if (xlate && xlate->palette && source_format != ENG_FORMAT_24BPP) {
        return value < xlate->palette_size ? (xlate->palette[value] & 0xFFFFFFu) : 0u;
    }
    return default_to_rgb(source_format, value);
}

std::uint32_t translate(const XLATEOBJ* xlate, std::uint32_t source_format, std::uint32_t target_format,
                        std::uint32_t value) {
    // A trivial translation skips the trip through RGB; the remaining cases go through it, even
    // between equal formats when a palette is present.
    if (xlate && (xlate->flags & XO_TRIVIAL)) return value & format_value_mask(target_format);
    if (!xlate && source_format == target_format) return value;
    return rgb_to_format(target_format, source_to_rgb(xlate, source_format, value));
}

std::uint8_t rop3_of_mix(std::uint32_t rop2) {
    // The mix code less one is a truth table over (pattern, destination); spread it
    // over the three-operand table, where the source does not matter.
    const std::uint32_t table = (rop2 - 1) & 0xFu;
    std::uint8_t rop = 0;
    // Bit 2 of a term is the pattern, bit 1 the source and bit 0 the destination. Mix 13 gives
    // table 12, set where the pattern is 1, so terms 4 to 7 make 0xF0; mix 7 gives table 6 and
    // 0x5A, pattern xor destination.
    for (int term = 0; term < 8; ++term) {
        const int p = (term >> 2) & 1;
        const int d = term & 1;
        if (table & (1u << (p * 2 + d))) rop = static_cast<std::uint8_t>(rop | (1u << term));
    }
    return rop;
}

}  // namespace eng

extern "C" {

// Accepts the three pixel formats and copies the palette, so the caller's array may go away
// afterwards.
ENG_API XLATEOBJ* EngCreateXlate(uint32_t source_format, const uint32_t* palette, uint32_t palette_size,
                                 uint32_t target_format) {
    auto valid = [](uint32_t f) { return f == ENG_FORMAT_1BPP || f == ENG_FORMAT_8BPP || f == ENG_FORMAT_24BPP; };
    if (!valid(source_format) || !valid(target_format)) return nullptr;
    return eng::guarded<XLATEOBJ*>(nullptr, [&]() -> XLATEOBJ* {
        auto x = std::make_unique<XlateImpl>();
        x->flags = 0;
        x->source_format = source_format;
        x->target_format = target_format;
        if (palette && palette_size > 0) {
            x->entries.assign(palette, palette + palette_size);
            x->palette = x->entries.data();
            x->palette_size = palette_size;
        } else {
            x->palette = nullptr;
            x->palette_size = 0;
            // With a palette even equal formats can change colours, so the flag is set only
            // without one.
            if (source_format == target_format) x->flags |= XO_TRIVIAL;
        }
        return x.release();
    });
}

ENG_API void EngDeleteXlate(XLATEOBJ* xlate) { delete static_cast<XlateImpl*>(xlate); }

ENG_API uint32_t XLATEOBJ_iXlate(XLATEOBJ* xlate, uint32_t value) {
    if (!xlate) return value;
    if (xlate->source_format != ENG_FORMAT_24BPP && !(xlate->flags & XO_TRIVIAL)) {
        // Stray high bits are cleared before lookup. With a palette, eight bits are kept even for
        // a 1-bit source, so larger indexes still reach the table.
        value &= eng::format_value_mask(xlate->source_format) | (xlate->palette ? 0xFFu : 0u);
    }
    return eng::translate(xlate, xlate->source_format, xlate->target_format, value);
}

}  // extern "C"
