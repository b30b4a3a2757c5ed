#include "imageproc/color/white_balance.h"

#include <algorithm>
#include <array>
#include <optional>

namespace m3::imageproc::color {
namespace {

constexpr int kFullStrength = 1024;
constexpr int kMaxChroma2 = 16384;
constexpr int kNearLine2 = 25;       // squared distance (in quarters) from the white's line
constexpr int kEnoughCells = 10;
constexpr int kChromaticCell2 = 25;  // cells with less chroma count as neutral for the spread

int chroma2(long long cb, long long cr) { return static_cast<int>(std::min<long long>(cb * cb + cr * cr, kMaxChroma2)); }
int luma_of(Rgb c) { return (306 * c.r + 601 * c.g + 117 * c.b) >> 10; }

// The four chroma measures of the picture.
struct ChromaMeasures {
    int brightest = 0;   // the brightest cell
    int mean = 0;        // the mean chroma of all cells
    int spread = 0;      // the mean of every cell's own chroma: how colourful the picture is
    int highlights = 0;  // the mean chroma of the bright cells
};

ChromaMeasures measure(const AnalysisGrid& grid) {
    ChromaMeasures m;
    long long n = 0, cb = 0, cr = 0, own = 0, bn = 0, bcb = 0, bcr = 0;
    const CellStats* brightest = nullptr;
    for (const CellStats& c : grid.cells) {
        if (!c.sampled) continue;
        ++n;
        cb += c.mean_cb;
        cr += c.mean_cr;
        own += chroma2(c.mean_cb, c.mean_cr);
        if (c.cell_class == CellClass::kBright) ++bn, bcb += c.mean_cb, bcr += c.mean_cr;
        if (!brightest || c.mean_y > brightest->mean_y) brightest = &c;
    }
    if (n == 0) return m;
    m.brightest = chroma2(brightest->mean_cb, brightest->mean_cr);
    m.mean = chroma2(cb / n, cr / n);
    m.spread = static_cast<int>(std::min<long long>(own / n, kMaxChroma2));
    m.highlights = bn ? chroma2(bcb / bn, bcr / bn) : m.brightest;
    return m;
}

// Histogram of the bright half's quantised cell colours: the most frequent colour is the
// first guess at the white, refined with the brightest highlight and the darkest shadow
// (scaled to the same luminance), which show a cast most plainly.
Rgb first_estimate(const AnalysisGrid& grid, const CellSummary& s) {
    std::array<int, 512> count{};
    std::array<Rgb, 512> sum{};
    std::size_t brightest = 0, darkest = 0;
    bool any = false;
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
        const CellStats& c = grid.cells[i];
        if (!c.sampled) continue;
        if (!any || c.bright_y > grid.cells[brightest].bright_y) brightest = i;
        if (!any || c.dark_y < grid.cells[darkest].dark_y) darkest = i;
        any = true;
        if (c.mean_y < s.mean_y) continue;
        const Rgb& rgb = s.cell_rgb[i];
        const int bin = ((rgb.r >> 5) << 6) | ((rgb.g >> 5) << 3) | (rgb.b >> 5);
        ++count[bin];
        sum[bin].r += rgb.r, sum[bin].g += rgb.g, sum[bin].b += rgb.b;
    }
    const auto mode = static_cast<std::size_t>(std::max_element(count.begin(), count.end()) - count.begin());
    if (count[mode] == 0) return {128, 128, 128};
    const Rgb base{sum[mode].r / count[mode], sum[mode].g / count[mode], sum[mode].b / count[mode]};
    const int base_y = std::max(1, luma_of(base));
    auto scaled = [&](Rgb c) {
        const int y = luma_of(c);
        if (y <= 0) return base;
        return Rgb{c.r * base_y / y, c.g * base_y / y, c.b * base_y / y};
    };
    const Rgb hi = scaled(s.bright_rgb[brightest]);
    const Rgb lo = scaled(s.dark_rgb[darkest]);
    return {(2 * base.r + hi.r + lo.r) / 4, (2 * base.g + hi.g + lo.g) / 4, (2 * base.b + hi.b + lo.b) / 4};
}

// Squared distance of c from the line through black and e, all values divided by 4.
long long distance2_from_line(Rgb c, Rgb e) {
    const long long cr = c.r / 4, cg = c.g / 4, cb = c.b / 4;
    const long long er = e.r / 4, eg = e.g / 4, eb = e.b / 4;
    const long long ee = er * er + eg * eg + eb * eb;
    const long long cc = cr * cr + cg * cg + cb * cb;
    if (ee == 0) return cc;
    const long long ce = cr * er + cg * eg + cb * eb;
    return cc - ce * ce / ee;
}

int sector_of(Rgb c) {
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    if (hi == c.r) return lo == c.b ? 0 : 5;  // red, magenta
    if (hi == c.g) return lo == c.b ? 1 : 2;  // yellow, green
    return lo == c.r ? 3 : 4;                  // cyan, blue
}

// True when the picture's colours spread over many hue sectors: its mean chroma then
// says more about a cast than about the subject.
bool wide_hue_spread(const AnalysisGrid& grid, const CellSummary& s) {
    std::array<int, 6> sectors{};
    int chromatic = 0;
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
        const CellStats& c = grid.cells[i];
        if (!c.sampled || chroma2(c.mean_cb, c.mean_cr) < kChromaticCell2) continue;
        ++sectors[static_cast<std::size_t>(sector_of(ycc_to_rgb(c.mean_y, c.mean_cb, c.mean_cr)))];
        ++chromatic;
    }
    int used = 0;
    for (int n : sectors) used += n >= 2 && 10 * n >= chromatic;
    return used >= 3;
}

int limit_strength(int s, const ChromaMeasures& m, bool wide_spread) {
    const std::array<int, 3> value{m.mean, m.spread, m.highlights};
    const std::array<int, 3> limit{2500, 5000, 1500};
    const std::array<int, 3> narrow_threshold{160, 240, 100};
    const std::array<int, 3> wide_threshold{200, 320, 160};
    const auto& threshold = wide_spread ? wide_threshold : narrow_threshold;
    for (std::size_t i = 0; i < 3; ++i) {
        const int c = value[i], d = threshold[i], e = limit[i];
        if (c >= e) return 0;
        if (c <= d) continue;
        const int f = ((e - c) << 8) / (e - d);
        int g = (f * f + 32) >> 6;
        if (!wide_spread) g = (g * g + 512) >> 10;
        s = std::min(s, g);
    }
    return s;
}

}  // namespace

WhiteGains gains_for_white(Rgb white, int s) noexcept {
    const long long l = 601LL * white.g + 306LL * white.r + 117LL * white.b;
    auto gain = [&](int channel) {
        const long long ratio = l / std::max(channel, 1);
        return static_cast<int>(s * (ratio - 1024) / 1024 + 1024);
    };
    WhiteGains g{gain(white.r), gain(white.g), gain(white.b)};
    const int smallest = std::min({g.r, g.g, g.b}), largest = std::max({g.r, g.g, g.b});
    const int r = std::max(922 - smallest, largest - 1126);
    if (r > 0) {
        auto pull = [&](int v) { return (v - 1024) * 102 / (r + 102) + 1024; };
        g = {pull(g.r), pull(g.g), pull(g.b)};
    }
    return g;
}

WhiteGains estimate_white_balance(const AnalysisGrid& grid, const CellSummary& summary) {
    int s = kFullStrength;
    const ChromaMeasures m = measure(grid);
    if ((m.mean >= 2500 && m.spread > 4999 && m.highlights >= 1500) || (m.brightest < 4 && m.mean < 4)) return {};

    const Rgb estimate = first_estimate(grid, summary);
    struct Group {
        long long r = 0, g = 0, b = 0, n = 0;
    } upper, lower;
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
        const CellStats& c = grid.cells[i];
        const Rgb& rgb = summary.cell_rgb[i];
        if (!c.sampled || distance2_from_line(rgb, estimate) > kNearLine2) continue;
        Group& group = c.mean_y >= summary.mean_y ? upper : lower;
        group.r += rgb.r, group.g += rgb.g, group.b += rgb.b, ++group.n;
    }
    for (const Group* group : {&upper, &lower})
        if (group->n < kEnoughCells) s = s * static_cast<int>(group->n) / kEnoughCells;
    if (upper.n + lower.n == 0) return {};
    auto mean_of = [](const Group& g) { return Rgb{int(g.r / g.n), int(g.g / g.n), int(g.b / g.n)}; };
    Rgb white;
    if (upper.n && lower.n) {
        const Rgb a = mean_of(upper), b = mean_of(lower);
        white = {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2};
    } else {
        white = mean_of(upper.n ? upper : lower);
    }

    s = limit_strength(s, m, wide_hue_spread(grid, summary));
    if (s <= 0) return {};
    return gains_for_white(white, s);
}

}  // namespace m3::imageproc::color
