/*
 * Records one page at a time as an enhanced metafile that hangs on the instance's page_metafile
 * pointer. Opening allocates the recorder and its device context; the record functions add band
 * pixels, gradients, polygons and bitmaps, shifted by the band origin; closing takes the finished
 * bytes, sets the device size in their header and appends them to the job's file. With no page
 * open, recording and closing do nothing and count as success. Gradients and paths share one set
 * of keys per page, so a shape repeated in a later band is not recorded twice.
 */
#include "page_metafile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "Core2k/Graphics/spooler_port.h"
#include "engine/engine.h"
#include "error_message.h"
#include "host/draw/device_context.h"
#include "host/draw/metafile.h"
#include "host/last_error.h"
#include "job_files.h"

namespace m3::gdrv {
namespace {

namespace draw = host::draw;

constexpr std::size_t kDibHeaderSize = 40;
constexpr std::size_t kEmfDeviceSizeOffset = 72;  // szlDevice: the reference device in pixels
constexpr std::uint32_t kMaxClipRects = 4096;

// The device context draws into the recorder, so the recorder must stay declared first: members
// are built in declaration order and destroyed in reverse.
struct PageRecording {
    PageRecording(const draw::ReferenceDevice& reference, const draw::Rect& frame)
        : recorder(reference, frame), dc(recorder) {}
    draw::MetafileRecorder recorder;
    draw::DeviceContext dc;
    std::set<std::vector<std::int64_t>> recorded;  // gradients and paths already recorded on this page
};

// The instance owns the recording through page_metafile from open until close or discard; null
// means that no page is being recorded.
PageRecording* recording_of(DeviceInstance& d) { return static_cast<PageRecording*>(d.page_metafile); }

// Stores the low byte first, one byte at a time, so the target needs no alignment: 40 becomes 28
// 00 00 00 in hex.
void put_u32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

std::uint32_t get_u32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

// A top-down 24-bit DIB of part of the band (the band is R, G, B in memory; a DIB is
// B, G, R).
draw::Dib band_dib(const SURFOBJ& band, const draw::Rect& part) {
    draw::Dib dib;
    dib.header.assign(kDibHeaderSize, 0);
    const int width = part.width();
    const int height = part.height();
    // DIB rows are padded to a multiple of four bytes: 5 pixels need 15 bytes and take 16.
    const std::size_t stride = draw::dib_stride(width, 24);
    put_u32(&dib.header[0], kDibHeaderSize);
    put_u32(&dib.header[4], static_cast<std::uint32_t>(width));
    // A negative height marks the DIB as top-down, so the first row of bits is the top row of the
    // part.
    put_u32(&dib.header[8], static_cast<std::uint32_t>(-height));
    dib.header[12] = 1;   // planes
    dib.header[14] = 24;  // bits a pixel
    put_u32(&dib.header[20], static_cast<std::uint32_t>(stride * height));
    dib.bits.assign(stride * height, 0);
    for (int y = 0; y < height; ++y) {
        // The part is not checked against the surface here; callers must intersect it first, or
        // this reads outside the pixels.
        const std::uint8_t* src = band.scan0 + static_cast<std::ptrdiff_t>(part.top + y) * band.stride + 3 * part.left;
        std::uint8_t* dst = dib.bits.data() + stride * y;
        for (int x = 0; x < width; ++x, src += 3, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    return dib;
}

// The key that makes a gradient drawn in several bands one record: its page
// coordinates, colours, mesh and mode.
std::vector<std::int64_t> gradient_key(const GradientCall& call, std::int32_t dx, std::int32_t dy,
                                       std::size_t mesh_values) {
    std::vector<std::int64_t> key;
    key.reserve(call.vertices.size() * 6 + mesh_values + 1);
    key.push_back(call.mode);
    for (const EngVertex& v : call.vertices) {
        // Adding the band origin makes the key the same in each band: y 50 in a band at 200 and y
        // -50 in a band at 300 both give 250.
        key.insert(key.end(), {std::int64_t{v.x} + dx, std::int64_t{v.y} + dy, v.red, v.green, v.blue, v.alpha});
    }
    const auto* mesh = static_cast<const std::uint32_t*>(call.mesh);
    // The mesh is read as flat 32-bit values, so mesh_values must match its records; a larger
    // count would read past the end.
    key.insert(key.end(), mesh, mesh + mesh_values);
    return key;
}

// The call's clip in page coordinates; none when it clips nothing but the band.
void select_gradient_clip(draw::DeviceContext& dc, const CLIPOBJ* clip, const draw::Rect& band_on_page,
                          std::int32_t dx, std::int32_t dy) {
    dc.reset_clip();
    if (clip == nullptr || clip->complexity == DC_TRIVIAL) {
        return;
    }
    const draw::Rect bounds{clip->bounds.left + dx, clip->bounds.top + dy, clip->bounds.right + dx,
                            clip->bounds.bottom + dy};
    if (clip->complexity == DC_RECT) {
        // A rectangle that reaches all four edges of the band only reflects the banding. Selecting
        // it would cut the gradient down to this band, and as the fill is recorded once, later
        // bands would not add the rest.
        if (bounds.left > band_on_page.left || bounds.top > band_on_page.top ||
            bounds.right < band_on_page.right || bounds.bottom < band_on_page.bottom) {
            dc.select_clip(bounds);
        }
        return;
    }
    std::vector<EngRect> rects(kMaxClipRects);
    const std::uint32_t n = CLIPOBJ_GetRects(clip, rects.data(), kMaxClipRects);
    std::vector<std::vector<draw::Point>> outline;
    // The minimum keeps the loop inside the buffer whatever count comes back.
    for (std::uint32_t i = 0; i < std::min(n, kMaxClipRects); ++i) {
        const EngRect& r = rects[i];
        outline.push_back({{r.left + dx, r.top + dy}, {r.right + dx, r.top + dy}, {r.right + dx, r.bottom + dy},
                           {r.left + dx, r.bottom + dy}});
    }
    dc.select_clip_path(outline);
}

}  // namespace

Frame metafile_frame(const DeviceInstance& d) {
    // Dividing by 10 gives units of 0.01 mm, and the rest rounds to a multiple of 100: 209600
    // micrometres become 20960, then 21010, then 21000, which is 210 mm.
    auto to_frame = [](std::int32_t micrometres) { return (micrometres / 10 + 50) / 100 * 100; };
    return {to_frame(d.right - d.left), to_frame(d.bottom - d.top)};
}

// Drops any recording left over, prepares the spool folder and allocates a new recording. The
// caller must have counted this page in page_count already, because the job's files are created
// when the count is 1. The last error found on entry is put back once the recording is open.
bool open_page_metafile(DeviceInstance& d) {
    const std::uint32_t kept_error = host::last_error();
    discard_page_metafile(d);
    if (!prepare_spool_directory(d)) {
        return false;
    }
    if (!spooler_port().printer_details(d.printer)) {
        return true;  // this page records nothing
    }
    if (d.page_count == 1 && !create_job_files(d)) {
        return false;
    }
    const Frame frame = metafile_frame(d);
    // Rounds to the nearest millimetre but not below 1, so a tiny area cannot give a reference
    // device of zero size.
    auto millimetres = [](std::int32_t micrometres) { return std::max(1, (micrometres + 500) / 1000); };
    const draw::ReferenceDevice reference{{d.page_width, d.page_height},
                                          {millimetres(d.right - d.left), millimetres(d.bottom - d.top)}};
    try {
        // The instance gets the pointer only after the clip has been reset, so an exception before
        // that frees the recording.
        auto recording = std::make_unique<PageRecording>(reference, draw::Rect{0, 0, frame.right, frame.bottom});
        recording->dc.reset_clip();
        d.page_metafile = recording.release();
    } catch (const std::bad_alloc&) {
        // A nonzero answer from show_file_error lets the page go on; page_metafile is still null
        // then, so nothing is recorded for it.
        return show_file_error(d, host::kErrorNotEnoughMemory) != 0;
    }
    host::set_last_error(kept_error);
    return true;
}

void record_band(DeviceInstance& d, const SURFOBJ& band) {
    PageRecording* page = recording_of(d);
    if (page == nullptr || band.scan0 == nullptr || band.format != ENG_FORMAT_24BPP) {
        return;
    }
    // The part of the page the band covers: in portrait the band is a row of the page at
    // its vertical origin, in landscape a strip at its horizontal origin.
    const draw::Rect on_band{0, 0, std::min(d.band_width, band.size.cx), std::min(d.band_height, band.size.cy)};
    // Cuts off what overhangs the page: a band of 500 rows at y 3000 on a page of 3300 rows keeps
    // rows 3000 to 3300, and shifting back by the origin gives source rows 0 to 300.
    const draw::Rect on_page =
        on_band.offset(d.band_x, d.band_y).intersect(draw::Rect{0, 0, d.page_width, d.page_height});
    if (on_page.empty()) {
        return;
    }
    const draw::Rect source = on_page.offset(-d.band_x, -d.band_y);
    const draw::Dib dib = band_dib(band, source);
    page->dc.reset_clip();
    page->dc.stretch_dib(on_page, draw::Rect{0, 0, source.width(), source.height()}, dib.view());
}

// The first band that draws a gradient records it for the whole page. The result is true on each
// path, including those that record nothing.
bool record_gradient(DeviceInstance& d, const GradientCall& call) {
    PageRecording* page = recording_of(d);
    if (page == nullptr || call.vertices.empty() || call.mesh == nullptr || call.mesh_count == 0) {
        return true;
    }
    const bool triangles = call.mode == GRADIENT_FILL_TRIANGLE;
    // A triangle record holds three vertex indexes and a rectangle record two; the key needs this
    // to know how many values to read.
    const std::size_t per_mesh = triangles ? 3 : 2;
    const std::int32_t dx = d.band_x;
    const std::int32_t dy = d.band_y;
    auto key = gradient_key(call, dx, dy, per_mesh * call.mesh_count);
    if (!page->recorded.insert(std::move(key)).second) {
        return true;  // recorded from an earlier band
    }
    std::vector<draw::GradientVertex> vertices;
    vertices.reserve(call.vertices.size());
    for (const EngVertex& v : call.vertices) {
        vertices.push_back({v.x + dx, v.y + dy, v.red, v.green, v.blue, v.alpha});
    }
    const draw::Rect band_on_page{dx, dy, dx + d.band_width, dy + d.band_height};
    // Saving and restoring around the fill keeps its clip from reaching later records.
    page->dc.save();
    select_gradient_clip(page->dc, call.clip, band_on_page, dx, dy);
    if (triangles) {
        const auto* mesh = static_cast<const EngGradientTriangle*>(call.mesh);
        std::vector<draw::GradientTriangle> list;
        for (std::uint32_t i = 0; i < call.mesh_count; ++i) {
            list.push_back({mesh[i].vertex1, mesh[i].vertex2, mesh[i].vertex3});
        }
        page->dc.gradient_fill(vertices, list);
    } else {
        const auto* mesh = static_cast<const EngGradientRect*>(call.mesh);
        std::vector<draw::GradientRect> list;
        for (std::uint32_t i = 0; i < call.mesh_count; ++i) {
            list.push_back({mesh[i].upper_left, mesh[i].lower_right});
        }
        page->dc.gradient_fill(vertices, list, call.mode == GRADIENT_FILL_RECT_V);
    }
    page->dc.restore();
    return true;
}

bool record_path(DeviceInstance& d, const PathCall& call) {
    PageRecording* page = recording_of(d);
    if (page == nullptr || call.figures.empty() || (!call.fill && !call.stroke)) {
        return true;
    }
    const std::int32_t dx = d.band_x;
    const std::int32_t dy = d.band_y;
    // The leading -1 keeps path keys apart from gradient keys, which start with an unsigned mode.
    // 0x1000000 lies above every 0x00BBGGRR colour, so a missing fill differs from black, which is
    // 0. The -2 pushed below marks the start of each figure.
    std::vector<std::int64_t> key{-1, call.fill.value_or(0x1000000), call.stroke.value_or(0x1000000), call.stroke_width};
    std::vector<std::vector<draw::Point>> polygons;
    for (const auto& figure : call.figures) {
        std::vector<draw::Point>& polygon = polygons.emplace_back();
        key.push_back(-2);
        for (const EngPoint& p : figure) {
            polygon.push_back({p.x + dx, p.y + dy});
            key.insert(key.end(), {std::int64_t{p.x} + dx, std::int64_t{p.y} + dy});
        }
    }
    if (!page->recorded.insert(std::move(key)).second) {
        return true;  // recorded from an earlier band
    }
    // Red is in the low byte: 0x00204060 gives red 0x60, green 0x40 and blue 0x20.
    auto rgb = [](std::uint32_t c) {
        return draw::Rgb{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                         static_cast<std::uint8_t>(c >> 16)};
    };
    page->dc.save();
    page->dc.reset_clip();
    page->dc.set_brush(call.fill ? std::optional(rgb(*call.fill)) : std::nullopt);
    // A stroke width of 0 or less is drawn one pixel wide; without a stroke colour the null pen
    // leaves the outline out.
    page->dc.set_pen(call.stroke ? draw::Pen{draw::PenStyle::Solid, rgb(*call.stroke), std::max(1, call.stroke_width)}
                                 : draw::Pen{draw::PenStyle::Null, {}, 1});
    for (const auto& polygon : polygons) {
        if (polygon.size() >= 2) {
            page->dc.polygon(polygon);
        }
    }
    page->dc.restore();
    return true;
}

// Copies a 24-bit bitmap to `area`, with source_origin naming the source pixel that belongs at the
// area's top left corner. No key is kept, so a repeated call is recorded again.
bool record_bitmap(DeviceInstance& d, const SURFOBJ& source, const EngRect& area, EngPoint source_origin) {
    PageRecording* page = recording_of(d);
    if (page == nullptr) {
        return true;
    }
    if (source.format != ENG_FORMAT_24BPP || source.scan0 == nullptr) {
        host::set_last_error(host::kErrorInvalidParameter);
        return false;
    }
    const draw::Rect wanted{source_origin.x, source_origin.y, source_origin.x + (area.right - area.left),
                            source_origin.y + (area.bottom - area.top)};
    const draw::Rect part = wanted.intersect(draw::Rect{0, 0, source.size.cx, source.size.cy});
    if (part.empty()) {
        return true;
    }
    const draw::Dib dib = band_dib(source, part);
    // Keeps the clipped part in its place: with area.left 100, source_origin.x -5 and band_x 0,
    // source columns 0 to 15 land on page columns 105 to 120.
    const draw::Rect dest = part.offset(area.left - source_origin.x + d.band_x, area.top - source_origin.y + d.band_y);
    page->dc.reset_clip();
    page->dc.stretch_dib(dest, draw::Rect{0, 0, part.width(), part.height()}, dib.view());
    return true;
}

bool close_page_metafile(DeviceInstance& d) {
    // Taking ownership and clearing the pointer first means the recording is freed on every way
    // out, and a second close finds nothing to do.
    std::unique_ptr<PageRecording> page(recording_of(d));
    d.page_metafile = nullptr;
    if (!page) {
        return true;
    }
    const std::uint32_t kept_error = host::last_error();
    auto bytes = page->recorder.close();
    if (!bytes) {
        return show_file_error(d, host::kErrorNotEnoughMemory) != 0;
    }
    std::vector<std::uint8_t>& emf = *bytes;
    // The reference device's size is the paper's image size in the model's dots.
    const PaperPoint image = d.devmode.Private.Frame == 1 ? d.paper.Bordered[kPaperImageSize]
                                                          : d.paper.Borderless[kPaperImageSize];
    // The two 32-bit sizes occupy bytes 72 to 79, so they are touched only when the metafile has
    // at least 80 bytes.
    if (emf.size() >= kEmfDeviceSizeOffset + 8) {
        std::uint8_t* device = emf.data() + kEmfDeviceSizeOffset;
        if (get_u32(device) != static_cast<std::uint32_t>(image.x) ||
            get_u32(device + 4) != static_cast<std::uint32_t>(image.y)) {
            put_u32(device, static_cast<std::uint32_t>(image.x));
            put_u32(device + 4, static_cast<std::uint32_t>(image.y));
        }
    }
    if (!append_page(d, emf)) {
        return false;
    }
    // Only success puts the earlier error back; the failed append above leaves its own error
    // standing.
    host::set_last_error(kept_error);
    return true;
}

// Deleting null does nothing, so this may be called with no page open. Clearing the pointer keeps
// a later close from freeing the recording again.
void discard_page_metafile(DeviceInstance& d) {
    delete recording_of(d);
    d.page_metafile = nullptr;
}

}  // namespace m3::gdrv
