// The exports of M3KVCMD.dll: each hands its arguments to the process's one command
// library instance and turns the result into 1 or 0; a call that throws answers 0.
#include <cstdint>

#include "cmdlib/command_library.h"
#include "cmdlib/preview/show_preview.h"
#include "host/api.h"
#include "host/export_guard.h"
#include "host/modules.h"

namespace {

using m3::cmd::CommandLibrary;
using m3::cmd::export_result;

// Made when the module attaches to the process, gone when it detaches.
CommandLibrary g_library(host::own_module());

}  // namespace

// Has to run before the stream, band and image exports, which fail while no job is set.
M3_EXPORT std::int32_t SetJobInfo(const m3::JobPageInfo* job, const m3::ShotInfo* shot,
                                  const m3::ImageSettings* settings) {
    return host::guard_export(
        0, [&] { return export_result(g_library.set_job_info(job, shot, settings)); });
}

// Does not itself require a job. A null page fails; a null shot or settings record keeps the
// previous page's values.
M3_EXPORT std::int32_t SetPageInfo(const m3::JobPageInfo* page, const m3::ShotInfo* shot,
                                   const m3::ImageSettings* settings) {
    return host::guard_export(
        0, [&] { return export_result(g_library.set_page_info(page, shot, settings)); });
}

// Success comes with length 0, yet both pointers must be given.
M3_EXPORT std::int32_t GetJobHeader(std::uint8_t* buffer, std::uint32_t* length) {
    return host::guard_export(
        0, [&] { return export_result(g_library.get_job_header(buffer, length)); });
}

M3_EXPORT std::int32_t GetJobEnd(std::uint8_t* buffer, std::uint32_t* length) {
    return host::guard_export(0,
                              [&] { return export_result(g_library.get_job_end(buffer, length)); });
}

// Also limits the stored job's copy count: a job asking for 1500 copies keeps 999 from here on.
M3_EXPORT std::int32_t GetPageHeader(std::uint8_t* buffer, std::uint32_t* length) {
    return host::guard_export(
        0, [&] { return export_result(g_library.get_page_header(buffer, length)); });
}

// Call it after ConvertPageData, since the page end carries the converted size.
M3_EXPORT std::int32_t GetPageEnd(std::uint8_t* buffer, std::uint32_t* length) {
    return host::guard_export(
        0, [&] { return export_result(g_library.get_page_end(buffer, length)); });
}

// Every band has to be in before ConvertPageData, which writes its output over the same page
// buffer.
M3_EXPORT std::int32_t CacheBandData(const m3::BandInfo* band) {
    return host::guard_export(0, [&] { return export_result(g_library.cache_band_data(band)); });
}

// Refused while an earlier converted image is still held, so call FreeBuffer once the image has
// been fetched.
M3_EXPORT std::int32_t ConvertPageData() {
    return host::guard_export(0, [&] { return export_result(g_library.convert_page_data()); });
}

// Success with length 0 means there was no converted image, so the length needs checking as well.
M3_EXPORT std::int32_t GetImageData(std::uint8_t* buffer, std::uint32_t* length) {
    return host::guard_export(
        0, [&] { return export_result(g_library.get_image_data(buffer, length)); });
}

// Restarts the delivery and reports the full size along with the first piece.
M3_EXPORT std::int32_t GetHeadImageData(std::uint8_t* buffer, std::uint32_t* total,
                                        std::uint32_t* length) {
    return host::guard_export(
        0, [&] { return export_result(g_library.get_head_image_data(buffer, total, length)); });
}

// Repeat until the length comes back as 0; the end of the image is a success, not a failure.
M3_EXPORT std::int32_t GetNextImageData(std::uint8_t* buffer, std::uint32_t* length) {
    return host::guard_export(
        0, [&] { return export_result(g_library.get_next_image_data(buffer, length)); });
}

// Nothing of use to report; 1 always.
M3_EXPORT std::int32_t FreeBuffer() {
    // Needs no guard because free_buffer is noexcept.
    g_library.free_buffer();
    return 1;
}

// An exception here reads as a preview that was not shown. Adjustments accepted in it reach the
// page only if it runs before ConvertPageData.
M3_EXPORT std::int32_t ShowPreview(const m3::PaperInfo* paper) {
    return host::guard_export(m3::cmd::preview::kPreviewNotShown,
                              [&] { return m3::cmd::preview::show_preview(g_library, paper, host::own_module()); });
}
