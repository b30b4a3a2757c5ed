/*
 * Feeds a picture in bands to the R4ZDTH95.DLL encoder, collects one JBIG stream per ink, then
 * decodes the streams again to build the preview. The preview therefore shows what was really
 * encoded, not the input. The library's calls depend on order: band state, encoder, all bands from
 * top to bottom, the plane reads, and only then the release of the encoder and the state.
 */
#include "dither_run.h"

#include <algorithm>
#include <memory>

extern "C" {
#include <jbig.h>
}

#include "bandconv/include/r4zdth95_api.h"
#include "host/modules.h"

namespace m3dither {
namespace {

// The selector passed to OutputDecodeData for each plane, in the C, M, Y, K order of kPlaneNames:
// 8 reads the cyan plane, 1 the black one.
constexpr std::uint32_t kPlaneCodes[4] = {8, 4, 2, 1};

// Owns the module and the functions found in it. Anything released through these pointers must be
// gone before this object is destroyed.
struct Library {
    host::ModuleHandle module = nullptr;
    InitBandProcFn init_band = nullptr;
    DoConvertBandFn convert = nullptr;
    FreeBandProcFn free_band = nullptr;
    InitEncodeOutFn init_encode = nullptr;
    FreeEncodeOutFn free_encode = nullptr;
    OutputDecodeDataFn read = nullptr;

    ~Library() {
        if (module) host::free_module(module);
    }
};

// On failure the module may already be loaded; it stays in lib, whose destructor unloads it.
host::Status bind(Library& lib) {
    lib.module = host::load_module(u"R4ZDTH95.DLL");
    if (lib.module == nullptr) return host::Error{"R4ZDTH95.DLL is not in the driver directory of the host root"};
    lib.init_band = host::find_export_as<InitBandProcFn>(lib.module, "InitBandProc");
    lib.convert = host::find_export_as<DoConvertBandFn>(lib.module, "DoConvertBand");
    lib.free_band = host::find_export_as<FreeBandProcFn>(lib.module, "FreeBandProc");
    lib.init_encode = host::find_export_as<InitEncodeOutFn>(lib.module, "InitEncodeOut");
    lib.free_encode = host::find_export_as<FreeEncodeOutFn>(lib.module, "FreeEncodeOut");
    lib.read = host::find_export_as<OutputDecodeDataFn>(lib.module, "OutputDecodeData");
    if (!lib.init_band || !lib.convert || !lib.free_band || !lib.init_encode || !lib.free_encode || !lib.read)
        return host::Error{"R4ZDTH95.DLL lacks one of its band exports"};
    return {};
}

// Asks for blocks 0, 1, 2 and so on and joins them, taking from each only the byte count the
// library reports. The first result other than 1 ends the stream, so a plane that gives no block
// at all comes back empty.
std::vector<std::uint8_t> read_plane(const Library& lib, BandProc* state, std::uint32_t code) {
    std::vector<std::uint8_t> stream, buffer(65536);
    for (std::uint32_t block = 0;; ++block) {
        std::uint32_t needed = 0;
        if (lib.read(state, code, block, buffer.data(), static_cast<std::uint32_t>(buffer.size()), &needed) != 1) break;
        stream.insert(stream.end(), buffer.begin(), buffer.begin() + needed);
    }
    return stream;
}

}  // namespace

host::Result<picture::RgbImage> compose_preview(const std::array<std::vector<std::uint8_t>, 4>& streams,
                                                std::int32_t width, std::int32_t height, std::int32_t scale) {
    // One bit per dot, padded to whole bytes: 10 dots take 2 bytes.
    const std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
    std::array<std::vector<std::uint8_t>, 4> planes;
    for (int ink = 0; ink < 4; ++ink) {
        auto& plane = planes[static_cast<std::size_t>(ink)];
        const auto& stream = streams[static_cast<std::size_t>(ink)];
        // An empty stream stands for a plane without ink, so its dots are all off rather than an
        // error.
        if (stream.empty()) {
            plane.assign(row_bytes * static_cast<std::size_t>(height), 0);
            continue;
        }
        jbg_dec_state decoder;
        jbg_dec_init(&decoder);
        // jbg_dec_in takes a pointer to non-const data, and the caller's stream is const.
        std::vector<std::uint8_t> copy = stream;
        std::size_t used = 0;
        const int result = jbg_dec_in(&decoder, copy.data(), copy.size(), &used);
        // The size must match exactly, because the copy below takes row_bytes * height bytes from
        // the decoder's image.
        if (result != JBG_EOK || jbg_dec_getwidth(&decoder) != static_cast<unsigned long>(width) ||
            jbg_dec_getheight(&decoder) != static_cast<unsigned long>(height)) {
            jbg_dec_free(&decoder);
            return host::Error{std::string("plane ") + kPlaneNames[ink] + " does not decode to the page"};
        }
        const unsigned char* image = jbg_dec_getimage(&decoder, 0);
        // The image belongs to the decoder, so it is copied before jbg_dec_free.
        plane.assign(image, image + row_bytes * static_cast<std::size_t>(height));
        jbg_dec_free(&decoder);
    }
    // Rounded up, so a partial block at the right or bottom edge gets its own pixel: 10 dots at
    // scale 4 give 3 pixels, the last one averaging 2 columns. Every block thus holds at least one
    // dot, and the division by dots is never by zero. width, height and scale must be positive.
    const std::int32_t out_w = (width + scale - 1) / scale, out_h = (height + scale - 1) / scale;
    picture::RgbImage preview = picture::blank_image(out_w, out_h);
    for (std::int32_t oy = 0; oy < out_h; ++oy)
        for (std::int32_t ox = 0; ox < out_w; ++ox) {
            std::uint32_t sum[3] = {0, 0, 0}, dots = 0;
            for (std::int32_t y = oy * scale; y < std::min(height, (oy + 1) * scale); ++y)
                for (std::int32_t x = ox * scale; x < std::min(width, (ox + 1) * scale); ++x) {
                    const std::size_t at = static_cast<std::size_t>(y) * row_bytes + static_cast<std::size_t>(x) / 8;
                    // The leftmost dot is the highest bit: dot 10 is bit 5 of byte 1.
                    const int bit = 7 - x % 8;
                    const auto on = [&](int ink) { return (planes[static_cast<std::size_t>(ink)][at] >> bit) & 1; };
                    const bool black = on(3);
                    sum[0] += black || on(0) ? 0 : 255;  // cyan absorbs red
                    sum[1] += black || on(1) ? 0 : 255;  // magenta absorbs green
                    sum[2] += black || on(2) ? 0 : 255;  // yellow absorbs blue
                    ++dots;
                }
            std::uint8_t* p = preview.at(ox, oy);
            // At scale 2, one cyan dot among four gives red 765 / 4 = 191, with green and blue at
            // 255.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(sum[c] / dots);
        }
    return preview;
}

host::Result<DitherResult> dither_picture(const picture::RgbImage& image, const DitherOptions& options) {
    if (image.width < 1 || image.height < 1 || image.width > 0xFFFF || image.height > 0xFFFF)
        return host::Error{"the picture must be 1 to 65535 pixels a side"};
    // The band loop advances by band_rows and the preview divides by the scale, so neither may be
    // zero.
    if (options.band_rows < 1 || options.preview_scale < 1) return host::Error{"band rows and scale must be positive"};
    Library lib;
    if (auto status = bind(lib); !status) return host::Error{status.message()};
    // Declared after lib and so destroyed before it, while the module that holds FreeBandProc is
    // still loaded. Every return from here on frees the state this way.
    std::unique_ptr<BandProc, FreeBandProcFn> state(lib.init_band(), lib.free_band);
    if (!state) return host::Error{"InitBandProc failed (is RFZJBIG2.DLL beside the library?)"};
    if (lib.init_encode(state.get(), image.width, image.height, 0) != 1) return host::Error{"InitEncodeOut failed"};

    // The band in the library's order: B, G, R.
    const std::size_t stride = 3 * static_cast<std::size_t>(image.width);
    // One buffer is reused for all bands and sized for a full one.
    std::vector<std::uint8_t> band(stride * static_cast<std::size_t>(options.band_rows));
    DitherResult result;
    for (std::int32_t y = 0; y < image.height; y += options.band_rows) {
        // The last band may be shorter: 300 rows in bands of 128 go out as 128, 128 and 44.
        const std::int32_t rows = std::min(options.band_rows, image.height - y);
        for (std::int32_t r = 0; r < rows; ++r) {
            const std::uint8_t* from = image.at(0, y + r);
            std::uint8_t* to = band.data() + static_cast<std::size_t>(r) * stride;
            for (std::int32_t x = 0; x < image.width; ++x, from += 3, to += 3) to[0] = from[2], to[1] = from[1], to[2] = from[0];
        }
        if (lib.convert(state.get(), static_cast<std::int32_t>(stride), image.width, rows, 0, y, band.data()) != 1) {
            // The encoder is released here by hand, before the state it was set up on is freed on
            // return.
            lib.free_encode(state.get());
            return host::Error{"DoConvertBand failed at row " + std::to_string(y)};
        }
    }
    // Read only after the last band has been converted and while the encoder still exists. The
    // streams are copies, so they outlive its release.
    for (int ink = 0; ink < 4; ++ink) result.streams[static_cast<std::size_t>(ink)] = read_plane(lib, state.get(), kPlaneCodes[ink]);
    lib.free_encode(state.get());
    auto preview = compose_preview(result.streams, image.width, image.height, options.preview_scale);
    if (!preview) return host::Error{preview.message()};
    result.preview = std::move(*preview);
    return result;
}

}  // namespace m3dither
