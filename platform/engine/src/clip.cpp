// Clip objects: a union of rectangles kept as disjoint rectangles, so an operation
// that reads the destination (exclusive or, say) touches every pixel once.
#include <algorithm>

#include "internal.h"

namespace {

// Holds the full list of rectangles. A clip of one rectangle or none is read through `bounds` and
// `complexity` alone, so the list matters for complex clips.
struct ClipImpl : CLIPOBJ {
    std::vector<EngRect> rects;
};

// Cuts the union into horizontal bands at every top and bottom edge and merges the
// intervals inside each band.
std::vector<EngRect> disjoint_union(const EngRect* rects, std::uint32_t count) {
    std::vector<EngRect> input;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Empty rectangles would add edges, and so needless cuts, without covering a pixel.
        if (!eng::is_empty(rects[i])) input.push_back(rects[i]);
    }
    std::vector<int32_t> edges;
    for (const EngRect& r : input) {
        edges.push_back(r.top);
        edges.push_back(r.bottom);
    }
    std::sort(edges.begin(), edges.end());
    // A repeated edge would give a band of zero height.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<EngRect> out;
    // (0,0)-(10,10) and (5,5)-(15,15) give edges 0, 5, 10, 15 and three results: columns 0-10,
    // then 0-15, then 5-15.
    for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
        const int32_t top = edges[e], bottom = edges[e + 1];
        std::vector<std::pair<int32_t, int32_t>> spans;
        for (const EngRect& r : input) {
            // Every edge is a cut, so a rectangle covers a band completely or not at all, and this
            // test misses no partial overlap.
            if (r.top <= top && r.bottom >= bottom) spans.emplace_back(r.left, r.right);
        }
        // Sorting by left edge lets one forward pass merge the spans. Spans that merely touch
        // merge too, while equal spans in neighbouring bands stay separate rectangles.
        std::sort(spans.begin(), spans.end());
        for (std::size_t i = 0; i < spans.size();) {
            int32_t left = spans[i].first, right = spans[i].second;
            std::size_t j = i + 1;
            while (j < spans.size() && spans[j].first <= right) right = std::max(right, spans[j++].second);
            out.push_back(EngRect{left, top, right, bottom});
            i = j;
        }
    }
    return out;
}

}  // namespace

namespace eng {

EngRect intersect(const EngRect& a, const EngRect& b) {
    EngRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet give crossed edges, which are replaced by one plain empty
    // rectangle.
    if (is_empty(r)) r = EngRect{0, 0, 0, 0};
    return r;
}

// Returns the non-empty pieces of `area` inside both surface and clip. A null or trivial clip
// limits nothing; an empty result means there is nothing to draw.
std::vector<EngRect> visible_rects(const SURFOBJ& target, const CLIPOBJ* clip, const EngRect& area) {
    const EngRect surface{0, 0, target.size.cx, target.size.cy};
    const EngRect base = intersect(surface, area);
    std::vector<EngRect> out;
    if (is_empty(base)) return out;
    if (!clip || clip->complexity == DC_TRIVIAL) {
        out.push_back(base);
        return out;
    }
    if (clip->complexity == DC_RECT) {
        const EngRect r = intersect(base, clip->bounds);
        if (!is_empty(r)) out.push_back(r);
        return out;
    }
    // A complex clip must come from EngCreateClip, because the cast reaches its rectangle list.
    // Those rectangles are disjoint, so the pieces are too.
    for (const EngRect& c : static_cast<const ClipImpl*>(clip)->rects) {
        const EngRect r = intersect(base, c);
        if (!is_empty(r)) out.push_back(r);
    }
    return out;
}

}  // namespace eng

extern "C" {

// A count of 0 is valid, even with null `rects`, and makes a clip that shows nothing.
ENG_API CLIPOBJ* EngCreateClip(const EngRect* rects, uint32_t count) {
    if (!rects && count > 0) return nullptr;
    return eng::guarded<CLIPOBJ*>(nullptr, [&]() -> CLIPOBJ* {
        auto clip = std::make_unique<ClipImpl>();
        clip->rects = disjoint_union(rects, count);
        clip->bounds = EngRect{0, 0, 0, 0};
        if (!clip->rects.empty()) {
            clip->bounds = clip->rects.front();
            for (const EngRect& r : clip->rects) {
                clip->bounds.left = std::min(clip->bounds.left, r.left);
                clip->bounds.top = std::min(clip->bounds.top, r.top);
                clip->bounds.right = std::max(clip->bounds.right, r.right);
                clip->bounds.bottom = std::max(clip->bounds.bottom, r.bottom);
            }
        }
        // One rectangle, or none (an empty bounds rectangle shows nothing).
        clip->complexity = clip->rects.size() > 1 ? DC_COMPLEX : DC_RECT;
        return clip.release();
    });
}

ENG_API void EngDeleteClip(CLIPOBJ* clip) { delete static_cast<ClipImpl*>(clip); }

// Returns the full number of rectangles even when `max` is smaller, so a caller can pass null
// first to learn the size and then fetch them.
ENG_API uint32_t CLIPOBJ_GetRects(const CLIPOBJ* clip, EngRect* rects, uint32_t max) {
    if (!clip || clip->complexity == DC_TRIVIAL) return 0;
    if (clip->complexity == DC_RECT) {
        if (eng::is_empty(clip->bounds)) return 0;
        if (rects && max > 0) rects[0] = clip->bounds;
        return 1;
    }
    const auto& all = static_cast<const ClipImpl*>(clip)->rects;
    for (std::uint32_t i = 0; rects && i < max && i < all.size(); ++i) rects[i] = all[i];
    return static_cast<uint32_t>(all.size());
}

}  // extern "C"
