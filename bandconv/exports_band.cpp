// The band conversion and encoded-output exports.
#include <algorithm>
#include <new>

#include "bandconv/band_convert.h"
#include "bandconv/band_state.h"
#include "bandconv/diagnostics.h"
#include "bandconv/include/r4zdth95_api.h"
#include "bandconv/ink_tables.h"
#include "host/api.h"
#include "host/export_guard.h"
#include "host/paths.h"

// Adds no members to the library's state; as a derived type under the global name it converts to
// bandconv::BandProc& when the exports call into the library.
struct BandProc : bandconv::BandProc {};

namespace {

constexpr std::size_t kSrgbLutBytes = 17 * 17 * 17;

// A file longer than 4913 bytes is cut to that length and a shorter one gives a shorter table, so
// a successful load does not fix the table's size.
void load_srgb_lut(bandconv::BandProc& state) {
    const auto bytes = host::read_file(host::driver_directory() + u"sRgb.lut");
    if (!bytes) return;  // optional
    state.srgb_lut.assign(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(std::min(bytes->size(), kSrgbLutBytes)));
}

// Frees the codec module first, because its handle is stored in the state that is deleted next.
// `state` must not be null.
void release(BandProc* state) {
    if (state->codec_module != nullptr) host::free_module(state->codec_module);
    delete state;
}

}  // namespace

// The codec is required and the colour table optional: without the codec the caller gets null,
// without the table a working state.
M3_EXPORT BandProc* InitBandProc() {
    return host::guard_export<BandProc*>(nullptr, [] () -> BandProc* {
        auto* state = new (std::nothrow) BandProc{};
        if (state == nullptr) return nullptr;
        const auto& curves = bandconv::ink_curves();
        for (int ink = 0; ink < bandconv::kInks; ++ink)
            std::copy_n(curves[static_cast<std::size_t>(ink)], 256, state->curves[static_cast<std::size_t>(ink)].begin());
        // Caught here so that a lack of memory for the optional table is logged and the setup goes
        // on.
        try {
            load_srgb_lut(*state);
        } catch (const std::bad_alloc&) {
            bandconv::log_text("\t InitColAdj:fail\r\n");
        }
        state->codec_module = host::load_module_ansi(bandconv::kCodecModuleName);
        if (state->codec_module != nullptr)
            state->codec = host::find_export_as<bandconv::CodecEntry>(state->codec_module, bandconv::kCodecEntryName);
        // One test covers a module that did not load and a module without the entry; release()
        // copes with both.
        if (state->codec == nullptr) {
            release(state);
            return nullptr;
        }
        return state;
    });
}

M3_EXPORT std::int32_t DoConvertBand(BandProc* state, std::int32_t stride, std::int32_t width, std::int32_t height,
                                     std::int32_t x0, std::int32_t y0, const std::uint8_t* pixels) {
    return host::guard_export<std::int32_t>(0, [&] {
        if (state == nullptr) return 0;
        return bandconv::convert_band(*state, stride, width, height, x0, y0, pixels) ? 1 : 0;
    });
}

// Releases everything, the state included: nothing else could release it.
M3_EXPORT void FreeBandProc(BandProc* state) {
    if (state == nullptr) return;
    release(state);
}

// Sets up the output for a page and restarts the row count. The page size is stored after start()
// succeeds; on failure it becomes 0 by 0, so no size of an earlier page remains.
M3_EXPORT std::int32_t InitEncodeOut(BandProc* state, std::int32_t width, std::int32_t height, std::int32_t landscape) {
    return host::guard_export<std::int32_t>(0, [&] {
        if (state == nullptr) return 0;
        state->rows_done = 0;
        if (!state->output.start(width, height, landscape != 0)) {
            state->page_width = state->page_height = 0;
            return 0;
        }
        state->page_width = width;
        state->page_height = height;
        state->landscape = landscape != 0;
        return 1;
    });
}

// Ends the page output but keeps the state with its curves and codec, so InitEncodeOut can be
// called on it again.
M3_EXPORT void FreeEncodeOut(BandProc* state) {
    if (state == nullptr) return;
    state->output.release();
}

M3_EXPORT std::int32_t OutputDecodeData(BandProc* state, std::uint32_t plane, std::uint32_t block, std::uint8_t* buffer,
                                        std::uint32_t length, std::uint32_t* needed) {
    if (state == nullptr) return 0;
    return state->output.read(plane, block, buffer, length, needed);
}
