#pragma once
// The drawing entries of the table. Each checks its instance and job first (the
// preamble), then draws through the engine's services with the driver's measures for
// printer resolution: one file a measure beside this header.
#include <cstdint>

#include "engine/engine_types.h"
#include "realized_brush.h"

namespace m3::gdrv {

int bit_blt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, const EngRect*, const EngPoint*, const EngPoint*,
            BRUSHOBJ*, const EngPoint*, std::uint32_t);
int copy_bits(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, const EngRect*, const EngPoint*);
int stretch_blt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, const EngPoint*, const EngRect*,
                const EngRect*, const EngPoint*, std::uint32_t);
int stretch_blt_rop(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, const EngPoint*, const EngRect*,
                    const EngRect*, const EngPoint*, std::uint32_t, BRUSHOBJ*, std::uint32_t);
int text_out(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, const EngRect*, const EngRect*, BRUSHOBJ*, BRUSHOBJ*,
             const EngPoint*, std::uint32_t);
int stroke_path(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, const EngPoint*, const LINEATTRS*,
                std::uint32_t);
int fill_path(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, const EngPoint*, std::uint32_t, std::uint32_t);
int stroke_and_fill_path(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, const LINEATTRS*, BRUSHOBJ*,
                         const EngPoint*, std::uint32_t, std::uint32_t);
int line_to(SURFOBJ*, CLIPOBJ*, BRUSHOBJ*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const EngRect*,
            std::uint32_t);
int gradient_fill(SURFOBJ*, CLIPOBJ*, XLATEOBJ*, const EngVertex*, std::uint32_t, const void*, std::uint32_t,
                  const EngRect*, const EngPoint*, std::uint32_t);
std::uint32_t get_glyph_mode(void* instance, FONTOBJ* font);
void destroy_font(FONTOBJ* font);

}  // namespace m3::gdrv
