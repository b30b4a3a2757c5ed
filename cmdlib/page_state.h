#pragma once
// The buffers and counters of the page being printed: the page buffer the bands are
// collected in, the work buffers of the image library, the converted image and the
// band bookkeeping.
#include <cstdint>

#include "cmdlib/byte_buffer.h"
#include "cmdlib/result.h"
#include "common/job_page_info.h"

namespace m3::cmd {

enum BandFlag : std::uint32_t {
    kFirstBand = 0x1,       // no band of the page has arrived yet
    kAfterFirstBand = 0x2,  // the first band is placed, the page is not complete
    kPageComplete = 0x4,    // the rows received reached the rendered page's height
};

inline constexpr std::uint8_t kWhite = 0xFF;
inline constexpr int kPageBytesPerPixel = 3;  // 24-bit pixels
inline constexpr int kWorkBytesPerPixel = 6;

// The converted page, handed out piece by piece.
struct ConvertedImage {
    ByteBuffer storage;
    std::size_t fill = 0;       // bytes appended so far
    std::size_t delivered = 0;  // bytes already handed out
    void release() noexcept {
        storage.release();
        fill = 0;
        delivered = 0;
    }
};

struct PageState {
    ByteBuffer page;                  // W × H × 3 (at least its YCbCr size), white at the start
    std::int32_t width = 0;           // W and H of the library's (portrait) copy
    std::int32_t height = 0;
    std::size_t row_length = 0;       // W × 3
    std::size_t write_position = 0;
    std::size_t fill = 0;             // bytes of the page buffer placed so far
    std::int64_t rows_received = 0;
    std::uint32_t band_flags = 0;
    std::uint32_t band_tag = 0;       // of the last band, kept but not used
    std::uint16_t band_mark1 = 0;
    std::uint16_t band_mark2 = 0;
    ByteBuffer line_buffer;           // the resizer's carry line, made on first use
    ByteBuffer turned_rows;           // a few turned rows of a landscape band being scaled
    // Scaled landscape pages: the top source row of the strip placed last, which the
    // resized rows just above it interpolate with. -1 while there is none.
    ByteBuffer next_source_row;
    std::int64_t next_source_index = -1;
    ByteBuffer work_buffer;           // ImageSize width × 6 of the caller's record
    ConvertedImage converted;

    // Prepares a new page. The buffers are sized from the caller's record (the same
    // for both orientations); W and H come from the library's copy. NoMemory when a
    // buffer cannot be had, sizes that are negative or absurd included.
    Result start(const JobPageInfo& caller_record, const JobPageInfo& copy) noexcept;
    void release() noexcept;
};

}  // namespace m3::cmd
