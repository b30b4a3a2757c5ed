/*
 * Runs the codec for each ink plane and keeps what it produces until it is read back. start sets
 * up one record per plane, and encode feeds rows to the codec, which hands over its output through
 * flush. From there take puts the first bytes in the plane's header and the rest in a chain of
 * fixed-size blocks. read returns either by number. start must succeed before encode, and release
 * drops all the planes.
 */
#include "bandconv/encoded_output.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace bandconv {

int plane_index(std::uint32_t code) {
    for (int i = 0; i < 4; ++i)
        if (kPlaneCodes[i] == code) return i;
    return -1;
}

// One empty block from the start lets append use back() unchecked.
OutputChain::OutputChain() { blocks_.push_back(Block{std::make_unique<std::uint8_t[]>(kBlockBytes), 0}); }

void OutputChain::append(std::span<const std::uint8_t> bytes) {
    // Blocks are filled to the brim before a new one opens: with 40 bytes free, 100 bytes split
    // into 40 and 60.
    while (!bytes.empty()) {
        if (blocks_.back().fill == kBlockBytes) {
            blocks_.reserve(blocks_.size() + 1);
            blocks_.push_back(Block{std::make_unique<std::uint8_t[]>(kBlockBytes), 0});
        }
        Block& last = blocks_.back();
        const std::size_t take = std::min(bytes.size(), kBlockBytes - last.fill);
        std::memcpy(last.bytes.get() + last.fill, bytes.data(), take);
        last.fill += take;
        bytes = bytes.subspan(take);
    }
}

std::span<const std::uint8_t> OutputChain::block(std::size_t k) const {
    // Blocks count from 1 because read uses 0 for the header.
    if (k == 0 || k > blocks_.size()) return {};
    const Block& b = blocks_[k - 1];
    return {b.bytes.get(), b.fill};
}

bool EncodedPage::start(std::int32_t width, std::int32_t height, bool landscape) {
    // Released first, so a refused size or failed allocation leaves the page closed.
    release();
    // The record's input_width has 16 bits, and a landscape page swaps its sides, so both must
    // fit.
    if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF) return false;
    const std::uint32_t image_width = static_cast<std::uint32_t>(landscape ? height : width);
    const std::uint32_t image_height = static_cast<std::uint32_t>(landscape ? width : height);
    try {
        for (PlaneOutput& plane : planes_) {
            plane.chain = std::make_unique<OutputChain>();
            for (auto& buffer : plane.buffers) buffer = std::make_unique<std::uint8_t[]>(kCodecBufferBytes);  // zeroed
        }
    } catch (const std::bad_alloc&) {
        release();
        return false;
    }
    for (PlaneOutput& plane : planes_) {
        CodecRecord& r = plane.record;
        r = CodecRecord{};
        r.parameter_a = kParameterA;
        r.output_buffer = plane.buffers[0].get();
        r.output_size = kCodecBufferBytes;
        r.image_width = image_width;
        r.image_height = image_height;
        // Buffer 0 takes the output; buffers 1 to 3 are the codec's work areas.
        for (int i = 0; i < 3; ++i) r.work[i] = plane.buffers[static_cast<std::size_t>(i) + 1].get();
        r.parameter_b = kParameterB;
        r.parameter_c = kParameterC;
        r.flush = &EncodedPage::flush;
        r.callback_buffer = r.output_buffer;
        // flush finds its plane through this pointer, so the planes must stay at the same address
        // while the codec uses the record.
        r.plane_state = &plane;
        plane.header_fill = 0;
        plane.broken = false;
    }
    image_width_ = image_width;
    started_mask_ = 0;
    open_ = true;
    return true;
}

void EncodedPage::release() {
    for (PlaneOutput& plane : planes_) plane = PlaneOutput{};
    started_mask_ = 0;
    image_width_ = 0;
    open_ = false;
}

void EncodedPage::take(PlaneOutput& plane, std::span<const std::uint8_t> bytes) noexcept {
    // The header is whatever comes first, however the codec splits its deliveries.
    const std::size_t to_header = std::min(bytes.size(), kHeaderBytes - plane.header_fill);
    std::memcpy(plane.header.data() + plane.header_fill, bytes.data(), to_header);
    plane.header_fill += to_header;
    bytes = bytes.subspan(to_header);
    if (bytes.empty() || plane.broken) return;
    // The codec calls this through flush, so no exception may leave. After a failed append the
    // plane stays broken and later bytes are dropped, while the header is kept.
    try {
        plane.chain->append(bytes);
    } catch (const std::bad_alloc&) {
        plane.broken = true;
    }
}

void EncodedPage::flush(CodecRecord* record) noexcept {
    if (record == nullptr || record->plane_state == nullptr) return;
    auto& plane = *static_cast<PlaneOutput*>(record->plane_state);
    const std::uint32_t count = std::min(record->output_count, record->output_size);
    take(plane, {record->output_buffer, count});
    // Reset even for a broken plane, so the codec can go on filling its buffer.
    record->output_count = 0;
}

std::int32_t EncodedPage::encode(CodecEntry entry, int plane_number, const std::uint8_t* rows, std::uint32_t row_count) {
    PlaneOutput& plane = planes_[static_cast<std::size_t>(plane_number)];
    CodecRecord& r = plane.record;
    r.input = rows;
    r.input_width = static_cast<std::uint16_t>(image_width_);
    // row_count must fit in 16 bits, or the cast cuts it short.
    r.input_rows = static_cast<std::uint16_t>(row_count);
    // A codec that keeps asking to be called again is given up on eventually.
    for (int calls = 0; calls < 1 << 16; ++calls) {
        const std::int32_t status = entry(&r);
        if (status == kCodecFinished) {
            // The codec calls flush only for a full buffer, so the remainder is collected here.
            flush(&r);
            return status;
        }
        if (status != kCodecCallAgain) return status;
    }
    // After 65536 calls the result is the same as a stop reported by the codec itself.
    return kCodecStop;
}

// On a 0 result, a nonzero *needed means the buffer was too short and gives the size to retry
// with; zero means there is nothing to read.
int EncodedPage::read(std::uint32_t code, std::uint32_t block, std::uint8_t* buffer, std::uint32_t length,
                      std::uint32_t* needed) const {
    if (buffer == nullptr || needed == nullptr) return 0;
    *needed = 0;
    const int index = plane_index(code);
    if (index < 0 || !open_ || !started(index)) return 0;
    const PlaneOutput& plane = planes_[static_cast<std::size_t>(index)];
    if (block == 0) {
        // A partly filled header is not handed out.
        if (plane.header_fill != kHeaderBytes) return 0;
        *needed = kHeaderBytes;
        if (length < kHeaderBytes) return 0;
        std::memcpy(buffer, plane.header.data(), kHeaderBytes);
        return 1;
    }
    const std::span<const std::uint8_t> bytes = plane.chain->block(block);
    // Covers a number past the end as well as the first block before any data reaches it.
    if (bytes.empty()) return 0;
    *needed = static_cast<std::uint32_t>(bytes.size());
    if (length < bytes.size()) return 0;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return 1;
}

}  // namespace bandconv
