#pragma once
// Where the page goes in a preview control: the paper fitted 8 pixels inside the
// control with its proportions kept, the printable area of the paper record scaled
// alike, and the picture placed in the printable area from the page's region.
#include <optional>

#include "cmdlib/preview/geometry.h"
#include "cmdlib/preview/page_view.h"
#include "common/paper_info.h"

namespace m3::cmd::preview {

inline constexpr int kPaperInset = 8;

struct PreviewLayout {
    Rect paper;
    Rect printable;
    Rect image;  // width and height are multiples of 4
};

// The block of the paper record a page uses, as the page lies on screen (a landscape
// page's sizes swapped): index 1 the sheet, 3 the printable size, 4 its offset.
struct PaperMeasures {
    PaperPoint sheet;
    PaperPoint printable_size;
    PaperPoint printable_offset;
};
PaperMeasures paper_measures(const PaperInfo& paper, bool frame, bool landscape) noexcept;

// A record whose sheet lies across the (portrait) page buffer is taken as already turned.
// Nullopt when the paper record has no size or the control is too small for a picture.
std::optional<PreviewLayout> lay_out(Rect control, const PaperInfo& paper, const PageView& page) noexcept;

}  // namespace m3::cmd::preview
