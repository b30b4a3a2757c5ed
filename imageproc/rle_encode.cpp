// Run-length encoding of YCbCr 4:2:2 rows: five-byte records of a pixel pair and how many
// times it repeats (1..255). Every row starts a new run, so rows decode independently.
#include <cstring>

#include "imageproc/block_rule.h"
#include "imageproc/operations.h"

namespace m3::imageproc {
namespace {

// Scans each row pair by pair, stretches a run while the following pairs are identical, and emits
// one record for it. The verdict on the block is settled before any encoding and returned once all
// its rows are written. OutputBytes holds the size of the complete records, also when the
// destination runs out of room.
constexpr std::uint32_t kPairBytes = 4;
constexpr std::uint32_t kRecordBytes = 5;
// A longer run is split: 600 equal pairs become records of 255, 255 and 90.
constexpr std::uint32_t kMaxRun = 255;

}  // namespace

ResultCode encode_runs(ImageProcParam& p) {
    if (p.SourceFormat != kFormatYcc422) return IMGPROC_BAD_FORMAT;
    const std::uint32_t rows = rows_to_do(p);
    if (rows == 0 || p.RowLength <= 0) return IMGPROC_BAD_SIZE;
    const ResultCode verdict = end_of_block(p);
    if (verdict != IMGPROC_OK && verdict != IMGPROC_CONTINUE) return verdict;
    if (p.Source == nullptr || p.Destination == nullptr) return IMGPROC_BAD_SIZE;

    // An odd length rounds up, so 5 pixels take 3 pairs, and the input advances by 12 bytes a row.
    const std::uint32_t pairs = (static_cast<std::uint32_t>(p.RowLength) + 1) / 2;
    const std::uint8_t* in = p.Source;
    std::uint32_t written = 0;
    p.OutputBytes = 0;
    for (std::uint32_t r = 0; r < rows; ++r) {
        std::uint32_t k = 0;
        while (k < pairs) {
            const std::uint8_t* pair = in + std::size_t{k} * kPairBytes;
            std::uint32_t run = 1;
            // The bound on k + run comes first, so the comparison never reads beyond the row's
            // last pair.
            while (k + run < pairs && run < kMaxRun && std::memcmp(pair, pair + run * kPairBytes, kPairBytes) == 0) {
                ++run;
            }
            // Tested before each record, so none is stored in part: a Capacity of 12 takes two
            // records and fails on the third with OutputBytes at 10.
            if (p.Capacity - written < kRecordBytes) {
                p.OutputBytes = written;
                return IMGPROC_BAD_SIZE;
            }
            std::memcpy(p.Destination + written, pair, kPairBytes);
            p.Destination[written + kPairBytes] = static_cast<std::uint8_t>(run);
            written += kRecordBytes;
            k += run;
        }
        in += std::size_t{pairs} * kPairBytes;
    }
    p.OutputBytes = written;
    return verdict;
}

}  // namespace m3::imageproc
