/*
 * Turns the arguments of drawing hooks into the recorder's call structures. Paths are flattened
 * and split into figures of whole pixels, and brushes are reduced to an optional solid colour. A
 * gradient or path with nothing to record counts as success.
 */
#include "metafile_seams.h"

#include <climits>
#include <vector>

#include "Core2k/Graphics/metafile/page_metafile.h"
#include "engine/engine.h"
#include "host/last_error.h"

namespace m3::gdrv {
namespace {

constexpr std::int32_t kFixOne = ENG_FIX_ONE;

// No value means there is no brush or it is not a solid colour; the path is then recorded without
// that colour.
std::optional<std::uint32_t> solid_colour(const BRUSHOBJ* brush) {
    if (brush == nullptr || brush->solid_color == ENG_NO_SOLID_COLOR) {
        return std::nullopt;
    }
    return brush->solid_color;
}

}  // namespace

bool record_gradient_fill(DeviceInstance& d, CLIPOBJ* clip, const EngVertex* vertices, std::uint32_t vertex_count,
                          const void* mesh, std::uint32_t mesh_count, std::uint32_t mode) {
    if (vertices == nullptr || vertex_count == 0 || mode > GRADIENT_FILL_TRIANGLE) {
        return true;
    }
    return record_gradient(d, GradientCall{{vertices, vertex_count}, mesh, mesh_count, mode, clip});
}

bool record_stroke_and_fill_path(DeviceInstance& d, PATHOBJ* path, BRUSHOBJ* stroke, const LINEATTRS* line,
                                 BRUSHOBJ* fill) {
    if (path == nullptr) {
        return true;
    }
    // The first call, without a buffer, only counts the points; the second fills the vector sized
    // from it.
    const std::uint32_t total = PATHOBJ_cFlatten(path, nullptr, 0);
    std::vector<EngPointFix> points(total);
    PATHOBJ_cFlatten(path, points.data(), total);
    std::vector<std::vector<EngPoint>> figures(1);
    for (const EngPointFix& p : points) {
        // This x value marks the end of a figure and is not a coordinate, so it must be caught
        // before the division below.
        if (p.x == INT32_MIN) {
            figures.emplace_back();
            continue;
        }
        figures.back().push_back({p.x / kFixOne, p.y / kFixOne});
    }
    const std::int32_t width = line != nullptr && line->cosmetic_width > 0 ? line->cosmetic_width : 1;
    return record_path(d, PathCall{figures, solid_colour(fill), solid_colour(stroke), width});
}

int copy_bits_to_metafile(DeviceInstance& d, SURFOBJ* /*target*/, SURFOBJ* source, CLIPOBJ* /*clip*/,
                          XLATEOBJ* /*xlate*/, const EngRect* rect, const EngPoint* source_origin) {
    // Without an origin the source is read at the rectangle's own coordinates.
    const EngPoint origin = source_origin != nullptr ? *source_origin : EngPoint{rect->left, rect->top};
    return record_bitmap(d, *source, *rect, origin) ? 1 : 0;
}

}  // namespace m3::gdrv
