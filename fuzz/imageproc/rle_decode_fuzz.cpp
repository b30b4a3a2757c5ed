// Feeds arbitrary bytes to the run-length decoder in pieces, as a streaming caller does:
// the first three bytes choose the row length, the row count and the piece size; the
// buffers are allocated to their exact documented sizes so any write past them shows.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imageproc/operations.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint32_t row_length = 1 + data[0] % 64;
    const std::uint32_t total_rows = 1 + data[1] % 8;
    const std::size_t piece = 1 + data[2] % 32;
    data += 3;
    size -= 3;

    const std::size_t row_bytes = (row_length + (row_length & 1)) * 2;
    const std::size_t encoded_row = (row_length + 1) / 2 * 5;  // one encoded row at worst
    std::vector<std::uint8_t> image(row_bytes * total_rows);
    std::vector<std::uint8_t> carry(encoded_row);

    m3::RleDecodeParam p{};
    p.CarryBuffer = carry.data();
    p.RowLength = row_length;
    p.TotalRows = total_rows;
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t n = std::min(piece, size - pos);
        p.Input = data + pos;
        p.InputLength = static_cast<std::uint32_t>(n);
        p.Output = image.data() + row_bytes * p.FirstRow;
        const std::uint32_t result = m3::imageproc::decode_runs(p);
        if (p.CarryLength > carry.size() || p.BytesDecoded != p.RowsDecoded * row_bytes ||
            p.FirstRow + p.RowsDecoded > total_rows) {
            std::abort();
        }
        p.FirstRow += p.RowsDecoded;
        pos += n;
        if (result != m3::IMGPROC_CONTINUE) break;
    }
    return 0;
}
