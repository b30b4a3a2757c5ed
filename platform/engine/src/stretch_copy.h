#pragma once
// The stretch that is a plain copy, row by row instead of pixel by pixel.
#include "internal.h"

namespace eng {

// Copies the visible part of `source_rect` to `target_rect` and returns true when the
// stretch is exactly a copy: the same size both ways, neither rectangle reversed, no
// mask, the source rectangle inside its surface, the same 8- or 24-bit format and no
// colour translation (none or a trivial one), on surfaces whose bits do not overlap.
// Returns false, having drawn nothing, for any other stretch.
bool stretch_copy(const SURFOBJ& target, const SURFOBJ& source, const SURFOBJ* mask, const CLIPOBJ* clip,
                  const XLATEOBJ* xlate, const EngRect& target_rect, const EngRect& source_rect);

}  // namespace eng
