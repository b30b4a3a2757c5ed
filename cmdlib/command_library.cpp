#include "cmdlib/command_library.h"

#include <cstring>
#include <utility>
#include <vector>

#include "cmdlib/job_language.h"
#include "cmdlib/page_stream.h"
#include "cmdlib/sibling_binding.h"
#include "host/version.h"

namespace m3::cmd {
namespace {

constexpr std::int16_t kLandscape = 2;

void swap_sides(SizePair& size) noexcept { std::swap(size.Width, size.Height); }

// Landscape pages are turned to portrait in the image, so the copy is turned too.
void turn_to_portrait(JobPageInfo& page) noexcept {
    for (SizePair* size : {&page.DeviceExtent, &page.SourceArea, &page.SourceArea16, &page.ImageSize,
                           &page.ImageSize16, &page.FittedSize}) {
        swap_sides(*size);
    }
}

Result deliver(const std::vector<std::uint8_t>& bytes, std::uint8_t* out, std::uint32_t* length) noexcept {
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

void CommandLibrary::bind_image_library() noexcept {
    std::optional<host::ModuleHandle> bound;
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
    ++page_count_;
    page_ = *page;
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
        auto tiff = page_tiff(page_);
        if (!tiff) {
            return Result::BadArgument;
        }
        // The printer is told the clamped count, and the job keeps it.
        job_.Copies = clamp_copies(job_.Copies);
        std::vector<std::uint8_t> header = page_job_language(job_);
        header.insert(header.end(), tiff->begin(), tiff->end());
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
        const std::size_t fill = page_state_.converted.fill;
        return deliver(page_end(static_cast<std::uint32_t>(fill)), out, length);
    } catch (...) {
        return Result::NoMemory;
    }
}

}  // namespace m3::cmd
