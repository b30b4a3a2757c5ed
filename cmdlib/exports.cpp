// The exports of M3KVCMD.dll: each hands its arguments to the process's one command
// library instance and turns the result into 1 or 0.
#include <cstdint>

#include "cmdlib/command_library.h"
#include "common/paper_info.h"
#include "host/api.h"
#include "host/modules.h"

namespace {

using m3::cmd::CommandLibrary;
using m3::cmd::Result;

// Made when the module attaches to the process, gone when it detaches.
CommandLibrary g_library(host::own_module());

template <typename Call>
std::int32_t guarded(Call&& call) noexcept {
    try {
        return m3::cmd::export_result(call());
    } catch (...) {
        return 0;
    }
}

}  // namespace

M3_EXPORT std::int32_t SetJobInfo(const m3::JobPageInfo* job, const m3::ShotInfo* shot,
                                  const m3::ImageSettings* settings) {
    return guarded([&] { return g_library.set_job_info(job, shot, settings); });
}

M3_EXPORT std::int32_t SetPageInfo(const m3::JobPageInfo* page, const m3::ShotInfo* shot,
                                   const m3::ImageSettings* settings) {
    return guarded([&] { return g_library.set_page_info(page, shot, settings); });
}

M3_EXPORT std::int32_t GetJobHeader(std::uint8_t* buffer, std::uint32_t* length) {
    return guarded([&] { return g_library.get_job_header(buffer, length); });
}

M3_EXPORT std::int32_t GetJobEnd(std::uint8_t* buffer, std::uint32_t* length) {
    return guarded([&] { return g_library.get_job_end(buffer, length); });
}

M3_EXPORT std::int32_t GetPageHeader(std::uint8_t* buffer, std::uint32_t* length) {
    return guarded([&] { return g_library.get_page_header(buffer, length); });
}

M3_EXPORT std::int32_t GetPageEnd(std::uint8_t* buffer, std::uint32_t* length) {
    return guarded([&] { return g_library.get_page_end(buffer, length); });
}

M3_EXPORT std::int32_t CacheBandData(const m3::BandInfo* band) {
    return guarded([&] { return g_library.cache_band_data(band); });
}

M3_EXPORT std::int32_t ConvertPageData() {
    return guarded([&] { return g_library.convert_page_data(); });
}

M3_EXPORT std::int32_t GetImageData(std::uint8_t* buffer, std::uint32_t* length) {
    return guarded([&] { return g_library.get_image_data(buffer, length); });
}

M3_EXPORT std::int32_t GetHeadImageData(std::uint8_t* buffer, std::uint32_t* total, std::uint32_t* length) {
    return guarded([&] { return g_library.get_head_image_data(buffer, total, length); });
}

M3_EXPORT std::int32_t GetNextImageData(std::uint8_t* buffer, std::uint32_t* length) {
    return guarded([&] { return g_library.get_next_image_data(buffer, length); });
}

// Nothing of use to report; 1 always.
M3_EXPORT std::int32_t FreeBuffer() {
    g_library.free_buffer();
    return 1;
}

// The preview dialog lives in the resource module, which this package does not have:
// the dialog cannot be shown, and the answer says so, so the caller prints the page.
M3_EXPORT std::int32_t ShowPreview(const m3::PaperInfo* /*paper*/) {
    constexpr std::int32_t kPreviewNotShown = -1;
    return kPreviewNotShown;
}
