#include "cmdlib/page_state.h"

namespace m3::cmd {

Result PageState::start(const JobPageInfo& caller_record, const JobPageInfo& copy) noexcept {
    if (page.exists()) {
        page.release();
        converted.release();
    }
    const SizePair image = caller_record.ImageSize;
    // The YCbCr page rows hold the width rounded up to even: for a one-pixel-wide page
    // that is more than its RGB rows, and the conversion runs in this buffer.
    auto page_bytes = buffer_size(image.Width, image.Height, kPageBytesPerPixel);
    if (page_bytes && copy.ImageSize.Width == 1) {
        page_bytes = buffer_size(2, copy.ImageSize.Height, 2);
    }
    const bool page_ok = page_bytes && page.allocate(*page_bytes, kWhite);
    width = copy.ImageSize.Width;
    height = copy.ImageSize.Height;
    row_length = page_ok ? static_cast<std::size_t>(width) * kPageBytesPerPixel : 0;
    write_position = 0;
    fill = 0;

    line_buffer.release();
    turned_rows.release();
    next_source_row.release();
    next_source_index = -1;
    work_buffer.release();
    const auto work_bytes = buffer_size(image.Width, kWorkBytesPerPixel);
    const bool work_ok = work_bytes && work_buffer.allocate(*work_bytes, 0);

    band_flags = kFirstBand;
    rows_received = 0;
    return page_ok && work_ok ? Result::Ok : Result::NoMemory;
}

void PageState::release() noexcept {
    page.release();
    line_buffer.release();
    turned_rows.release();
    next_source_row.release();
    next_source_index = -1;
    work_buffer.release();
    converted.release();
    fill = 0;
    write_position = 0;
}

}  // namespace m3::cmd
