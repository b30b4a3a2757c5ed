/*
 * Carries a print job from document start to document end, with its state in the flags and page
 * count of the device instance. start_doc resets that state and describes the job; the first
 * raster page binds the command library and sends the job record. Bands go to the library through
 * deliver_band, and send_page closes the page by having it converted and emitting the stream
 * pieces in order. end_doc emits the job's end and unloads the library. The two EMF modes leave
 * start_page and send_page early, without touching the library.
 */
#include "job_lifecycle.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "command_library.h"
#include "common/driver_setting.h"
#include "geometry.h"
#include "host/codepage.h"
#include "host/last_error.h"
#include "host/version.h"
#include "job_output.h"
#include "spec_library.h"
#include "spooler_port.h"

namespace m3::gdrv {
namespace {

constexpr std::size_t kTitleUnits = 127;
// One less than the 32 units of the devmode's name field, so a terminating zero fits.
constexpr std::size_t kDeviceNameUnits = 31;
constexpr std::uint16_t kDriverWritesTwo = 2;

DeviceInstance* validated(SURFOBJ* surface) {
    DeviceInstance* d = instance_of(surface);
    if (d == nullptr) {
        host::set_last_error(host::kErrorInvalidParameter);
    }
    return d;
}

bool contains_emf(std::u16string_view datatype) { return datatype.find(u"EMF") != std::u16string_view::npos; }

// The old text is released before the new one is copied, so `text` must not point into the field's
// own string. Null text counts as success; false means the copy could not be made.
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
        // A job the spooler cannot describe is no failure: it is taken as raw and credited to the
        // current user. If that is unknown too, user_name stays as it was.
        d.datatype_is_raw = 1;
        if (auto user = spooler_port().current_user()) {
            return replace_text(d, d.user_name, user->c_str());
        }
        return true;
    }
    // A datatype such as "NT EMF 1.008" gives 0 and "RAW" gives 1. The search is case-sensitive.
    d.datatype_is_raw = contains_emf(job->datatype) ? 0 : 1;
    return replace_text(d, d.user_name, job->user_name ? job->user_name->c_str() : nullptr);
}

void start_job_sequence(DeviceInstance& d) {
    // When the library cannot be bound, the job record is skipped and nothing is reported to the
    // caller; the page still starts.
    if (bind_command_library(d)) {
        call_set_job_info(d, job_page_info(d, false));
    }
}

void start_page_sequence(DeviceInstance& d) { call_set_page_info(d, job_page_info(d, true)); }

void end_job_sequence(DeviceInstance& d) {
    // The closing piece has to be emitted while the library is still loaded.
    emit_stream_piece(d, "GetJobEnd", kStreamPieceBufferSize);
    unload_command_library(d);
}

std::size_t image_buffer_size(const DeviceInstance& d) {
    const JobPageInfo page = job_page_info(d, true);
    // A negative size is raised to 0 first, since converting it to size_t would give a huge
    // number. An image of 640 x 480 asks for 640 * 480 * 2 + 1 = 614401 bytes.
    const auto w = static_cast<std::size_t>(std::max(page.ImageSize16.Width, 0));
    const auto h = static_cast<std::size_t>(std::max(page.ImageSize16.Height, 0));
    return w * h * 2 + 1;
}

void copy_device_name(DeviceInstance& d, std::u16string_view name) {
    char16_t* field = d.devmode.Public.dmDeviceName;
    // Clearing the whole field first removes the tail of a longer earlier name and leaves the
    // terminator in place after at most 31 copied units.
    std::fill(field, field + 32, u'\0');
    const std::size_t n = std::min(name.size(), kDeviceNameUnits);
    std::copy_n(name.data(), n, field);
}

}  // namespace

std::uint32_t platform_version() {
    const host::VersionInfo v = host::version_info();
    // Major version in the high word, minor in the low: 6.1 becomes 0x00060001. Any platform other
    // than NT gives 0.
    return v.platform_id == host::kPlatformNt ? (v.major << 16) | v.minor : 0;
}

// Builds the record sent to the library both for the job and for each page. With page_record false
// the extent, area and image sizes stay zero from the initializer; the remaining fields are filled
// either way from the devmode and the document name.
JobPageInfo job_page_info(const DeviceInstance& d, bool page_record) {
    const PublicDevmode& pub = d.devmode.Public;
    const PrivateDevmode& priv = d.devmode.Private;
    JobPageInfo r{};
    r.SpecVersion = pub.dmSpecVersion;
    if (page_record) {
        r.DeviceExtent = SizePair{d.page_width, d.page_height};
        const PaperPoint src = paper_group(d.paper, priv.Frame)[kPaperImageSize];
        const PaperPoint img = paper_group(d.output_paper, priv.Frame)[kPaperImageSize];
        r.SourceArea = SizePair{src.x, src.y};
        r.SourceArea16 = SizePair{round_up_16(src.x), round_up_16(src.y)};
        r.ImageSize = SizePair{img.x, img.y};
        r.ImageSize16 = SizePair{round_up_16(img.x), round_up_16(img.y)};
        // Both paper records exist: an instance is not made without them.
        r.FittedSize = fitted_size(r.SourceArea, r.ImageSize, priv.Frame);
    }
    r.MediaType = pub.dmMediaType;
    r.XResolution = pub.dmPrintQuality;
    r.YResolution = pub.dmYResolution;
    r.Orientation = pub.dmOrientation;
    r.PaperSize = pub.dmPaperSize;
    r.PaperLength = pub.dmPaperLength;
    r.PaperWidth = pub.dmPaperWidth;
    r.OutputPaperSize = priv.OutputPaperSize;
    r.OutputPaperLength = priv.OutputPaperLength;
    r.OutputPaperWidth = priv.OutputPaperWidth;
    r.Scale = pub.dmScale;
    r.Copies = pub.dmCopies;
    r.Collate = pub.dmCollate;
    r.DefaultSource = pub.dmDefaultSource;
    r.PrintQuality = pub.dmPrintQuality;
    r.Color = pub.dmColor;
    r.Duplex = pub.dmDuplex;
    r.PrintKind = priv.PrintKind;
    r.Metric = priv.Metric;
    r.AspectRatio = priv.AspectRatio;
    r.NupSetting = priv.NupSetting;
    r.NupOrder = priv.NupOrder;
    r.Align = priv.Align;
    r.Frame = priv.Frame;
    r.PageOrder = priv.PageOrder;
    r.Reserved33 = 0;
    r.Reserved34 = kDriverWritesTwo;
    r.Reserved35 = kDriverWritesTwo;
    r.CommentMode = kDriverWritesTwo;
    r.MirrorPrint = priv.MirrorPrint;
    r.Preview = priv.Preview;
    r.PreviewPage = priv.PreviewPage;
    r.UseEMF = static_cast<std::int16_t>(priv.UseEMF);
    if (d.document_name != nullptr) {
        // Stops at the name's end or after 127 units, so a longer name is cut. The units not
        // written stay zero.
        for (std::size_t i = 0; i < kTitleUnits && d.document_name[i] != 0; ++i) {
            r.DocumentTitle[i] = d.document_name[i];
        }
    }
    return r;
}

int start_doc(SURFOBJ* surface, const char16_t* document_name, std::uint32_t job_id) {
    DeviceInstance* d = validated(surface);
    if (d == nullptr) {
        return 0;
    }
    set_current_surface(*d, nullptr);
    d->flags |= kDocStarted;
    // With kResetInDoc set, this call continues the running document: the page count, name and job
    // id are kept.
    if ((d->flags & kResetInDoc) != 0) {
        if (d->page_count == 0) {
            // Bits are only added here, and only before the first page is counted; a new document
            // assigns the word afresh below.
            d->mode_word |= d->devmode.Private.UseEMF;
        }
        return 1;
    }
    d->page_count = 0;
    d->flags &= ~(kJobOpen | kPageOpen);
    if (!replace_text(*d, d->document_name, document_name)) {
        return 0;
    }
    // Stored before describe_job, which looks the job up by this id.
    d->job_id = job_id;
    if (!describe_job(*d)) {
        return 0;
    }
    d->platform_version = platform_version();
    d->mode_word = d->devmode.Private.UseEMF;
    return 1;
}

int start_page(SURFOBJ* surface) {
    DeviceInstance* d = validated(surface);
    if (d == nullptr) {
        return 0;
    }
    set_current_surface(*d, nullptr);
    if ((d->flags & kAborted) != 0) {
        return 0;
    }
    if (surface->bits != nullptr && surface->scan0 != nullptr && surface->stride != 0 &&
        surface->type == ENG_SURFACE_BITMAP) {
        std::memset(surface->bits, 0xFF, surface->bits_size);
    }
    if (emf_record_mode(*d)) {
        // The page's metafile is recorded by the metafile writer, which is not part of
        // this driver yet: the page counts, nothing is recorded.
        ++d->page_count;
        // Leaves the page open so that send_page gets as far as resetting the band position.
        d->flags |= kPageOpen;
        return 1;
    }
    // Pages are counted but not marked open, so send_page returns at its first flag test.
    if (emf_passthrough_mode(*d)) {
        ++d->page_count;
        return 1;
    }
    // A repeated start before the page is sent succeeds without counting the page twice or sending
    // its record again.
    if ((d->flags & kPageOpen) != 0) {
        return 1;
    }
    if (d->page_count == 0 && (d->flags & kJobOpen) == 0) {
        d->flags |= kJobOpen;
    }
    if (d->page_count == 0 || (d->flags & kResetInDoc) != 0) {
        // The job record goes out before the first page only. A page that follows a reset inside
        // the document just clears the flag, and the library stays bound.
        if (d->page_count == 0) {
            start_job_sequence(*d);
        }
        d->flags &= ~kResetInDoc;
    }
    d->flags |= kPageOpen;
    // Counted at the start, so while the first page is being ended page_count is 1, which
    // end_page_sequence relies on.
    ++d->page_count;
    start_page_sequence(*d);
    return 1;
}

void deliver_band(DeviceInstance& d, const SURFOBJ& band) {
    // Without a bound library the band is dropped silently.
    if (d.command_library == nullptr) {
        return;
    }
    BandInfo info{};
    info.Width = band.size.cx;
    info.Height = band.size.cy;
    info.Stride = band.size.cx * 3;
    info.Bits = band.scan0;
    call_cache_band_data(d, info);
}

bool end_page_sequence(DeviceInstance& d) {
    const PrivateDevmode& priv = d.devmode.Private;
    // With Preview at 1, a PreviewPage of 1 shows the preview on every page; any other value shows
    // it on the first page only.
    if (priv.Preview == 1 && (priv.PreviewPage == 1 || d.page_count == 1)) {
        auto answer = call_show_preview(d);
        // No answer counts as consent. A cancel sets kAborted, which makes later start_page calls
        // return 0, and nothing of this page is emitted.
        if (answer && *answer == kPreviewCancelled) {
            d.flags |= kAborted;
            unload_command_library(d);
            return false;
        }
    }
    // Conversion comes before the pieces are emitted. The order is then job header (first page
    // only), page header, image data, page end, and a flush for each page.
    call_convert_page_data(d);
    if (d.page_count == 1) {
        emit_stream_piece(d, "GetJobHeader", kStreamPieceBufferSize);
    }
    emit_stream_piece(d, "GetPageHeader", kStreamPieceBufferSize);
    if (d.command_library != nullptr) {
        emit_stream_piece(d, "GetImageData", image_buffer_size(d));
    }
    emit_stream_piece(d, "GetPageEnd", kStreamPieceBufferSize);
    flush_output(d);
    return true;
}

int send_page(SURFOBJ* surface) {
    DeviceInstance* d = validated(surface);
    if (d == nullptr) {
        return 0;
    }
    set_current_surface(*d, nullptr);
    // Nothing is open to send, as after a pass-through start, and that counts as success.
    if ((d->flags & kPageOpen) == 0) {
        return 1;
    }
    // Cleared before the mode tests, so the page is closed whichever way the call ends.
    d->flags &= ~kPageOpen;
    if (emf_record_mode(*d)) {
        d->band_x = 0;
        d->band_y = 0;
        return 1;
    }
    if (emf_passthrough_mode(*d)) {
        return 1;
    }
    // The result is not passed on: a cancelled preview still returns 1 here, and the abort shows
    // at the next start_page.
    end_page_sequence(*d);
    return 1;
}

int end_doc(SURFOBJ* surface, std::uint32_t /*flags*/) {
    DeviceInstance* d = validated(surface);
    if (d == nullptr) {
        return 0;
    }
    set_current_surface(*d, nullptr);
    if (!raster_mode(*d)) {
        // The metafile hand-off belongs to the spool-file writer, which is not part of
        // this driver yet; the document ends without output.
        return 1;
    }
    // kJobOpen is set by the first raster page, so a document without pages emits no job end.
    if ((d->flags & kJobOpen) != 0) {
        end_job_sequence(*d);
    }
    flush_output(*d);
    d->flags &= ~(kDocStarted | kJobOpen | kResetInDoc);
    if (auto setting = query_driver_setting(d->spec_library)) {
        // The terminator is forced because string_view measures the name by searching for a zero
        // byte.
        setting->DeviceName[sizeof setting->DeviceName - 1] = '\0';
        copy_device_name(*d, host::ansi_to_utf16(std::string_view(setting->DeviceName)));
    }
    return 1;
}

}  // namespace m3::gdrv
