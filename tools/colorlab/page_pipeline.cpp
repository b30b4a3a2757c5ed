/*
 * Runs a whole picture through three functions of the driver module, found by name at load time.
 * One parameter block serves all four calls of process; between them only its source and
 * destination formats change, so the order of the calls and of those assignments matters. The
 * function pointers are usable only while the module stays loaded, which is why the object owns
 * the module handle.
 */
#include "page_pipeline.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/image_proc_param.h"
#include "host/modules.h"

namespace colorlab {
namespace {

const char* const kModule = "M3KVCA.DLL";

std::string describe(const char* step, std::uint32_t code) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed with result 0x%08X", step, unsigned(code));
    return text;
}

}  // namespace

host::Result<ImageLibrary> ImageLibrary::load() {
    ImageLibrary lib;
    lib.module_ = host::load_module(u"M3KVCA.DLL");
    if (!lib.module_) return host::Error{std::string("cannot load ") + kModule + " from the driver directory"};
    auto find = [&](const char* name) { return host::find_export_as<Operation>(lib.module_, name); };
    lib.format_trans_ = find("ImageProc_FormatTrans");
    lib.color_processing_ = find("ImageProc_ColorProcessing");
    lib.edge_ = find("ImageProc_Edge");
    // Collects every absent name before failing, so one run reports them all. The early return
    // destroys lib, which unloads the module.
    std::string missing;
    for (auto [fn, name] : {std::pair{lib.format_trans_, "ImageProc_FormatTrans"},
                            {lib.color_processing_, "ImageProc_ColorProcessing"}, {lib.edge_, "ImageProc_Edge"}})
        if (!fn) missing += std::string(missing.empty() ? "" : ", ") + name;
    if (!missing.empty()) return host::Error{std::string(kModule) + " has no export " + missing + " yet"};
    return lib;
}

ImageLibrary::ImageLibrary(ImageLibrary&& other) noexcept
    : module_(other.module_), format_trans_(other.format_trans_), color_processing_(other.color_processing_), edge_(other.edge_) {
    // Leaves a single owner, so the module is freed once.
    other.module_ = nullptr;
}

ImageLibrary::~ImageLibrary() {
    if (module_) host::free_module(module_);
}

// The options are taken by value because the parameter block receives plain pointers to the
// settings and shot data; these then point at a copy that lives until the last call returns.
std::string ImageLibrary::process(RgbImage& image, PageOptions o) const {
    const auto w = std::uint32_t(image.width), h = std::uint32_t(image.height);
    // An odd width is rounded up, as 4:2:2 pairs pixels: 5 becomes 6. A width of 1 needs 2 * 2 = 4
    // bytes a row in YCbCr, more than its 3 RGB bytes, but the buffer has 6.
    const std::uint32_t even = w + (w & 1);
    // The page buffer holds the RGB page and, after the in-place conversion, its YCbCr rows
    // (even width x 2 bytes, never more than the RGB bytes for a width of two or more).
    std::vector<std::uint8_t> page(std::size_t(even) * h * 3);
    // Rows stay packed at w * 3 bytes, so the spare room is at the end: 5 x 2 pixels fill 30 of 36
    // bytes.
    std::copy(image.pixels.begin(), image.pixels.end(), page.begin());
    std::vector<std::uint8_t> line_a(std::size_t(even) * 3), line_b(std::size_t(even) * 3 * 4);

    m3::ImageProcParam p{};
    p.LineBufferA = line_a.data();
    p.LineBufferB = line_b.data();
    p.Source = page.data();
    p.Destination = page.data();
    p.Capacity = std::uint32_t(page.size());
    p.RowLength = std::int32_t(w);
    p.Rows = p.TotalRows = h;
    p.Width = w;
    p.OrientationAngle = o.orientation;
    p.ReferenceWidth = o.reference_width ? o.reference_width : w;
    p.RegionWidth = std::int32_t(w);
    p.RegionHeight = std::int32_t(h);
    // The picture is handed over as one block, which is therefore both the first and the last.
    p.Flags = m3::kFirstBlock | m3::kLastBlock;
    p.ColorMode = o.color_mode;
    p.ShotInfo = &o.shot;
    p.ImageSettings = &o.settings;

    p.SourceFormat = m3::kFormatRgb;
    p.DestinationFormat = m3::kFormatYcc422;
    if (auto r = format_trans_(&p); r != m3::IMGPROC_OK) return describe("RGB to YCbCr", r);
    // From here both formats are YCbCr, as colour processing and edge enhancement work on the
    // converted page in place.
    p.SourceFormat = m3::kFormatYcc422;
    if (auto r = color_processing_(&p); r != m3::IMGPROC_OK) return describe("colour processing", r);
    if (auto r = edge_(&p); r != m3::IMGPROC_OK) return describe("edge enhancement", r);
    p.DestinationFormat = m3::kFormatRgb;
    if (auto r = format_trans_(&p); r != m3::IMGPROC_OK) return describe("YCbCr to RGB", r);
    // Reached only when all steps succeeded, so a failure leaves the caller's picture unchanged.
    std::copy(page.begin(), page.begin() + std::ptrdiff_t(image.pixels.size()), image.pixels.begin());
    return {};
}

}  // namespace colorlab
