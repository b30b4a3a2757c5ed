/*
 * Turns a page into an upright RGB picture by driving the image library's exported functions in a
 * fixed sequence. The page is scaled first, then converted to a 4:2:2 format, optionally corrected
 * with the settings, rotated, converted back to RGB and finally copied out in reverse order. One
 * parameter block is carried through the steps after scaling, so each step changes only the fields
 * that differ and relies on what the previous one left. Any step that fails ends the drawing with
 * no picture.
 */
#include "cmdlib/preview/render.h"

#include <cstring>

#include "cmdlib/image_library.h"
#include "common/image_proc_param.h"
#include "common/resize_records.h"

namespace m3::cmd::preview {
namespace {

using Bytes = std::vector<std::uint8_t>;
using InitFn = std::uint32_t (*)(ResizeSource*, ResizeTarget*);

// The picture is handed over in one piece, so the same block is both the first and the last.
constexpr std::uint8_t kWholeImage = kFirstBlock | kLastBlock;
constexpr std::uint8_t kFullColorProcessing = 1;
constexpr std::int32_t kLandscapeTexture = 90;

struct Entries {
    InitFn init = nullptr;
    InitFn end = nullptr;
    ImageBlockFn rotate = nullptr;
    ResizeEntries resize;
    ConversionEntries conversion;
    // Checked before the first call, so no later step has to test a function pointer for null.
    bool complete() const noexcept {
        return init && end && rotate && resize.complete() && conversion.complete();
    }
};

Entries find_entries(host::ModuleHandle library) noexcept {
    Entries e;
    e.init = host::find_export_as<InitFn>(library, "ImageProc_Init");
    e.end = host::find_export_as<InitFn>(library, "ImageProc_End");
    e.rotate = host::find_export_as<ImageBlockFn>(library, "ImageProc_Rot");
    e.resize = find_resize_entries(library);
    e.conversion = find_conversion_entries(library);
    return e;
}

// Ends the library's session however the drawing leaves.
struct Session {
    // A reference, so the Entries object must outlive the session. In render_page it is declared
    // first and is therefore destroyed last.
    const Entries& entries;
    ~Session() { entries.end(nullptr, nullptr); }
};

// Works in two calls on the same records: plan sees the source and the target size, and only when
// it succeeds is the output buffer attached and produce called. The result is tightly packed,
// three bytes a pixel.
bool scale(const Entries& e, const PageView& page, int width, int height, Bytes& out) {
    // Room for two source rows of three bytes a pixel: a page 600 pixels wide gets 3600 bytes.
    Bytes carry(static_cast<std::size_t>(page.width) * 3 * 2, 0);
    ResizeSource source{};
    source.CarryLine = carry.data();
    source.Rows = page.pixels.data();
    source.FirstRow = 0;
    source.RowLength = static_cast<std::uint32_t>(page.width);
    source.RowCount = static_cast<std::uint32_t>(page.total_rows);
    source.Width = static_cast<std::uint32_t>(page.width);
    source.TotalRows = static_cast<std::uint32_t>(page.total_rows);
    source.Format = kFormatRgb;
    source.Flags = kFirstBlock;
    ResizeTarget target{};
    target.OutRowLength = static_cast<std::uint32_t>(width);
    target.Width = static_cast<std::uint32_t>(width);
    target.Height = static_cast<std::uint32_t>(height);
    target.Format = kFormatRgb;
    if (e.resize.plan(&source, &target) != IMGPROC_OK) {
        return false;
    }
    // Filled with white, so any pixel the library leaves unwritten looks like blank paper.
    out.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0xFF);
    target.Output = out.data();
    target.StartX = 0;
    target.SpanX = static_cast<std::uint32_t>(width);
    target.StartY = 0;
    target.SpanY = static_cast<std::uint32_t>(height);
    return block_done(e.resize.produce(&source, &target));
}

}  // namespace

std::optional<RgbImage> render_page(host::ModuleHandle image_library, const PageView& page,
                                    const PreviewSettings& settings, int width, int height, Processing processing) {
    // Both sides must meet the multiple-of-4 rule, since a landscape page swaps them and either
    // can become the row length.
    if (width <= 0 || height <= 0 || width % 4 != 0 || height % 4 != 0 || page.width <= 0 || page.total_rows <= 0) {
        return std::nullopt;
    }
    const Entries e = find_entries(image_library);
    // The session guard is created only after init succeeds, so end is called exactly when there
    // is something to end.
    if (!e.complete() || e.init(nullptr, nullptr) != IMGPROC_OK) {
        return std::nullopt;
    }
    const Session session{e};

    // The page buffer holds a landscape page turned to portrait: it is scaled as it lies.
    const int sw = page.landscape ? height : width;
    const int sh = page.landscape ? width : height;
    Bytes scaled;
    if (!scale(e, page, sw, sh, scaled)) {
        return std::nullopt;
    }

    PreviewSettings shown = settings;  // the library may write into the blocks it is given
    Bytes line_a(static_cast<std::size_t>(sw) * 6, 0);
    Bytes line_b(static_cast<std::size_t>(sw) * 6, 0);
    ImageProcParam p{};
    p.LineBufferA = line_a.data();
    p.LineBufferB = line_b.data();
    // Converted in place: the RGB input takes three bytes a pixel and the 4:2:2 result two, so it
    // fits in the same buffer.
    p.Source = scaled.data();
    p.Destination = scaled.data();
    p.Capacity = static_cast<std::uint32_t>(scaled.size());
    p.RowLength = sw;
    p.Rows = static_cast<std::uint32_t>(sh);
    p.Width = static_cast<std::uint32_t>(sw);
    p.TotalRows = static_cast<std::uint32_t>(sh);
    p.OrientationAngle = page.landscape ? kLandscapeTexture : 0;
    p.ReferenceWidth = static_cast<std::uint32_t>(page.width);
    p.RegionX = 0;
    p.RegionY = 0;
    p.RegionWidth = sw;
    p.RegionHeight = sh;
    // The scaler was told RGB in either case; the channel order is chosen here, where it starts to
    // matter for the colours.
    p.SourceFormat = page.nt_platform ? kFormatRgb : kFormatBgr;
    p.DestinationFormat = kFormatYcc422;
    p.Flags = kWholeImage;
    p.ColorMode = kFullColorProcessing;
    p.ShotInfo = &shown.shot;
    p.ImageSettings = &shown.image;
    if (e.conversion.format_trans(&p) != IMGPROC_OK) {
        return std::nullopt;
    }
    // Both corrections work on the scaled buffer, and edge runs only after the colour step has
    // succeeded.
    if (processing == Processing::WithSettings &&
        (e.conversion.color_processing(&p) != IMGPROC_OK || e.conversion.edge(&p) != IMGPROC_OK)) {
        return std::nullopt;
    }

    // Turned by 180 degrees (portrait) or 90 (landscape); the mirrored copy below undoes
    // the half turn, which leaves portrait pages as they are and stands landscape ones up.
    Bytes turned(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh) * 2, 0);
    // The rotation gets a buffer of its own, two bytes a pixel. Row length and region still
    // describe the unturned picture, sw by sh.
    p.Source = scaled.data();
    p.Destination = turned.data();
    p.Capacity = static_cast<std::uint32_t>(turned.size());
    p.SourceFormat = kFormatYcc422;
    p.DestinationFormat = kFormatYcc422;
    p.RotateAngle = page.landscape ? 90 : 180;
    if (e.rotate(&p) != IMGPROC_OK) {
        return std::nullopt;
    }

    Bytes rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    p.Source = turned.data();
    p.Destination = rgb.data();
    p.Capacity = static_cast<std::uint32_t>(rgb.size());
    // From here the rows have their on-screen length, so every dimension set from sw and sh is
    // replaced. For portrait pages the values stay the same.
    p.RowLength = width;
    p.Width = static_cast<std::uint32_t>(width);
    p.Rows = static_cast<std::uint32_t>(height);
    p.TotalRows = static_cast<std::uint32_t>(height);
    p.RegionWidth = width;
    p.RegionHeight = height;
    p.SourceFormat = kFormatYcc422;
    p.DestinationFormat = kFormatRgb;
    if (e.conversion.format_trans(&p) != IMGPROC_OK) {
        return std::nullopt;
    }

    // What a bottom-up bitmap written with each row reversed shows: the last row on top,
    // every row mirrored.
    RgbImage image{width, height, Bytes(rgb.size())};
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    // Reversing rows and columns together is a half turn: in a 4 x 4 picture, output pixel (0, 0)
    // comes from (3, 3). Pixels are copied as whole triples, so the channel order is kept.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = rgb.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::uint8_t* to = image.rgb.data() + static_cast<std::size_t>(y) * row;
        for (int x = 0; x < width; ++x) {
            std::memcpy(to + static_cast<std::size_t>(x) * 3, from + static_cast<std::size_t>(width - 1 - x) * 3, 3);
        }
    }
    return image;
}

}  // namespace m3::cmd::preview
