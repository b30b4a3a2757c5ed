#pragma once
// The encoded output of one page: per ink plane a codec record, a 20-byte header slot
// and a chain of 64 KB blocks that collects what the codec delivers.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "bandconv/codec_record.h"

namespace bandconv {

// Plane codes, and the plane index used inside the library (C, M, Y, K).
inline constexpr std::uint32_t kPlaneCodes[4] = {8, 4, 2, 1};
int plane_index(std::uint32_t code);  // -1 for anything but 8, 4, 2, 1

inline constexpr std::size_t kHeaderBytes = 20;
inline constexpr std::size_t kBlockBytes = 65536;

class OutputChain {
public:
    // A new chain holds one empty block. Throws std::bad_alloc.
    OutputChain();
    void append(std::span<const std::uint8_t> bytes);  // throws std::bad_alloc
    // The k-th block, counting from 1; empty when there is none.
    std::span<const std::uint8_t> block(std::size_t k) const;

private:
    struct Block {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t fill = 0;
    };
    std::vector<Block> blocks_;
};

struct PlaneOutput {
    CodecRecord record{};
    std::array<std::unique_ptr<std::uint8_t[]>, 4> buffers;  // output buffer, three work buffers
    std::array<std::uint8_t, kHeaderBytes> header{};
    std::size_t header_fill = 0;  // the header is captured once it holds 20 bytes
    std::unique_ptr<OutputChain> chain;
    bool broken = false;  // memory ran out while collecting; the stream is incomplete
};

// What the codec needs to run: its entry point.
class EncodedPage {
public:
    // Creates the chains, buffers and records for a page; false when memory is short or
    // the geometry does not fit the codec (sizes 1..65535).
    bool start(std::int32_t width, std::int32_t height, bool landscape);
    void release();
    bool open() const { return open_; }

    bool started(int plane) const { return (started_mask_ & kPlaneCodes[plane]) != 0; }
    void mark_started(int plane) { started_mask_ |= kPlaneCodes[plane]; }
    bool header_captured(int plane) const { return planes_[static_cast<std::size_t>(plane)].header_fill == kHeaderBytes; }

    // Encodes `rows` rows of the plane (row_bytes each, the codec's image width wide).
    // The codec's status; failures leave what was flushed so far.
    std::int32_t encode(CodecEntry entry, int plane, const std::uint8_t* rows, std::uint32_t row_count);

    // OutputDecodeData: block 0 is the header, blocks 1.. the chain.
    int read(std::uint32_t code, std::uint32_t block, std::uint8_t* buffer, std::uint32_t length,
             std::uint32_t* needed) const;

    std::uint32_t image_width() const { return image_width_; }

    // The flush routine: takes the record's waiting output into its plane.
    static void flush(CodecRecord* record) noexcept;

private:
    static void take(PlaneOutput& plane, std::span<const std::uint8_t> bytes) noexcept;

    bool open_ = false;
    std::uint32_t image_width_ = 0;
    std::uint32_t started_mask_ = 0;
    std::array<PlaneOutput, 4> planes_{};
};

}  // namespace bandconv
