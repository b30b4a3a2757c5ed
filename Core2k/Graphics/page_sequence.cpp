/*
 * Drives a job from document start to document end, deriving the output mode again at each step.
 * In raster mode bands go to the command library, and the end of a page pulls the stream out of it
 * piece by piece into the spooler sink. In the metafile modes pages are recorded or just counted,
 * and the document's end hands them on unless the job was aborted. The instance's flags carry the
 * state between calls, and page_count is raised at page start, so it is 1 while the first page is
 * drawn.
 */
#include "page_sequence.h"

#include <algorithm>
#include <string_view>

#include "common/driver_setting.h"
#include "host/codepage.h"
#include "host/last_error.h"
#include "job_records.h"
#include "metafile/handoff.h"
#include "metafile/output_mode.h"
#include "metafile/page_metafile.h"
#include "spec_library.h"
#include "spooler_port.h"

namespace m3::gdrv {
namespace {

constexpr std::size_t kDeviceNameUnits = 31;

bool contains_emf(std::u16string_view datatype) { return datatype.find(u"EMF") != std::u16string_view::npos; }

// Frees the old copy first, so `text` must not be the field's own string. Null text stores nothing
// and succeeds; false means that the copy failed.
bool replace_text(DeviceInstance& d, char16_t*& field, const char16_t* text) {
    heap_release(d, field);
    if (text == nullptr) {
        return true;
    }
    field = heap_copy(d, text);
    return field != nullptr;
}

// Reads the job's description: its user and whether the spooler keeps it as raw data.
bool describe_job(DeviceInstance& d) {
    auto job = spooler_port().job(d.printer, d.job_id);
    if (!job) {
        // A job that cannot be queried counts as raw, which rules out the pass-through mode.
        d.datatype_is_raw = 1;
        if (auto user = spooler_port().current_user()) {
            return replace_text(d, d.user_name, user->c_str());
        }
        return true;
    }
    // A datatype such as "NT EMF 1.008" gives 0, and "RAW" gives 1.
    d.datatype_is_raw = contains_emf(job->datatype) ? 0 : 1;
    return replace_text(d, d.user_name, job->user_name ? job->user_name->c_str() : nullptr);
}

std::size_t image_buffer_size(const DeviceInstance& d) {
    const JobPageInfo page = page_record(d);
    const auto w = static_cast<std::size_t>(std::max(page.ImageSize16.Width, 0));
    const auto h = static_cast<std::size_t>(std::max(page.ImageSize16.Height, 0));
    // Negative dimensions count as 0 and the extra byte keeps the size above zero: 100 by 50 gives
    // 10001.
    return w * h * 2 + 1;
}

void copy_device_name(DeviceInstance& d, std::u16string_view name) {
    char16_t* field = d.devmode.Public.dmDeviceName;
    // Clearing all 32 units and copying at most 31 leaves a terminator after even the longest
    // name.
    std::fill(field, field + 32, u'\0');
    const std::size_t n = std::min(name.size(), kDeviceNameUnits);
    std::copy_n(name.data(), n, field);
}

}  // namespace

OutputSink& PageSequence::sink() {
    if (raster_mode(d_)) {
        return spooler_;
    }
    return metafile_;
}

bool PageSequence::flush() { return sink().flush(); }

int PageSequence::start_document(const char16_t* document_name, std::uint32_t job_id) {
    d_.flags |= kDocStarted;
    // With kResetInDoc set, the call continues the running document and keeps its page count, job
    // id and names. Before the first page the setting's bits are merged in, which can turn the
    // metafile bit on but not off.
    if ((d_.flags & kResetInDoc) != 0) {
        if (d_.page_count == 0) {
            d_.mode_word |= d_.devmode.Private.UseEMF;
        }
        return 1;
    }
    d_.page_count = 0;
    d_.flags &= ~(kJobOpen | kPageOpen);
    if (!replace_text(d_, d_.document_name, document_name)) {
        return 0;
    }
    // Must be stored before describe_job, which asks the spooler about this id.
    d_.job_id = job_id;
    if (!describe_job(d_)) {
        return 0;
    }
    d_.platform_version = platform_version();
    d_.mode_word = d_.devmode.Private.UseEMF;
    d_.shown_error_kinds = 0;
    return 1;
}

int PageSequence::start_page() {
    if (records_pages(d_)) {
        // Counted before the metafile is opened, because open_page_metafile creates the job's
        // files when the count is 1.
        ++d_.page_count;
        d_.flags |= kPageOpen;
        return open_page_metafile(d_) ? 1 : 0;
    }
    // Reached only below platform 5.0, since records_pages takes the later ones: the page is
    // counted and nothing is recorded.
    if (emf_passthrough_mode(d_)) {
        ++d_.page_count;
        return 1;
    }
    // Starting a page that is already open succeeds without counting it twice.
    if ((d_.flags & kPageOpen) != 0) {
        return 1;
    }
    if (d_.page_count == 0 && (d_.flags & kJobOpen) == 0) {
        d_.flags |= kJobOpen;
    }
    if (d_.page_count == 0 || (d_.flags & kResetInDoc) != 0) {
        if (d_.page_count == 0) {
            start_job();
        }
        d_.flags &= ~kResetInDoc;
    }
    d_.flags |= kPageOpen;
    ++d_.page_count;
    start_page_records();
    return 1;
}

// The page goes on even without a command library.
void PageSequence::start_job() {
    if (d_.command_library.bind(d_.spec_library)) {
        d_.command_library.set_job_info(job_record(d_), d_.shot_info, d_.devmode.Private.Image);
    }
}

void PageSequence::start_page_records() {
    d_.command_library.set_page_info(page_record(d_), d_.shot_info, d_.devmode.Private.Image);
}

// In pass-through mode below platform 5.0 neither branch applies and the band is dropped.
void PageSequence::band_drawn(const SURFOBJ& band) {
    if (records_pages(d_)) {
        record_band(d_, band);
    } else if (raster_mode(d_)) {
        d_.command_library.cache_band_data(band_record(band));
    }
}

bool PageSequence::page_drawn() {
    // Read before it is cleared, so a raster page that has already ended does not send its pieces
    // again.
    const bool page_open = (d_.flags & kPageOpen) != 0;
    d_.flags &= ~kPageOpen;
    if (records_pages(d_)) {
        return close_page_metafile(d_);
    }
    if (raster_mode(d_) && page_open) {
        end_page();
    }
    return true;
}

bool PageSequence::end_page() {
    const PrivateDevmode& priv = d_.devmode.Private;
    // With PreviewPage at 1 the preview comes up for each page, otherwise only for the first.
    // Cancelling marks the job aborted and leaves before any piece of this page is sent.
    if (priv.Preview == 1 && (priv.PreviewPage == 1 || d_.page_count == 1)) {
        auto answer = d_.command_library.show_preview(d_.output_paper);
        if (answer && *answer == kPreviewCancelled) {
            d_.flags |= kAborted;
            d_.command_library.unload();
            return false;
        }
    }
    d_.command_library.convert_page_data();
    if (d_.page_count == 1) {
        emit("GetJobHeader", kStreamPieceBufferSize);
    }
    emit("GetPageHeader", kStreamPieceBufferSize);
    // Without a bound library there is nothing to fill the image buffer, so its size is not even
    // worked out.
    if (d_.command_library.bound()) {
        emit("GetImageData", image_buffer_size(d_));
    }
    emit("GetPageEnd", kStreamPieceBufferSize);
    flush();
    return true;
}

void PageSequence::end_job() {
    emit("GetJobEnd", kStreamPieceBufferSize);
    d_.command_library.unload();
}

void PageSequence::emit(const char* export_name, std::size_t capacity) {
    const StreamPiece piece = d_.command_library.stream_piece(export_name, capacity);
    // An empty piece is skipped, so no zero-length write goes to the sink from here.
    if (!piece.bytes().empty()) {
        sink().write(piece.bytes());
    }
}

int PageSequence::send_page(const SURFOBJ& surface) {
    if (records_pages(d_)) {
        // The page was drawn whole, without bands: the surface is the page.
        d_.band_x = 0;
        d_.band_y = 0;
        band_drawn(surface);
        return page_drawn() ? 1 : 0;
    }
    // A page that page_drawn has closed has lost its flag and stops here, so it is not sent twice.
    if ((d_.flags & kPageOpen) == 0) {
        return 1;
    }
    d_.flags &= ~kPageOpen;
    switch (output_mode(d_)) {
        case OutputMode::EmfRecord:
        case OutputMode::EmfPassthrough:
            return 1;
        case OutputMode::Raster:
            end_page();
            return 1;
    }
    return 1;
}

int PageSequence::end_document() {
    if (!raster_mode(d_)) {
        // A page still open at this point is dropped, not stored, before the document is handed
        // on.
        discard_page_metafile(d_);
        d_.flags &= ~(kDocStarted | kJobOpen | kResetInDoc);
        if ((d_.flags & kAborted) != 0) {
            return 1;
        }
        return hand_off_document(d_) ? 1 : 0;
    }
    // Only a raster page start sets kJobOpen, so a document without pages sends no job end.
    if ((d_.flags & kJobOpen) != 0) {
        end_job();
    }
    flush();
    d_.flags &= ~(kDocStarted | kJobOpen | kResetInDoc);
    if (auto setting = query_driver_setting(d_.spec_library)) {
        // Forcing a terminator into the last byte bounds the length scan that string_view makes on
        // the next line.
        setting->DeviceName[sizeof setting->DeviceName - 1] = '\0';
        copy_device_name(d_, host::ansi_to_utf16(std::string_view(setting->DeviceName)));
    }
    return 1;
}

}  // namespace m3::gdrv
