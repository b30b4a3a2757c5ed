// Decoding of the run-length records, fed in pieces of any size. The input is untrusted:
// a record never writes past the row it belongs to, and what is kept between calls is
// bounded by one encoded row.
//
// The bytes of a call are the carry left by the previous call followed by the new input.
// Decoded rows are final; the records of an incomplete row are kept in the carry buffer
// and decoded again next time, into an output that starts at that row.
#include <cstring>

#include "imageproc/block_rule.h"
#include "imageproc/operations.h"

namespace m3::imageproc {
namespace {

constexpr std::uint32_t kPairBytes = 4;
constexpr std::uint32_t kRecordBytes = 5;

// The carry followed by the input, read as one sequence.
class Stream {
public:
    explicit Stream(const RleDecodeParam& p)
        : carry_(p.CarryBuffer), carry_size_(p.CarryLength), input_(p.Input), input_size_(p.InputLength) {}
    std::uint64_t size() const { return std::uint64_t{carry_size_} + input_size_; }
    std::uint8_t at(std::uint64_t i) const { return i < carry_size_ ? carry_[i] : input_[i - carry_size_]; }

private:
    const std::uint8_t* carry_;
    std::uint32_t carry_size_;
    const std::uint8_t* input_;
    std::uint32_t input_size_;
};

}  // namespace

ResultCode decode_runs(RleDecodeParam& p) {
    p.RowsDecoded = 0;
    p.BytesDecoded = 0;
    if (p.RowLength == 0 || p.Output == nullptr || p.FirstRow >= p.TotalRows) return IMGPROC_BAD_SIZE;
    if ((p.CarryLength != 0 && p.CarryBuffer == nullptr) || (p.InputLength != 0 && p.Input == nullptr)) {
        return IMGPROC_BAD_SIZE;
    }
    const std::uint64_t row_bytes = std::uint64_t{round_up_even(p.RowLength)} * 2;
    const Stream in(p);

    std::uint64_t pos = 0;
    std::uint64_t row_start = 0;  // stream position of the incomplete row's first record
    std::uint64_t filled = 0;     // bytes of the incomplete row written so far
    std::uint8_t* row = p.Output;
    while (in.size() - pos >= kRecordBytes) {
        std::uint8_t pair[kPairBytes];
        for (std::uint32_t i = 0; i < kPairBytes; ++i) pair[i] = in.at(pos + i);
        const std::uint32_t count = in.at(pos + kPairBytes) == 0 ? 256 : in.at(pos + kPairBytes);
        pos += kRecordBytes;
        if (filled + std::uint64_t{count} * kPairBytes > row_bytes) return IMGPROC_BAD_DATA;
        for (std::uint32_t n = 0; n < count; ++n) std::memcpy(row + filled + n * kPairBytes, pair, kPairBytes);
        filled += std::uint64_t{count} * kPairBytes;
        if (filled == row_bytes) {
            row += row_bytes;
            filled = 0;
            row_start = pos;
            p.BytesDecoded += static_cast<std::uint32_t>(row_bytes);
            ++p.RowsDecoded;
            if (std::uint64_t{p.FirstRow} + p.RowsDecoded >= p.TotalRows) return IMGPROC_OK;
        }
    }

    // Keep the incomplete row's records and the short remainder for the next call. The
    // tail lies at or after the carry's own start, so moving it down is safe.
    const std::uint64_t tail = in.size() - row_start;
    if (tail != 0 && p.CarryBuffer == nullptr) return IMGPROC_BAD_SIZE;
    if (row_start < p.CarryLength) {
        const std::uint32_t from_carry = p.CarryLength - static_cast<std::uint32_t>(row_start);
        std::memmove(p.CarryBuffer, p.CarryBuffer + row_start, from_carry);
        if (p.InputLength != 0) std::memcpy(p.CarryBuffer + from_carry, p.Input, p.InputLength);
    } else if (tail != 0) {
        std::memcpy(p.CarryBuffer, p.Input + (row_start - p.CarryLength), static_cast<std::size_t>(tail));
    }
    p.CarryLength = static_cast<std::uint32_t>(tail);
    return IMGPROC_CONTINUE;
}

}  // namespace m3::imageproc
