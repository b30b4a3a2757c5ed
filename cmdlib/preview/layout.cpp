/*
 * Works out in whole pixels where a page goes in a preview control. lay_out takes the paper block
 * that fits the page's frame flag, turns it the way the page lies on screen, fits the sheet into
 * the control, scales the printable area with it and maps the page's region into that area. Each
 * step builds on the rectangle of the one before, so the order matters.
 */
#include "cmdlib/preview/layout.h"

#include <algorithm>
#include <cstdint>

namespace m3::cmd::preview {
namespace {

PaperPoint turned(PaperPoint p, bool landscape) noexcept { return landscape ? PaperPoint{p.y, p.x} : p; }

// Multiplies in 64 bits before dividing, which keeps the precision, and drops the fraction. The
// divisor must not be 0; lay_out checks its sizes before the first call.
int scaled(std::int64_t value, std::int64_t to, std::int64_t from) noexcept {
    return static_cast<int>(value * to / from);
}

int round_up_4(int v) noexcept { return (v + 3) & ~3; }

}  // namespace

PaperMeasures paper_measures(const PaperInfo& paper, bool frame, bool landscape) noexcept {
    const PaperPoint* group = frame ? paper.Bordered : paper.Borderless;
    return {turned(group[kPaperPhysicalSize], landscape), turned(group[kPaperImageSize], landscape),
            turned(group[kPaperImageOffset], landscape)};
}

std::optional<PreviewLayout> lay_out(Rect control, const PaperInfo& paper, const PageView& page) noexcept {
    // The record may come turned already for a landscape page; the page buffer (always
    // portrait) tells which way its sheet lies.
    const PaperPoint sheet = (page.frame ? paper.Bordered : paper.Borderless)[kPaperPhysicalSize];
    // With a page buffer of 1000 x 1500, a sheet of 2970 x 2100 counts as turned. A landscape page
    // then uses it as it is, and a portrait page has it swapped back.
    const bool record_turned = (sheet.x > sheet.y) != (page.width > page.total_rows);
    const PaperMeasures m = paper_measures(paper, page.frame, page.landscape != record_turned);
    const int room_w = control.width - 2 * kPaperInset;
    const int room_h = control.height - 2 * kPaperInset;
    if (m.sheet.x <= 0 || m.sheet.y <= 0 || room_w <= 0 || room_h <= 0 || page.width <= 0 || page.total_rows <= 0) {
        return std::nullopt;
    }
    PreviewLayout out;
    // The paper's longer ratio decides which side fills the room.
    int paper_w = room_w;
    // The full width is tried first. In a room of 324 x 414 a sheet of 1000 x 1500 would be 486
    // high, so the height becomes 414 and the width 276.
    int paper_h = scaled(m.sheet.y, room_w, m.sheet.x);
    if (paper_h > room_h) {
        paper_h = room_h;
        paper_w = scaled(m.sheet.x, room_h, m.sheet.y);
    }
    out.paper = {control.x + (control.width - paper_w) / 2, control.y + (control.height - paper_h) / 2, paper_w,
                 paper_h};

    PaperPoint size = m.printable_size;
    PaperPoint offset = m.printable_offset;
    if (size.x <= 0 || size.y <= 0) {  // no printable area given: the whole sheet
        size = m.sheet;
        offset = {0, 0};
    }
    out.printable = {out.paper.x + scaled(offset.x, paper_w, m.sheet.x),
                     out.paper.y + scaled(offset.y, paper_h, m.sheet.y), scaled(size.x, paper_w, m.sheet.x),
                     scaled(size.y, paper_h, m.sheet.y)};

    // The page buffer covers the printable area; on screen a landscape page lies across.
    const Region r = page.region;
    const int page_w = page.landscape ? page.total_rows : page.width;
    const int page_h = page.landscape ? page.width : page.total_rows;
    const int rx = page.landscape ? r.y : r.x;
    const int ry = page.landscape ? r.x : r.y;
    const int rw = page.landscape ? r.height : r.width;
    const int rh = page.landscape ? r.width : r.height;
    const Rect exact{out.printable.x + scaled(rx, out.printable.width, page_w),
                     out.printable.y + scaled(ry, out.printable.height, page_h),
                     scaled(rw, out.printable.width, page_w), scaled(rh, out.printable.height, page_h)};
    if (exact.width <= 0 || exact.height <= 0) {
        return std::nullopt;
    }
    const int w4 = round_up_4(exact.width);
    const int h4 = round_up_4(exact.height);
    // The growth is split over both sides to keep the picture centred: a width of 101 becomes 104
    // and x moves left by 1.
    out.image = {exact.x - (w4 - exact.width) / 2, exact.y - (h4 - exact.height) / 2, w4, h4};
    return out;
}

}  // namespace m3::cmd::preview
