/*
 * Keeps the current job and page and carries the page from the driver's records to the printer's
 * stream. set_job_info comes first: it marks the job as set and binds the image library, and the
 * calls for stream pieces, bands and image data answer NoJob until then. set_page_info starts
 * page_state_, which the later steps share: bands are cached into it, convert_page_data leaves its
 * result in converted, and the image getters copy that out whole or in pieces. The page header and
 * page end are built separately, the end from the converted size.
 */
#include "cmdlib/command_library.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "cmdlib/band_cache.h"
#include "cmdlib/job_language.h"
#include "cmdlib/page_conversion.h"
#include "cmdlib/page_stream.h"
#include "cmdlib/sibling_binding.h"
#include "common/driver_devmode.h"
#include "host/version.h"

namespace m3::cmd {
namespace {

void swap_sides(SizePair& size) noexcept { std::swap(size.Width, size.Height); }

// Landscape pages are turned to portrait in the image, so the copy is turned too.
void turn_to_portrait(JobPageInfo& page) noexcept {
    // A 6000 × 4000 extent becomes 4000 × 6000. All six sizes are turned together so that they
    // keep describing the same page.
    for (SizePair* size : {&page.DeviceExtent, &page.SourceArea, &page.SourceArea16, &page.ImageSize,
                           &page.ImageSize16, &page.FittedSize}) {
        swap_sides(*size);
    }
}

Result deliver(const std::vector<std::uint8_t>& bytes, std::uint8_t* out, std::uint32_t* length) noexcept {
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) {
        std::memcpy(out, bytes.data(), bytes.size());
    }
    *length = static_cast<std::uint32_t>(bytes.size());
    return Result::Ok;
}

}  // namespace

CommandLibrary::~CommandLibrary() {
    page_state_.release();
    if (image_library_ != nullptr) {
        host::free_module(image_library_);
    }
}

void CommandLibrary::adopt_image_library(host::ModuleHandle library) noexcept {
    host::ModuleHandle previous = std::exchange(image_library_, library);
    if (previous != nullptr) {
        host::free_module(previous);
    }
}

// An empty result and a null handle differ here: the first keeps the current library, the second
// replaces it with none, after which convert_page answers NoImageLibrary.
void CommandLibrary::bind_image_library() noexcept {
    std::optional<host::ModuleHandle> bound;
    // The function is noexcept, so an exception from the path or the load must stop here;
    // otherwise it would end the process.
    try {
        if (auto own_path = host::module_file_name(own_module_)) {
            bound = load_image_library(*own_path);
        }
    } catch (...) {
        bound.reset();
    }
    // Without a specification library to ask, the binding stops and the job keeps the
    // image library it has.
    if (!bound) {
        return;
    }
    // A job binds afresh; the previous job's load is given back, after the new load so
    // that a library bound by both stays in memory.
    host::ModuleHandle previous = std::exchange(image_library_, *bound);
    if (previous != nullptr) {
        host::free_module(previous);
    }
}

// A skipped record keeps what the previous job left there. The platform flag read here later
// decides whether convert_page takes the page's pixels as RGB or BGR.
Result CommandLibrary::set_job_info(const JobPageInfo* job, const ShotInfo* shot,
                                    const ImageSettings* settings) noexcept {
    if (job != nullptr) {
        job_ = *job;
    }
    if (shot != nullptr) {
        job_shot_ = *shot;
    }
    if (settings != nullptr) {
        job_settings_ = *settings;
    }
    job_set_ = true;
    nt_platform_ = host::version_info().platform_id > host::kPlatformConsumer;
    bind_image_library();
    return Result::Ok;
}

Result CommandLibrary::set_page_info(const JobPageInfo* page, const ShotInfo* shot,
                                     const ImageSettings* settings) noexcept {
    if (page == nullptr) {
        return Result::BadArgument;
    }
    // Counted before the buffers are started, so a page whose start fails is counted too.
    ++page_count_;
    page_ = *page;
    // Only the sizes are turned. Orientation stays landscape in the copy, and convert_page still
    // reads it to set the orientation angle.
    if (page_.Orientation == kLandscape) {
        turn_to_portrait(page_);
    }
    if (shot != nullptr) {
        page_shot_ = *shot;
    }
    if (settings != nullptr) {
        page_settings_ = *settings;
    }
    return page_state_.start(*page, page_);
}

Result CommandLibrary::get_job_header(std::uint8_t* out, std::uint32_t* length) noexcept {
    if (out == nullptr || length == nullptr) {
        return Result::BadArgument;
    }
    if (!job_set_) {
        return Result::NoJob;
    }
    // Every page is a job of its own; the job itself has no header.
    *length = 0;
    return Result::Ok;
}

Result CommandLibrary::get_job_end(std::uint8_t* out, std::uint32_t* length) noexcept {
    // The end is as empty as the header, so it shares the same checks and the zero length.
    return get_job_header(out, length);
}

Result CommandLibrary::get_page_header(std::uint8_t* out, std::uint32_t* length) noexcept {
    if (out == nullptr || length == nullptr) {
        return Result::BadArgument;
    }
    if (!job_set_) {
        return Result::NoJob;
    }
    try {
        // The TIFF part describes the turned page, while the language lines come from the job
        // record. It is built first, so a page it refuses leaves the job's copy count untouched.
        auto tiff = page_tiff(page_);
        if (!tiff) {
            return Result::BadArgument;
        }
        // The printer is told the clamped count, and the job keeps it.
        job_.Copies = clamp_copies(job_.Copies);
        std::vector<std::uint8_t> header = page_job_language(job_);
        header.insert(header.end(), tiff->begin(), tiff->end());
        // Delivery waits until the whole header is built, so an exception on the way leaves the
        // caller's buffer and length alone.
        return deliver(header, out, length);
    } catch (...) {
        return Result::NoMemory;
    }
}

Result CommandLibrary::get_page_end(std::uint8_t* out, std::uint32_t* length) noexcept {
    if (out == nullptr || length == nullptr) {
        return Result::BadArgument;
    }
    if (!job_set_) {
        return Result::NoJob;
    }
    try {
        // convert_page sets this size, so the page end has to be asked for after the conversion.
        const std::size_t fill = page_state_.converted.fill;
        return deliver(page_end(static_cast<std::uint32_t>(fill)), out, length);
    } catch (...) {
        return Result::NoMemory;
    }
}

Result CommandLibrary::cache_band_data(const BandInfo* band) noexcept {
    if (!job_set_) {
        return Result::NoJob;
    }
    return cache_band(BandTarget{page_state_, page_, nt_platform_, image_library_}, band);
}

Result CommandLibrary::convert_page_data() noexcept {
    if (!job_set_) {
        return Result::NoJob;
    }
    return convert_page(
        ConversionTarget{page_state_, page_, nt_platform_, image_library_, &page_shot_, &page_settings_});
}

Result CommandLibrary::get_image_data(std::uint8_t* out, std::uint32_t* length) noexcept {
    if (length == nullptr) {
        return Result::BadArgument;
    }
    *length = 0;
    if (!job_set_) {
        return Result::NoJob;
    }
    const ConvertedImage& image = page_state_.converted;
    // No converted bytes is not an error: the answer is Ok with length 0, and a null buffer is
    // accepted in that case.
    if (image.fill == 0) {
        return Result::Ok;
    }
    if (out == nullptr) {
        return Result::BadArgument;
    }
    std::memcpy(out, image.storage.bytes().data(), image.fill);
    *length = static_cast<std::uint32_t>(image.fill);
    return Result::Ok;
}

Result CommandLibrary::get_head_image_data(std::uint8_t* out, std::uint32_t* total, std::uint32_t* length) noexcept {
    if (length == nullptr || total == nullptr) {
        return Result::BadArgument;
    }
    *length = 0;
    if (!job_set_) {
        return Result::NoJob;
    }
    // Going back to the start lets a caller begin the delivery again at any time.
    page_state_.converted.delivered = 0;
    *total = static_cast<std::uint32_t>(page_state_.converted.fill);
    return deliver_piece(out, length);
}

Result CommandLibrary::get_next_image_data(std::uint8_t* out, std::uint32_t* length) noexcept {
    if (length == nullptr) {
        return Result::BadArgument;
    }
    *length = 0;
    if (!job_set_) {
        return Result::NoJob;
    }
    return deliver_piece(out, length);
}

Result CommandLibrary::deliver_piece(std::uint8_t* out, std::uint32_t* length) noexcept {
    ConvertedImage& image = page_state_.converted;
    // With 150000 bytes converted, successive calls give 65535, 65535 and 18930 bytes, then Ok
    // with length 0. The inner min keeps the unsigned subtraction from wrapping if delivered is
    // ever past fill.
    const std::size_t piece = std::min<std::size_t>(image.fill - std::min(image.delivered, image.fill), kImagePiece);
    if (piece == 0) {
        return Result::Ok;
    }
    if (out == nullptr) {
        return Result::BadArgument;
    }
    std::memcpy(out, image.storage.bytes().data() + image.delivered, piece);
    // The position moves only after a copy, so a call refused for a null buffer can be repeated
    // without losing a piece.
    image.delivered += piece;
    *length = static_cast<std::uint32_t>(piece);
    return Result::Ok;
}

// The positions are cleared along with the page buffer they refer to. With that buffer gone,
// convert_page answers BadArgument until there is one again.
void CommandLibrary::free_buffer() noexcept {
    page_state_.page.release();
    page_state_.fill = 0;
    page_state_.write_position = 0;
    page_state_.converted.release();
}

}  // namespace m3::cmd
