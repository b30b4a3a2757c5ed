#pragma once
// The command library instance: the job and page the graphics driver handed over, the
// page's buffers and the bound image library. One lives in each process that loads the
// module; every export works on it.
#include <cstdint>

#include "cmdlib/page_state.h"
#include "cmdlib/result.h"
#include "common/band_info.h"
#include "common/image_settings.h"
#include "common/job_page_info.h"
#include "common/shot_info.h"
#include "host/modules.h"

namespace m3::cmd {

class CommandLibrary {
public:
    // `own_module` is the module this instance serves; its file name leads to the
    // sibling libraries. A handle without a drive path (a test program) binds nothing.
    explicit CommandLibrary(host::ModuleHandle own_module) noexcept : own_module_(own_module) {}
    ~CommandLibrary();
    CommandLibrary(const CommandLibrary&) = delete;
    CommandLibrary& operator=(const CommandLibrary&) = delete;

    // Null pointers skip their copy. Always Ok.
    Result set_job_info(const JobPageInfo* job, const ShotInfo* shot, const ImageSettings* settings) noexcept;
    // Starts a page. BadArgument without a record; NoMemory when a buffer cannot be had.
    Result set_page_info(const JobPageInfo* page, const ShotInfo* shot, const ImageSettings* settings) noexcept;

    // The stream pieces. Each writes into `out` and sets `*length` only on success, so a
    // failure leaves the caller's buffer and length as they were. `out` must hold the
    // piece: 1024 bytes hold any of them.
    Result get_job_header(std::uint8_t* out, std::uint32_t* length) noexcept;
    Result get_job_end(std::uint8_t* out, std::uint32_t* length) noexcept;
    Result get_page_header(std::uint8_t* out, std::uint32_t* length) noexcept;
    Result get_page_end(std::uint8_t* out, std::uint32_t* length) noexcept;

    // The page path. CacheBandData places one band; ConvertPageData converts the page
    // through the image library. The image calls hand the converted page out whole or in
    // pieces of at most kImagePiece bytes into the caller's buffer; each sets the length
    // to 0 first, so a failure delivers nothing.
    Result cache_band_data(const BandInfo* band) noexcept;
    Result convert_page_data() noexcept;
    Result get_image_data(std::uint8_t* out, std::uint32_t* length) noexcept;
    Result get_head_image_data(std::uint8_t* out, std::uint32_t* total, std::uint32_t* length) noexcept;
    Result get_next_image_data(std::uint8_t* out, std::uint32_t* length) noexcept;
    // Releases the page buffer and the converted image; harmless when there are none.
    void free_buffer() noexcept;

    // For a caller that bound the image library itself (a tool or a test): the instance
    // takes over the load and releases it as if its own binding had made it.
    void adopt_image_library(host::ModuleHandle library) noexcept;

    // The preview's accepted adjustments: the settings ConvertPageData will use.
    void replace_page_settings(const ShotInfo& shot, const ImageSettings& settings) noexcept {
        page_shot_ = shot;
        page_settings_ = settings;
    }

    static constexpr std::uint32_t kImagePiece = 65535;

    bool job_set() const noexcept { return job_set_; }
    bool nt_platform() const noexcept { return nt_platform_; }
    std::uint32_t page_count() const noexcept { return page_count_; }
    const JobPageInfo& job() const noexcept { return job_; }
    const JobPageInfo& page() const noexcept { return page_; }
    const ShotInfo& page_shot_info() const noexcept { return page_shot_; }
    const ImageSettings& page_image_settings() const noexcept { return page_settings_; }
    const PageState& page_state() const noexcept { return page_state_; }
    host::ModuleHandle image_library() const noexcept { return image_library_; }

private:
    void bind_image_library() noexcept;
    Result deliver_piece(std::uint8_t* out, std::uint32_t* length) noexcept;

    host::ModuleHandle own_module_;
    host::ModuleHandle image_library_ = nullptr;
    bool job_set_ = false;
    bool nt_platform_ = false;
    std::uint32_t page_count_ = 0;
    JobPageInfo job_{};
    ShotInfo job_shot_{};
    ImageSettings job_settings_{};
    JobPageInfo page_{};
    ShotInfo page_shot_{};
    ImageSettings page_settings_{};
    PageState page_state_;
};

}  // namespace m3::cmd
