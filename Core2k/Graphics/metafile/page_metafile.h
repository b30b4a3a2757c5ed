#pragma once
// The page's enhanced metafile in the metafile modes: opened at the page's start,
// every finished band copied into it as a bitmap at its place on the page, gradient
// fills recorded once in page coordinates, and closed into the job's spool file.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Core2k/Graphics/device_instance.h"
#include "engine/engine_types.h"

namespace m3::gdrv {

// Opens the page's metafile (first page: the job's files too). True without a metafile
// when the printer cannot be described: the page then records nothing.
bool open_page_metafile(DeviceInstance& d);

// Copies the band's pixels, at the instance's band origin, into the open metafile.
void record_band(DeviceInstance& d, const SURFOBJ& band);

// A gradient fill drawn on the band surface: recorded in page coordinates, once per
// page however many bands it is drawn in. `vertices` are in band coordinates.
struct GradientCall {
    std::span<const EngVertex> vertices;
    const void* mesh;         // EngGradientRect or EngGradientTriangle records
    std::uint32_t mesh_count;
    std::uint32_t mode;       // GRADIENT_FILL_*
    const CLIPOBJ* clip;
};
bool record_gradient(DeviceInstance& d, const GradientCall& call);

// A path stroked and filled on the band surface: its figures (flattened, band pixels)
// recorded as polygons in page coordinates, once per page. Colours are 0x00BBGGRR;
// a missing one is no fill or no outline.
struct PathCall {
    std::span<const std::vector<EngPoint>> figures;
    std::optional<std::uint32_t> fill;
    std::optional<std::uint32_t> stroke;
    std::int32_t stroke_width;
};
bool record_path(DeviceInstance& d, const PathCall& call);

// The page's part a band covers, and that part of the band copied in: what DrvCopyBits
// onto the metafile's surface records. `area` is in band pixels.
bool record_bitmap(DeviceInstance& d, const SURFOBJ& source, const EngRect& area, EngPoint source_origin);

// Closes the page's metafile and appends it to the spool file.
bool close_page_metafile(DeviceInstance& d);

// Drops an open page metafile (the instance goes away mid-page).
void discard_page_metafile(DeviceInstance& d);

// The frame of the page's picture in 0.01 mm: the imageable rectangle (micrometres)
// rounded to whole millimetres.
struct Frame {
    std::int32_t right, bottom;
};
Frame metafile_frame(const DeviceInstance& d);

}  // namespace m3::gdrv
