// DrvLineTo: a one-pixel line drawn again beside itself, two pixels wide.
#include "drawing_entries.h"
#include "engine/engine.h"
#include "hook_preamble.h"

namespace m3::gdrv {

int line_to(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, std::int32_t x1, std::int32_t y1, std::int32_t x2,
            std::int32_t y2, const EngRect* bounds, std::uint32_t mix) {
    const Preamble pre = enter_hook(target, PreambleRules{.needs_page = false});
    if (pre.instance == nullptr) return *pre.answer;
    // Only this first line decides the result; the repeats below are drawn without checking
    // theirs.
    if (!EngLineTo(target, clip, brush, x1, y1, x2, y2, bounds, mix)) return 0;

    // A line of no length counts as horizontal, so it gets one copy below it.
    const bool horizontal = y1 == y2;
    const bool vertical = x1 == x2 && !horizontal;
    // The copies reach one pixel further right or down, so the bounds grow on just those sides.
    EngRect wider = bounds != nullptr ? *bounds : EngRect{0, 0, 0, 0};
    if (!horizontal) wider.right += 1;
    if (!vertical) wider.bottom += 1;
    const EngRect* grown = bounds != nullptr ? &wider : nullptr;
    const auto again = [&](std::int32_t dx, std::int32_t dy) {
        EngLineTo(target, clip, brush, x1 + dx, y1 + dy, x2 + dx, y2 + dy, grown, mix);
    };
    if (horizontal) {
        again(0, 1);
    } else if (vertical) {
        again(1, 0);
    } else {
        // A slanted line needs all three neighbours to fill a 2 x 2 block at each point.
        again(1, 0);
        again(0, 1);
        again(1, 1);
    }
    return 1;
}

}  // namespace m3::gdrv
