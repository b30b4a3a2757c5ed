/*
 * Builds pixel bands, works out the dots a plain per-pixel model expects of them, and drives the
 * loaded library through one page so that the two can be compared. Library resolves the exports by
 * name. PageRun opens a state with them, feeds bands in through convert and reads the planes back
 * with read_stream and decode_jbig. A PageRun keeps a reference to its Library and calls through
 * it even in its destructor, so the Library must outlive it.
 */
#include "band_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

extern "C" {
#include <jbig.h>
}

#include "bandconv/ink_tables.h"

namespace bandtest {

// Fills the padding with 0xFF as well as the pixels, so a new band is all white. A width of 10
// with padding 2 gives a stride of 32 bytes.
Band::Band(std::int32_t w, std::int32_t h, std::int32_t padding)
    : width(w), height(h), stride(3 * w + padding), bytes(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), 0xFF) {}

void Band::fill(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = at(x, y);
            p[0] = b0, p[1] = b1, p[2] = b2;
        }
}

// The same seed gives the same picture on every run, so a failing case can be repeated.
void Band::fill_random(std::uint32_t seed) {
    std::mt19937 random(seed);
    // Some runs of white and black, so the white skipping and the special pixels show.
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = at(x, y);
            const std::uint32_t kind = random() % 8;
            // One kind in eight is pure white and one pure black; the other six draw three more
            // numbers, in the fixed order the comma operators impose.
            if (kind == 0) p[0] = p[1] = p[2] = 255;
            else if (kind == 1) p[0] = p[1] = p[2] = 0;
            else p[0] = static_cast<std::uint8_t>(random()), p[1] = static_cast<std::uint8_t>(random()), p[2] = static_cast<std::uint8_t>(random());
        }
}

// The part keeps the padding and so the stride, which lets one copy move all rows. The caller must
// keep y0 + count within the height.
Band Band::rows(std::int32_t y0, std::int32_t count) const {
    Band part(width, count, stride - 3 * width);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(y0) * stride, static_cast<std::size_t>(count) * static_cast<std::size_t>(stride),
                part.bytes.begin());
    return part;
}

InkPlanes reference_dither(const Band& band, std::int64_t x0, std::int64_t y0) {
    const auto& curves = bandconv::ink_curves();
    const auto& matrices = bandconv::ink_matrices();
    InkPlanes out;
    for (int i = 0; i < 4; ++i) out.planes.emplace_back(band.width, band.height);
    // The remainder of a negative number is negative in C++, so 96 is added before the second
    // remainder: -1 gives -1, then 95. Origins left of or above the page thus still index the
    // matrix.
    const auto mod = [](std::int64_t v) { return static_cast<std::size_t>(((v % 96) + 96) % 96); };
    for (std::int32_t y = 0; y < band.height; ++y)
        for (std::int32_t x = 0; x < band.width; ++x) {
            const std::uint8_t* p = band.at(x, y);
            const int cy = 255 - p[2], mg = 255 - p[1], ye = 255 - p[0];
            // The part common to all three inks goes to black. Bytes 200, 100, 50 give cy 205, mg
            // 155, ye 55 and k 55, so the curves are read at 150, 100, 0 and 55.
            const int k = std::min({cy, mg, ye});
            const int value[4] = {curves[0][cy - k], curves[1][mg - k], curves[2][ye - k], curves[3][k]};
            for (int ink = 0; ink < 4; ++ink) {
                const std::uint8_t t = matrices[static_cast<std::size_t>(ink)][mod(y0 + y) * 96 + mod(x0 + x)];
                // The comparison is strict, so a curve value of 0 sets no dot even where the
                // threshold is 0.
                if (t < value[ink]) out.planes[static_cast<std::size_t>(ink)].set(x, y);
            }
        }
    return out;
}

// Row y becomes column height - 1 - y: in a plane 3 rows high the top left dot lands at (2, 0).
Plane turn_clockwise(const Plane& plane) {
    Plane out(plane.height, plane.width);
    for (std::int32_t y = 0; y < plane.height; ++y)
        for (std::int32_t x = 0; x < plane.width; ++x)
            if (plane.get(x, y)) out.set(plane.height - 1 - y, x);
    return out;
}

std::vector<std::uint8_t> read_stream(OutputDecodeDataFn read, BandProc* state, std::uint32_t code) {
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> buffer(65536);
    for (std::uint32_t block = 0;; ++block) {
        std::uint32_t needed = 0;
        if (read(state, code, block, buffer.data(), static_cast<std::uint32_t>(buffer.size()), &needed) != 1) {
            // A refused read that still reports a size means a block larger than the buffer, not
            // the end of the stream.
            EXPECT_EQ(needed, 0u) << "block " << block << " did not fit the 64 KB buffer";
            break;
        }
        stream.insert(stream.end(), buffer.begin(), buffer.begin() + needed);
    }
    return stream;
}

std::optional<Plane> decode_jbig(std::span<const std::uint8_t> stream) {
    jbg_dec_state decoder;
    jbg_dec_init(&decoder);
    // jbg_dec_in takes a pointer to non-const bytes, hence the copy.
    std::vector<std::uint8_t> copy(stream.begin(), stream.end());
    std::size_t used = 0;
    const int result = jbg_dec_in(&decoder, copy.data(), copy.size(), &used);
    std::optional<Plane> plane;
    // A stream that merely stops early answers JBG_EAGAIN and so counts as not decoded.
    if (result == JBG_EOK) {
        plane.emplace(static_cast<std::int32_t>(jbg_dec_getwidth(&decoder)), static_cast<std::int32_t>(jbg_dec_getheight(&decoder)));
        const unsigned char* image = jbg_dec_getimage(&decoder, 0);
        // The decoder packs rows as Plane does, so one copy is enough. It must come before
        // jbg_dec_free, which releases the image.
        std::copy_n(image, plane->bits.size(), plane->bits.begin());
    }
    jbg_dec_free(&decoder);
    return plane;
}

Library::Library() {
    root_.install_module("R4ZDTH95.DLL");
    root_.install_module("RFZJBIG2.DLL");
    module_ = host::load_module(u"R4ZDTH95.DLL");
    if (module_ == nullptr) throw std::runtime_error("R4ZDTH95.DLL does not load");
    init_band = get<InitBandProcFn>("InitBandProc");
    convert = get<DoConvertBandFn>("DoConvertBand");
    free_band = get<FreeBandProcFn>("FreeBandProc");
    init_encode = get<InitEncodeOutFn>("InitEncodeOut");
    free_encode = get<FreeEncodeOutFn>("FreeEncodeOut");
    read_data = get<OutputDecodeDataFn>("OutputDecodeData");
}

// The module is unloaded before the member root_ is destroyed, so its files are still there at
// that moment.
Library::~Library() { host::free_module(module_); }

PageRun::PageRun(const Library& library, std::int32_t width, std::int32_t height, bool landscape) : library_(library) {
    state_ = library.init_band();
    if (state_ == nullptr) throw std::runtime_error("InitBandProc failed");
    if (library.init_encode(state_, width, height, landscape ? 1 : 0) != 1) throw std::runtime_error("InitEncodeOut failed");
}

// The output goes first, because free_encode still needs the state that free_band releases.
PageRun::~PageRun() {
    library_.free_encode(state_);
    library_.free_band(state_);
}

int PageRun::convert(const Band& band, std::int32_t x0, std::int32_t y0) {
    return library_.convert(state_, band.stride, band.width, band.height, x0, y0, band.bytes.data());
}

std::vector<std::optional<Plane>> PageRun::planes() const {
    std::vector<std::optional<Plane>> out;
    for (std::uint32_t code : kCodes) {
        const std::vector<std::uint8_t> stream = read_stream(library_.read_data, state_, code);
        if (stream.empty()) {
            // An empty entry holds the plane's place, so the index still matches the C, M, Y, K
            // order of InkPlanes.
            out.emplace_back();
            continue;
        }
        auto plane = decode_jbig(stream);
        EXPECT_TRUE(plane.has_value()) << "plane " << code << " does not decode";
        out.push_back(std::move(plane));
    }
    return out;
}

}  // namespace bandtest
