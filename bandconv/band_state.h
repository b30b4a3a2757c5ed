#pragma once
// BandProc: the conversion state of one page, from InitBandProc to FreeBandProc.
#include <array>
#include <cstdint>
#include <vector>

#include "bandconv/codec_record.h"
#include "bandconv/dither_planes.h"
#include "bandconv/encoded_output.h"
#include "bandconv/section_timers.h"
#include "bandconv/wide_kernel.h"
#include "host/modules.h"

namespace bandconv {

// The inks of recently seen colours, indexed by b0 + b1 + b2. A key of 0 is empty (real
// keys carry a set top byte).
struct ColorCache {
    struct Entry {
        std::uint32_t key = 0;   // b0 | b1 << 8 | b2 << 16 | 1 << 24
        std::uint32_t inks = 0;  // C | M << 8 | Y << 16 | K << 24
    };
    std::array<Entry, 768> entries{};
};

struct ConversionCounters {
    std::uint64_t pixels = 0;
    std::uint64_t white = 0;
    std::uint64_t black = 0;
    std::uint64_t cache_misses = 0;
};

// First and last rows of the band or stripe that carry ink.
struct WhiteRowBounds {
    std::int64_t first = 0;
    std::int64_t last = -1;
    bool computed = false;
};

// Ink-occurrence bits of a stripe, by plane code.
inline constexpr std::uint8_t kInkBits[4] = {8, 4, 2, 1};

struct BandProc {
    // Page geometry and progress.
    std::int32_t page_width = 0;
    std::int32_t page_height = 0;
    bool landscape = false;
    std::int64_t rows_done = 0;

    std::array<std::array<std::uint8_t, 256>, 4> curves{};
    DitherPlanes planes;
    ColorCache cache;
    bool use_cache = true;  // off only to check that the cache changes nothing
    // The fastest row kernel of the processor; the vector ones need no colour cache.
    RowKernel kernel = best_row_kernel();
    WhiteRowBounds bounds;
    ConversionCounters counters;
    SectionTimers timers;
    bool between_bands = false;

    // The colour tables of "sRgb.lut" in the driver directory, when present. Kept for
    // colour adjustments; the conversion does not use them.
    std::vector<std::uint8_t> srgb_lut;

    host::ModuleHandle codec_module = nullptr;
    CodecEntry codec = nullptr;
    EncodedPage output;

    // Work buffers kept between bands.
    std::vector<std::uint8_t> stripe;  // C, M, Y, K planes of a stripe
    std::vector<std::uint8_t> turn;    // a landscape stripe before its turn
    std::vector<std::uint8_t> blank;   // blank rows for a plane started late
};

}  // namespace bandconv
