#pragma once
// What the band conversion tests share: the built library loaded by name from a
// temporary root, pictures to feed it, the planes it encodes decoded again with
// jbigkit's decoder, and a plain per-pixel model of the dither to compare against.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "bandconv/include/r4zdth95_api.h"
#include "host/modules.h"
#include "support/temp_root.h"

namespace bandtest {

// A picture of B, G, R pixels with rows `stride` bytes apart.
struct Band {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;
    std::vector<std::uint8_t> bytes;

    Band(std::int32_t w, std::int32_t h, std::int32_t padding = 0);
    std::uint8_t* at(std::int32_t x, std::int32_t y) {
        return bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + 3 * static_cast<std::size_t>(x);
    }
    const std::uint8_t* at(std::int32_t x, std::int32_t y) const {
        return bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + 3 * static_cast<std::size_t>(x);
    }
    void fill(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2);
    void fill_random(std::uint32_t seed);
    // Rows y0..y0+rows as a band of their own.
    Band rows(std::int32_t y0, std::int32_t count) const;
};

// A one-bit plane: rows of ceil(width / 8) bytes, MSB first.
struct Plane {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> bits;

    Plane(std::int32_t w, std::int32_t h) : width(w), height(h), bits(row_bytes() * static_cast<std::size_t>(h)) {}
    std::size_t row_bytes() const { return (static_cast<std::size_t>(width) + 7) / 8; }
    bool get(std::int32_t x, std::int32_t y) const {
        return (bits[static_cast<std::size_t>(y) * row_bytes() + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1;
    }
    void set(std::int32_t x, std::int32_t y) {
        bits[static_cast<std::size_t>(y) * row_bytes() + static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    bool operator==(const Plane&) const = default;
};

// The four planes C, M, Y, K of a page model.
struct InkPlanes {
    std::vector<Plane> planes;
};

// The dither as a per-pixel rule: band pixel (x, y) with origin (x0, y0), page size of
// the band. Landscape turns the result a quarter clockwise.
InkPlanes reference_dither(const Band& band, std::int64_t x0, std::int64_t y0);
Plane turn_clockwise(const Plane& plane);

// One plane's stream as OutputDecodeData hands it out (header, then blocks until a 0).
std::vector<std::uint8_t> read_stream(OutputDecodeDataFn read, BandProc* state, std::uint32_t code);
// A T.82 stream decoded with jbigkit's full decoder; nullopt when it does not decode.
std::optional<Plane> decode_jbig(std::span<const std::uint8_t> stream);

inline constexpr std::uint32_t kCodes[4] = {8, 4, 2, 1};

// R4ZDTH95.DLL and its codec in a temporary root, loaded by name.
class Library {
public:
    Library();
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    template <typename F>
    F get(const char* name) const {
        return host::find_export_as<F>(module_, name);
    }
    const m3test::TempRoot& root() const { return root_; }

    InitBandProcFn init_band;
    DoConvertBandFn convert;
    FreeBandProcFn free_band;
    InitEncodeOutFn init_encode;
    FreeEncodeOutFn free_encode;
    OutputDecodeDataFn read_data;

private:
    m3test::TempRoot root_;
    host::ModuleHandle module_ = nullptr;
};

// A conversion state for one page, released at the end of the test.
class PageRun {
public:
    PageRun(const Library& library, std::int32_t width, std::int32_t height, bool landscape = false);
    ~PageRun();
    PageRun(const PageRun&) = delete;
    PageRun& operator=(const PageRun&) = delete;

    int convert(const Band& band, std::int32_t x0, std::int32_t y0);
    // The decoded planes; an entry is empty when the plane was never started.
    std::vector<std::optional<Plane>> planes() const;
    BandProc* state() const { return state_; }

private:
    const Library& library_;
    BandProc* state_ = nullptr;
};

}  // namespace bandtest
