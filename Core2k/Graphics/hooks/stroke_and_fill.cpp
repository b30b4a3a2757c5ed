// DrvStrokeAndFillPath: the engine's, and recorded too while the driver records pages.
#include "Core2k/Graphics/metafile/output_mode.h"
#include "drawing_entries.h"
#include "engine/engine.h"
#include "hook_preamble.h"
#include "metafile_seams.h"

namespace m3::gdrv {

int stroke_and_fill_path(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                         const LINEATTRS* line, BRUSHOBJ* fill, const EngPoint* brush_origin, std::uint32_t mix,
                         std::uint32_t options) {
    const Preamble pre = enter_hook(target, PreambleRules{});
    if (pre.instance == nullptr) return *pre.answer;
    // Recording comes on top of drawing: no result of it is looked at, and the engine call below
    // runs either way. The recorder gets the path, the line and both brushes, but not the clip,
    // transform, brush origin or mix.
    if (records_pages(*pre.instance)) {
        record_stroke_and_fill_path(*pre.instance, path, stroke, line, fill);
    }
    return EngStrokeAndFillPath(target, path, clip, xform, stroke, line, fill, brush_origin, mix, options);
}

}  // namespace m3::gdrv
