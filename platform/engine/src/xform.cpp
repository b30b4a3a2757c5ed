// Transform objects: a 2-by-2 matrix with a translation, applied to integer points.
#include <cmath>

#include "internal.h"

extern "C" {

ENG_API XFORMOBJ* EngCreateXform(const EngXform* xform) {
    auto* x = new (std::nothrow) XFORMOBJ();
    if (x) x->xform = xform ? *xform : EngXform{1, 0, 0, 1, 0, 0};
    return x;
}

ENG_API void EngDeleteXform(XFORMOBJ* xform) { delete xform; }

ENG_API int XFORMOBJ_bApplyXform(XFORMOBJ* xform, uint32_t mode, uint32_t count, const EngPoint* in,
                                 EngPoint* out) {
    if (!xform || (count && (!in || !out))) return 0;
    const EngXform& m = xform->xform;
    double a = m.m11, b = m.m12, c = m.m21, d = m.m22, dx = m.dx, dy = m.dy;
    if (mode == XF_INV_LTOL) {
        const double det = a * d - b * c;
        if (det == 0) return 0;
        // Inverse of x' = a x + c y + dx, y' = b x + d y + dy.
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        const double idx = -(ia * dx + ic * dy), idy = -(ib * dx + id * dy);
        a = ia, b = ib, c = ic, d = id, dx = idx, dy = idy;
    } else if (mode != XF_LTOL) {
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const double x = in[i].x, y = in[i].y;
        const double nx = std::nearbyint(a * x + c * y + dx), ny = std::nearbyint(b * x + d * y + dy);
        if (!(std::fabs(nx) < 2147483647.0) || !(std::fabs(ny) < 2147483647.0)) return 0;
        out[i] = EngPoint{static_cast<int32_t>(nx), static_cast<int32_t>(ny)};
    }
    return 1;
}

}  // extern "C"
