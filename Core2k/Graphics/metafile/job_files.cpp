/*
 * Keeps a metafile job's two files on disk from its first page to its end. prepare_spool_directory
 * comes first, since the other steps build their paths from the folder it stores, and
 * create_job_files must precede append_page and complete_job_files, which open existing files
 * only. No file handle is kept in the instance; each call opens what it needs by job id.
 */
#include "job_files.h"

#include <cstring>

#include "Core2k/Graphics/spooler_port.h"
#include "common/emf_spool.h"
#include "error_message.h"
#include "host/files.h"
#include "host/last_error.h"
#include "job_file_format.h"
#include "spool_directory.h"

namespace m3::gdrv {
namespace {

using host::File;

// The view borrows the instance's string, so it must not be held across prepare_spool_directory,
// which releases that string. A null folder gives an empty view.
std::u16string_view directory_of(const DeviceInstance& d) {
    return d.spool_directory != nullptr ? std::u16string_view(d.spool_directory) : std::u16string_view();
}

// Reads the last error, so it must run before another system call can replace it. The result is
// false each time, because show_file_error returns 0.
bool failed(DeviceInstance& d) { return show_file_error(d, host::last_error()) != 0; }

// An empty string counts as absent, which lets first_of move on to the next source.
Text instance_text(const char16_t* text) {
    return text != nullptr && text[0] != u'\0' ? Text(text) : std::nullopt;
}

// Each step drops one source: with the first absent and the next two "A" and "B", the result is
// "A".
template <typename... Texts>
Text first_of(const Text& first, const Texts&... rest) {
    if (first) {
        return first;
    }
    if constexpr (sizeof...(rest) > 0) {
        return first_of(rest...);
    } else {
        return std::nullopt;
    }
}

bool write_new(DeviceInstance& d, const std::u16string& path, std::span<const std::uint8_t> bytes) {
    auto file = File::open(path, File::Disposition::CreateAlways, File::Access::ReadWrite);
    return (file && file->write(bytes)) || failed(d);
}

}  // namespace

bool prepare_spool_directory(DeviceInstance& d) {
    std::u16string directory = spool_directory();
    if (!create_directory_with_parents(directory)) {
        return failed(d);
    }
    heap_release(d, d.spool_directory);
    d.spool_directory = heap_copy(d, directory.c_str());
    if (d.spool_directory == nullptr) {
        return show_file_error(d, host::kErrorNotEnoughMemory) != 0;
    }
    return true;
}

bool create_job_files(DeviceInstance& d) {
    const auto job = spooler_port().job_details(d.printer, d.job_id);
    const auto printer = spooler_port().printer_details(d.printer);
    const SpoolerPort::JobDetails no_job;
    const SpoolerPort::PrinterDetails no_printer;
    // Details the spooler cannot give are replaced by default ones, so the files are still made
    // from the fallbacks. The two defaults must outlive these references.
    const auto& j = job ? *job : no_job;
    const auto& p = printer ? *printer : no_printer;

    // The literal at the end guarantees a value, so dereferencing `document` below is valid.
    const Text document = first_of(j.document_name, instance_text(d.document_name), Text(u"Untitled"));
    if (!write_new(d, spool_file_path(directory_of(d), d.job_id), spool_file_header(*document, p.port_name))) {
        return false;
    }
    // The preferred source differs by item: printer and driver names come first from the printer's
    // details, print processor and datatype from the job's.
    ShadowItems items{document,
                      first_of(j.user_name, instance_text(d.user_name)),
                      j.notify_name,
                      j.machine_name,
                      first_of(p.printer_name, j.printer_name),
                      first_of(p.driver_name, j.driver_name),
                      first_of(j.print_processor, p.print_processor),
                      first_of(j.datatype, p.datatype),
                      p.port_name,
                      d.devmode};
    return write_new(d, shadow_file_path(directory_of(d), d.job_id), shadow_file(items));
}

bool append_page(DeviceInstance& d, std::span<const std::uint8_t> metafile) {
    auto file = File::open(spool_file_path(directory_of(d), d.job_id), File::Disposition::OpenExisting,
                           File::Access::ReadWrite);
    if (!file || !file->seek_to_end()) {
        return failed(d);
    }
    const bool changed = std::memcmp(&d.devmode, &d.saved_devmode, sizeof(DriverDevmode)) != 0;
    if (!file->write(page_records(metafile, changed ? &d.devmode : nullptr))) {
        return failed(d);
    }
    // The saved copy moves on only after a successful write, so a change whose page failed is
    // written again with the next page.
    if (changed) {
        d.saved_devmode = d.devmode;
    }
    return true;
}

bool complete_job_files(DeviceInstance& d) {
    auto spool = File::open(spool_file_path(directory_of(d), d.job_id), File::Disposition::OpenExisting,
                            File::Access::Read);
    if (!spool) {
        return failed(d);
    }
    auto shadow = File::open(shadow_file_path(directory_of(d), d.job_id), File::Disposition::OpenExisting,
                             File::Access::ReadWrite);
    if (!shadow) {
        return failed(d);
    }
    // The header is read, patched and written back whole, which keeps the item offsets that
    // create_job_files stored.
    std::uint8_t header[kShadowHeaderSize];
    const auto spool_size = spool->size();
    if (!spool_size || !shadow->read_at(0, header)) {
        return failed(d);
    }
    const auto now = system_time_now();
    complete_shadow_header(header, now, static_cast<std::uint32_t>(*spool_size));
    return shadow->write_at(0, header) || failed(d);
}

}  // namespace m3::gdrv
