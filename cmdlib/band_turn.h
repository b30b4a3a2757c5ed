#pragma once
// Turning a band of 24-bit pixels 90 degrees clockwise, a run of turned rows at a time,
// straight into where the rows are needed (the page buffer or a few rows for the
// resizer), so a landscape band never needs a turned copy of its own.
#include <cstddef>
#include <cstdint>

namespace m3::cmd {

struct BandPixels {
    const std::uint8_t* bits;  // first band row, rows width × 3 bytes apart
    std::int32_t width;
    std::int32_t height;
};

// Turned row r is band column r; turned pixel i is band row height - 1 - i (the top band
// row becomes the rightmost turned pixel). Writes `rows` turned rows starting at turned
// row `first_row`, each `pixels` pixels from turned pixel `first_pixel` on, to `out`,
// rows `out_stride` bytes apart. The caller keeps every index inside the band.
void turn_rows(const BandPixels& band, std::int32_t first_row, std::int32_t rows, std::int32_t first_pixel,
               std::int32_t pixels, std::uint8_t* out, std::size_t out_stride) noexcept;

}  // namespace m3::cmd
