#pragma once
// The geometry of the paper preview: the paper, its printable band, the image area and,
// when the page is fitted onto another paper, the fitted image, in item coordinates.
#include <optional>

#include "common/driver_devmode.h"
#include "common/paper_info.h"

namespace ui2k {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct PreviewGeometry {
    Rect paper;
    Rect band;
    std::optional<Rect> image;   // none for a Frame value other than 0 and 1
    std::optional<Rect> fitted;  // the page fitted onto the output paper
};

// nullopt when the output entry is unknown (code 0) or any size it divides by is 0:
// no picture is drawn then.
std::optional<PreviewGeometry> paper_preview(const Rect& item, const m3::PaperInfo& output,
                                             const m3::PaperInfo& paper, const m3::DriverDevmode& devmode);

}  // namespace ui2k
