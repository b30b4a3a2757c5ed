// A stand-in for M3KVCMD.dll with every export the graphics driver calls. Each piece of
// the stream is a recognisable text ("JH", "PH1", "ID1:...", "PE1", "JE"), and every
// call is logged, so tests can check what reached the spooler and in which order.
// FakeControl tunes it; FakeLog reads the log.
#include <cstdint>
#include <cstring>
#include <string>

#include "common/band_info.h"
#include "common/image_settings.h"
#include "common/job_page_info.h"
#include "common/paper_info.h"
#include "common/shot_info.h"
#include "host/api.h"

namespace {

std::string g_log;
// Raised by SetPageInfo and put into the page texts, so the stream shows which page a piece
// belongs to.
int g_page = 0;
std::uint32_t g_image_bytes = 0;   // 0: a short "ID<page>:" text
std::int32_t g_preview_answer = 1;
// Empty means no export fails, as none has an empty name.
std::string g_failing_export;      // this export returns 0

// The exports log before they ask for this, so a call made to fail still appears in the log.
std::int32_t answer(const char* name) { return g_failing_export == name ? 0 : 1; }

// Entries end in ";", giving for example "GetJobHeader;GetPageHeader;".
void log(const std::string& entry) { g_log += entry + ";"; }

// Copies the text without a terminator and reports its size through length, which is written but
// never read; the caller must supply enough room. The constant 1 lets callers combine it with
// answer() by "&": 1 & 0 gives 0, so a simulated failure still leaves the bytes and length filled
// in.
std::int32_t put(std::uint8_t* buffer, std::uint32_t* length, const std::string& text) {
    std::memcpy(buffer, text.data(), text.size());
    *length = static_cast<std::uint32_t>(text.size());
    return 1;
}

}  // namespace

// What: 1 image bytes, 2 preview answer, 3 failing export (text), 0 clears the log.
M3_EXPORT void FakeControl(int what, std::uint32_t value, const char* text) {
    switch (what) {
        case 0:
            // Only the log and page count are cleared; image size, preview answer and failing
            // export keep their values.
            g_log.clear();
            g_page = 0;
            break;
        case 1:
            g_image_bytes = value;
            break;
        case 2:
            g_preview_answer = static_cast<std::int32_t>(value);
            break;
        case 3:
            // A null text switches the simulated failure off.
            g_failing_export = text != nullptr ? text : "";
            break;
        default:
            break;
    }
}

M3_EXPORT int FakeLog(char* buffer, int capacity) {
    // One byte is kept for the terminator, so capacity must be at least 1.
    const auto n = std::min<std::size_t>(g_log.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(buffer, g_log.data(), n);
    buffer[n] = 0;
    // The full length, not the copied one, so a caller can tell that the log was cut.
    return static_cast<int>(g_log.size());
}

M3_EXPORT std::int32_t SetJobInfo(const m3::JobPageInfo* job, const m3::ShotInfo* shot,
                                  const m3::ImageSettings* settings) {
    // All three records are read here and must not be null.
    log("SetJobInfo shot=" + std::to_string(shot->Valid) + " brightness=" +
        std::to_string(settings->IP_Brightness) + " size=" + std::to_string(job->ImageSize.Width));
    return answer("SetJobInfo");
}

M3_EXPORT std::int32_t SetPageInfo(const m3::JobPageInfo* page, const m3::ShotInfo* shot,
                                   const m3::ImageSettings*) {
    // Counted even when the call is made to fail. The first page after a clear is 1, which gives
    // "PH1", "ID1:" and "PE1".
    ++g_page;
    log("SetPageInfo shot=" + std::to_string(shot->Valid) + " extent=" + std::to_string(page->DeviceExtent.Width) +
        "x" + std::to_string(page->DeviceExtent.Height) + " image16=" + std::to_string(page->ImageSize16.Width) +
        "x" + std::to_string(page->ImageSize16.Height));
    return answer("SetPageInfo");
}

M3_EXPORT std::int32_t CacheBandData(const m3::BandInfo* band) {
    // Reads the first byte of the bits, so the band can't be empty. A first byte of 0x80 is logged
    // as "first=128".
    log("CacheBandData " + std::to_string(band->Width) + "x" + std::to_string(band->Height) + " stride=" +
        std::to_string(band->Stride) + " first=" + std::to_string(band->Bits[0]));
    return answer("CacheBandData");
}

M3_EXPORT std::int32_t ConvertPageData() {
    log("ConvertPageData");
    return answer("ConvertPageData");
}

M3_EXPORT std::int32_t ShowPreview(const m3::PaperInfo* paper) {
    log("ShowPreview " + std::to_string(paper->Code));
    // Returned as set through FakeControl, without answer(), so naming ShowPreview as the failing
    // export has no effect.
    return g_preview_answer;
}

M3_EXPORT std::int32_t GetJobHeader(std::uint8_t* buffer, std::uint32_t* length) {
    log("GetJobHeader");
    return put(buffer, length, "JH") & answer("GetJobHeader");
}

M3_EXPORT std::int32_t GetPageHeader(std::uint8_t* buffer, std::uint32_t* length) {
    log("GetPageHeader");
    return put(buffer, length, "PH" + std::to_string(g_page)) & answer("GetPageHeader");
}

M3_EXPORT std::int32_t GetImageData(std::uint8_t* buffer, std::uint32_t* length) {
    log("GetImageData");
    if (g_image_bytes == 0) {
        return put(buffer, length, "ID" + std::to_string(g_page) + ":") & answer("GetImageData");
    }
    for (std::uint32_t i = 0; i < g_image_bytes; ++i) {
        // The pattern repeats every 251 bytes, out of step with power-of-two blocks: byte 256 is
        // 5, not 0, so a block that is lost or written twice shows up.
        buffer[i] = static_cast<std::uint8_t>(i % 251);
    }
    *length = g_image_bytes;
    return answer("GetImageData");
}

M3_EXPORT std::int32_t GetPageEnd(std::uint8_t* buffer, std::uint32_t* length) {
    log("GetPageEnd");
    // Uses the same counter as the page header, so both carry the same number until the next
    // SetPageInfo.
    return put(buffer, length, "PE" + std::to_string(g_page)) & answer("GetPageEnd");
}

M3_EXPORT std::int32_t GetJobEnd(std::uint8_t* buffer, std::uint32_t* length) {
    log("GetJobEnd");
    return put(buffer, length, "JE") & answer("GetJobEnd");
}
