/*
 * Computes the preview rectangles in stages, each built on the one before. The output paper is
 * shrunk into a square inside the item, its top and bottom margins are taken off to give the band,
 * and the image area is sized by the Frame value and placed against the band. A page meant for
 * another paper is then fitted to that area if AspectRatio is 1. All divisions are on integers and
 * drop the fraction.
 */
#include "paper_preview.h"

#include <algorithm>
#include <cstdint>

namespace ui2k {
namespace {

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
int up4(int v) { return (v + 3) / 4 * 4; }

// Multiplies before dividing, in 64 bits, so that the fraction is lost only once.
std::int64_t scale(std::int64_t a, std::int64_t b, std::int64_t c) { return c == 0 ? 0 : a * b / c; }

}  // namespace

std::optional<PreviewGeometry> paper_preview(const Rect& item, const m3::PaperInfo& output,
                                             const m3::PaperInfo& paper, const m3::DriverDevmode& devmode) {
    const auto& bordered = output.Bordered;
    const auto& borderless = output.Borderless;
    // A missing paper entry has only zeros; every ratio below divides by these.
    if (output.Code == 0 || output.Width <= 0 || output.Length <= 0) return std::nullopt;
    const bool portrait = devmode.Public.dmOrientation == m3::kPortrait;
    // The square leaves 8 units on each side of the item's shorter dimension. An item of 116 by
    // 136 gives a box of 100, and a 210 by 297 portrait sheet becomes 70 by 100 with its left edge
    // at 23.
    const int box = std::min(item.width() - 16, item.height() - 16);
    if (box <= 0) return std::nullopt;

    std::int64_t w = portrait ? output.Width : output.Length;
    std::int64_t h = portrait ? output.Length : output.Width;
    // Sheets are only ever shrunk; the lower limit of 1 keeps a very narrow one from vanishing.
    if (w > box || h > box) {
        if (w >= h) {
            h = std::max<std::int64_t>(1, h * box / w);
            w = box;
        } else {
            w = std::max<std::int64_t>(1, w * box / h);
            h = box;
        }
    }
    PreviewGeometry g;
    g.paper.left = item.left + 8 + (box - static_cast<int>(w)) / 2;
    g.paper.top = item.top + 8 + (box - static_cast<int>(h)) / 2;
    g.paper.right = g.paper.left + static_cast<int>(w);
    g.paper.bottom = g.paper.top + static_cast<int>(h);

    g.band = g.paper;
    // In landscape the sheet lies on its side, so the top margin comes off the left edge and the
    // bottom margin off the right.
    if (portrait) {
        g.band.top += static_cast<int>(scale(h, output.MarginTop, output.Length));
        g.band.bottom -= static_cast<int>(scale(h, output.MarginBottom, output.Length));
    } else {
        g.band.left += static_cast<int>(scale(w, output.MarginTop, output.Length));
        g.band.right -= static_cast<int>(scale(w, output.MarginBottom, output.Length));
    }

    const std::int16_t frame = devmode.Private.Frame;
    if (frame != 0 && frame != 1) return g;
    std::int64_t ox, oy, sx, sy;
    if (frame == 1) {
        ox = bordered[m3::kPaperImageOffset].x, oy = bordered[m3::kPaperImageOffset].y;
        sx = bordered[m3::kPaperImageSize].x, sy = bordered[m3::kPaperImageSize].y;
    } else {
        // The two physical sizes differ by an equal strip on both sides, hence half the
        // difference.
        ox = (bordered[m3::kPaperPhysicalSize].x - borderless[m3::kPaperPhysicalSize].x) / 2;
        oy = (bordered[m3::kPaperPhysicalSize].y - borderless[m3::kPaperPhysicalSize].y) / 2;
        sx = borderless[m3::kPaperImageSize].x, sy = borderless[m3::kPaperImageSize].y;
    }
    const std::int64_t W = g.paper.width(), H = g.paper.height();
    Rect area;
    if (portrait) {
        area.left = g.band.left + static_cast<int>(scale(W, ox, output.Width));
        area.top = g.band.top + static_cast<int>(scale(H, oy, output.Length));
        area.right = area.left + up4(static_cast<int>(scale(W, sx, output.Width)));
        area.bottom = area.top + up4(static_cast<int>(scale(H, sy, output.Length)));
    } else {
        // Landscape swaps the axes: y offsets and sizes run across the picture, and x ones run
        // down it.
        area.left = g.band.left + static_cast<int>(scale(W, oy, output.Length));
        area.top = g.band.top + static_cast<int>(scale(H, ox, output.Width));
        area.right = area.left + up4(static_cast<int>(scale(W, sy, output.Length)));
        area.bottom = area.top + up4(static_cast<int>(scale(H, sx, output.Width)));
    }
    const int cx = g.band.left + (g.band.width() - area.width()) / 2;
    const int cy = g.band.top + (g.band.height() - area.height()) / 2;
    if (frame != 0) {
        area.left = cx + 1;
        area.top = cy + 1;
    } else {
        // Moves all four edges alike, which centres the area in the band without changing its
        // size.
        const int dx = cx - area.left, dy = cy - area.top;
        area.left += dx, area.right += dx, area.top += dy, area.bottom += dy;
    }
    g.image = area;

    // The page laid out on another paper, fitted with its proportions kept.
    const auto& p = paper.Bordered[m3::kPaperImageSize];
    const auto& o = bordered[m3::kPaperImageSize];
    if (devmode.Public.dmPaperSize != devmode.Private.OutputPaperSize && devmode.Private.AspectRatio == 1 &&
        paper.Code != 0 && p.x > 0 && p.y > 0 && o.x > 0 && o.y > 0 && area.width() > 0 && area.height() > 0) {
        const std::int64_t pw = portrait ? p.x : p.y, ph = portrait ? p.y : p.x;
        const std::int64_t ow = portrait ? o.x : o.y, oh = portrait ? o.y : o.x;
        // Compares the proportions by cross-multiplying, so no fraction is lost to division.
        const bool taller = ph * ow > oh * pw;
        std::int64_t fw, fh;
        // Frame 0 covers the area and may run past it, while frame 1 stays inside. For an area of
        // 80 by 100 and a page twice as high as wide, frame 0 gives 80 by 160 and frame 1 gives 50
        // by 100.
        if ((frame == 0) == taller) {
            fw = area.width();
            fh = pw == 0 ? 0 : fw * ph / pw;
        } else {
            fh = area.height();
            fw = ph == 0 ? 0 : fh * pw / ph;
        }
        if (frame == 0) {
            fw = std::min<std::int64_t>(fw, item.width() - 2);
            fh = std::min<std::int64_t>(fh, item.height() - 2);
        }
        Rect f;
        f.left = area.left + (area.width() - static_cast<int>(fw)) / 2;
        f.top = area.top + (area.height() - static_cast<int>(fh)) / 2;
        f.right = f.left + static_cast<int>(fw);
        f.bottom = f.top + static_cast<int>(fh);
        // Capping the size is not enough, because the area need not lie in the middle of the item.
        if (frame == 0) {
            f.right = std::min(f.right, item.left + item.width() - 2);
            f.bottom = std::min(f.bottom, item.top + item.height() - 2);
        }
        g.fitted = f;
    }
    return g;
}

}  // namespace ui2k
