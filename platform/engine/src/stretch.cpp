// Stretching: a source rectangle scaled onto a target rectangle, mirrored when the
// target is given right-to-left or bottom-to-top. The halftone mode averages the
// area of source pixels behind each target pixel when shrinking and interpolates
// linearly between the two nearest source pixels when enlarging, axis by axis, so an
// enlarged picture shows no blocks; the other modes sample (and, for black-on-white
// and white-on-black, keep the dark or light pixels that shrinking would drop).
#include <algorithm>
#include <cstdlib>

#include "internal.h"

namespace {

// Source pixels behind one target pixel along one axis, with their overlap lengths
// in units of 1 / target length of a source pixel.
struct Tap {
    int index;
    std::int64_t weight;
};

std::vector<Tap> area_taps(int target_index, int target_len, int source_len) {
    // Target pixel t covers [t * S, (t + 1) * S) and source pixel i covers
    // [i * T, (i + 1) * T) on a common axis of S * T units.
    const std::int64_t S = source_len, T = target_len;
    const std::int64_t lo = target_index * S, hi = (target_index + 1) * S;
    std::vector<Tap> taps;
    for (std::int64_t i = lo / T; i * T < hi && i < S; ++i) {
        const std::int64_t a = std::max(lo, i * T), b = std::min(hi, (i + 1) * T);
        if (b > a) taps.push_back(Tap{static_cast<int>(i), b - a});
    }
    return taps;
}

// The two source pixels either side of a target pixel's centre, weighted by nearness
// (in units of 1 / (2 x target length)); an equal length gives the one pixel itself.
std::vector<Tap> linear_taps(int target_index, int target_len, int source_len) {
    const std::int64_t denom = 2 * std::int64_t{target_len};
    const std::int64_t num = (2 * std::int64_t{target_index} + 1) * source_len - target_len;
    std::int64_t i0 = num >= 0 ? num / denom : -((-num + denom - 1) / denom);
    const std::int64_t frac = num - i0 * denom;
    const auto clamp = [source_len](std::int64_t i) {
        return static_cast<int>(std::clamp<std::int64_t>(i, 0, source_len - 1));
    };
    if (frac == 0) return {Tap{clamp(i0), 1}};
    return {Tap{clamp(i0), denom - frac}, Tap{clamp(i0 + 1), frac}};
}

int nearest_index(int target_index, int target_len, int source_len) {
    const std::int64_t i = (2 * std::int64_t{target_index} + 1) * source_len / (2 * std::int64_t{target_len});
    return static_cast<int>(std::min<std::int64_t>(i, source_len - 1));
}

std::pair<int, int> dropped_range(int target_index, int target_len, int source_len) {
    const int first = static_cast<int>(std::int64_t{target_index} * source_len / target_len);
    int last = static_cast<int>((std::int64_t{target_index + 1} * source_len - 1) / target_len);
    return {first, std::max(first, std::min(last, source_len - 1))};
}

struct Geometry {
    EngRect target;     // normalised
    EngRect source;     // normalised
    bool mirror_x, mirror_y;
    int tw() const { return target.right - target.left; }
    int th() const { return target.bottom - target.top; }
    int sw() const { return source.right - source.left; }
    int sh() const { return source.bottom - source.top; }
};

Geometry make_geometry(const EngRect& t, const EngRect& s) {
    Geometry g{};
    g.target = EngRect{std::min(t.left, t.right), std::min(t.top, t.bottom), std::max(t.left, t.right),
                       std::max(t.top, t.bottom)};
    g.source = EngRect{std::min(s.left, s.right), std::min(s.top, s.bottom), std::max(s.left, s.right),
                       std::max(s.top, s.bottom)};
    g.mirror_x = (t.right < t.left) != (s.right < s.left);
    g.mirror_y = (t.bottom < t.top) != (s.bottom < s.top);
    return g;
}

// The stretched value (target format) of target pixel (x, y) in target-rectangle coordinates.
class Sampler {
public:
    Sampler(const SURFOBJ& source, const XLATEOBJ* xlate, std::uint32_t target_format, const Geometry& g,
            std::uint32_t mode)
        : src_(source), xlate_(xlate), format_(target_format), g_(g), mode_(mode) {
        if (mode_ == HALFTONE) {
            // Taps depend on one axis each: worked out once per column and per row.
            x_taps_.reserve(static_cast<std::size_t>(g_.tw()));
            for (int t = 0; t < g_.tw(); ++t) x_taps_.push_back(taps(t, g_.tw(), g_.sw(), g_.sw() > g_.tw()));
            y_taps_.reserve(static_cast<std::size_t>(g_.th()));
            for (int t = 0; t < g_.th(); ++t) y_taps_.push_back(taps(t, g_.th(), g_.sh(), g_.sh() > g_.th()));
        }
    }

    std::uint32_t value(int x, int y) const {
        const int tx = g_.mirror_x ? g_.tw() - 1 - x : x;
        const int ty = g_.mirror_y ? g_.th() - 1 - y : y;
        const bool shrink_x = g_.sw() > g_.tw(), shrink_y = g_.sh() > g_.th();
        if (mode_ == HALFTONE) return averaged(tx, ty);
        if ((mode_ == BLACKONWHITE || mode_ == WHITEONBLACK) && (shrink_x || shrink_y)) return combined(tx, ty);
        const int sx = g_.source.left + nearest_index(tx, g_.tw(), g_.sw());
        const int sy = g_.source.top + nearest_index(ty, g_.th(), g_.sh());
        return eng::translate(xlate_, src_.format, format_, read(sx, sy));
    }

private:
    std::uint32_t read(int sx, int sy) const {
        sx = std::clamp(sx, 0, src_.size.cx - 1);
        sy = std::clamp(sy, 0, src_.size.cy - 1);
        return eng::get_pixel(src_, sx, sy);
    }

    static std::vector<Tap> taps(int t, int tlen, int slen, bool shrink) {
        if (shrink) return area_taps(t, tlen, slen);
        return linear_taps(t, tlen, slen);
    }

    std::uint32_t averaged(int tx, int ty) const {
        const auto& xs = x_taps_[static_cast<std::size_t>(tx)];
        const auto& ys = y_taps_[static_cast<std::size_t>(ty)];
        if (xs.size() == 1 && ys.size() == 1) {
            return eng::translate(xlate_, src_.format, format_,
                                  read(g_.source.left + xs[0].index, g_.source.top + ys[0].index));
        }
        std::int64_t r = 0, gr = 0, b = 0, total = 0;
        for (const Tap& ty_tap : ys) {
            for (const Tap& tx_tap : xs) {
                const std::int64_t w = tx_tap.weight * ty_tap.weight;
                const std::uint32_t c = eng::source_to_rgb(
                    xlate_, src_.format, read(g_.source.left + tx_tap.index, g_.source.top + ty_tap.index));
                r += w * eng::red_of(c);
                gr += w * eng::green_of(c);
                b += w * eng::blue_of(c);
                total += w;
            }
        }
        // Rounded to nearest: a half-and-half mix of 0 and 255 gives 128.
        auto avg = [total](std::int64_t sum) { return static_cast<int>((sum + total / 2) / total); };
        return eng::rgb_to_format(format_, eng::make_rgb(avg(r), avg(gr), avg(b)));
    }

    std::uint32_t combined(int tx, int ty) const {
        const auto [x0, x1] = dropped_range(tx, g_.tw(), g_.sw());
        const auto [y0, y1] = dropped_range(ty, g_.th(), g_.sh());
        const bool keep_dark = mode_ == BLACKONWHITE;
        std::uint32_t acc = keep_dark ? 0xFFFFFFFFu : 0u;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const std::uint32_t v = read(g_.source.left + x, g_.source.top + y);
                acc = keep_dark ? (acc & v) : (acc | v);
            }
        }
        return eng::translate(xlate_, src_.format, format_, acc & eng::format_value_mask(src_.format));
    }

    const SURFOBJ& src_;
    const XLATEOBJ* xlate_;
    std::uint32_t format_;
    Geometry g_;
    std::uint32_t mode_;
    std::vector<std::vector<Tap>> x_taps_, y_taps_;
};

bool valid_mode(std::uint32_t mode) { return mode >= BLACKONWHITE && mode <= HALFTONE; }

}  // namespace

extern "C" {

ENG_API int EngStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                          const EngPoint* halftone_origin, const EngRect* target_rect,
                          const EngRect* source_rect, const EngPoint* mask_origin, uint32_t mode) {
    return eng::guarded(0, [&]() -> int {
        if (!eng::is_drawable(target) || !eng::is_drawable(source) || !target_rect || !source_rect) return 0;
        if (!valid_mode(mode)) return 0;
        const Geometry g = make_geometry(*target_rect, *source_rect);
        if (g.sw() == 0 || g.sh() == 0) return 0;
        if (g.tw() == 0 || g.th() == 0) return 1;
        if (mask && mask->format != ENG_FORMAT_1BPP) return 0;
        const Sampler sampler(*source, xlate, target->format, g, mode);
        const EngPoint mask0 = mask_origin ? *mask_origin : EngPoint{0, 0};
        for (const EngRect& r : eng::visible_rects(*target, clip, g.target)) {
            for (int y = r.top; y < r.bottom; ++y) {
                for (int x = r.left; x < r.right; ++x) {
                    const int lx = x - g.target.left, ly = y - g.target.top;
                    if (mask) {
                        // The mask covers the source rectangle and stretches with it.
                        const int mx = mask0.x + nearest_index(g.mirror_x ? g.tw() - 1 - lx : lx, g.tw(), g.sw());
                        const int my = mask0.y + nearest_index(g.mirror_y ? g.th() - 1 - ly : ly, g.th(), g.sh());
                        if (mx < 0 || my < 0 || mx >= mask->size.cx || my >= mask->size.cy) continue;
                        if (!eng::get_pixel(*mask, mx, my)) continue;
                    }
                    eng::put_pixel(*target, x, y, sampler.value(lx, ly));
                }
            }
        }
        return 1;
    });
}

ENG_API int EngStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                             const EngPoint* halftone_origin, const EngRect* target_rect,
                             const EngRect* source_rect, const EngPoint* mask_origin, uint32_t mode,
                             BRUSHOBJ* brush, uint32_t rop4) {
    return eng::guarded(0, [&]() -> int {
        if (!eng::is_drawable(target) || !target_rect || !source_rect) return 0;
        const auto fore = static_cast<std::uint8_t>(rop4 & 0xFF);
        const auto back = static_cast<std::uint8_t>((rop4 >> 8) & 0xFF);
        if (!eng::rop_uses_source(fore) && !eng::rop_uses_source(back) && fore == back) {
            // No source to stretch: a plain transfer of the brush over the target.
            return EngBitBlt(target, nullptr, nullptr, clip, nullptr, target_rect, nullptr, nullptr, brush, nullptr,
                             rop4);
        }
        const Geometry g = make_geometry(*target_rect, *source_rect);
        if (g.tw() == 0 || g.th() == 0) return eng::is_drawable(source) && g.sw() > 0 && g.sh() > 0 ? 1 : 0;
        // Stretch into a temporary bitmap of the target's format, then combine.
        HSURF stretched = EngCreateBitmap(EngSize{g.tw(), g.th()}, 0, target->format, ENG_BITMAP_TOPDOWN, nullptr);
        if (!stretched) return 0;
        HSURF stretched_mask = nullptr;
        SURFOBJ* s = EngLockSurface(stretched);
        SURFOBJ* m = nullptr;
        EngRect local{0, 0, g.tw(), g.th()};
        if (target_rect->right < target_rect->left) std::swap(local.left, local.right);
        if (target_rect->bottom < target_rect->top) std::swap(local.top, local.bottom);
        int ok = EngStretchBlt(s, source, nullptr, nullptr, xlate, halftone_origin, &local, source_rect, nullptr, mode);
        if (ok && fore != back) {
            stretched_mask = EngCreateBitmap(EngSize{g.tw(), g.th()}, 0, ENG_FORMAT_1BPP, ENG_BITMAP_TOPDOWN, nullptr);
            m = stretched_mask ? EngLockSurface(stretched_mask) : nullptr;
            const EngPoint mask0 = mask_origin ? *mask_origin : EngPoint{0, 0};
            const EngRect mask_rect{mask0.x, mask0.y, mask0.x + g.sw(), mask0.y + g.sh()};
            ok = m && mask && EngStretchBlt(m, mask, nullptr, nullptr, nullptr, nullptr, &local, &mask_rect, nullptr,
                                            COLORONCOLOR);
        }
        const EngPoint zero{0, 0};
        const EngRect rect = g.target;
        if (ok) ok = EngBitBlt(target, s, m, clip, nullptr, &rect, &zero, &zero, brush, nullptr, rop4);
        EngUnlockSurface(m);
        EngUnlockSurface(s);
        if (stretched_mask) EngDeleteSurface(stretched_mask);
        EngDeleteSurface(stretched);
        return ok;
    });
}

}  // extern "C"
