// Bands of random geometry through the band conversion, with the real codec: page size
// and orientation, then up to four bands, each with its own width, height, row padding
// and dither origin, their pixels taken from the rest of the input. Each band's buffer
// is allocated to its exact size, so a read past a row or band end shows.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bandconv/band_convert.h"
#include "bandconv/ink_tables.h"

extern "C" std::int32_t CMPJDLL(bandconv::CodecRecord* record);

namespace {

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::uint32_t byte() { return at < size ? data[at++] : 0; }
    std::uint32_t word() { return byte() | byte() << 8; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{data, size};
    const std::int32_t page_width = static_cast<std::int32_t>(1 + in.word() % 700);
    const std::int32_t page_height = static_cast<std::int32_t>(1 + in.word() % 700);
    const bool landscape = in.byte() & 1;

    auto state = std::make_unique<bandconv::BandProc>();
    for (int ink = 0; ink < 4; ++ink)
        std::memcpy(state->curves[static_cast<std::size_t>(ink)].data(), bandconv::ink_curves()[static_cast<std::size_t>(ink)], 256);
    state->codec = CMPJDLL;
    state->use_cache = in.byte() % 4 != 0;
    if (!state->output.start(page_width, page_height, landscape)) return 0;
    state->page_width = page_width;
    state->page_height = page_height;
    state->landscape = landscape;

    const std::uint32_t bands = 1 + in.byte() % 4;
    for (std::uint32_t b = 0; b < bands; ++b) {
        const std::int32_t width = static_cast<std::int32_t>(in.word() % 800);
        const std::int32_t height = static_cast<std::int32_t>(in.byte() % 200);
        const std::int32_t padding = static_cast<std::int32_t>(in.byte() % 8);
        const std::int32_t x0 = static_cast<std::int16_t>(in.word());
        const std::int32_t y0 = static_cast<std::int16_t>(in.word());
        const std::size_t stride = 3 * static_cast<std::size_t>(width) + static_cast<std::size_t>(padding);
        const std::size_t bytes = stride * static_cast<std::size_t>(height) - (height > 0 ? static_cast<std::size_t>(padding) : 0);
        std::vector<std::uint8_t> pixels(bytes);
        // Mostly white, so the white skipping is exercised, with the input's bytes on it.
        std::fill(pixels.begin(), pixels.end(), std::uint8_t{0xFF});
        for (std::size_t i = 0; i < bytes && in.at < in.size; i += 1 + in.byte() % 16) pixels[i] = static_cast<std::uint8_t>(in.byte());
        bandconv::convert_band(*state, static_cast<std::int64_t>(stride), width, height, x0, y0,
                               pixels.empty() ? reinterpret_cast<const std::uint8_t*>("") : pixels.data());
    }
    std::vector<std::uint8_t> buffer(65536);
    for (std::uint32_t code : {8u, 4u, 2u, 1u})
        for (std::uint32_t k = 0; k < 64; ++k) {
            std::uint32_t needed = 0;
            if (state->output.read(code, k, buffer.data(), 65536, &needed) != 1) break;
        }
    return 0;
}
