/*
 * Finishes a metafile document by getting its spool and shadow files into place and then calling
 * the playback module. From version 5.0 on, the job's own files only need completing; below that,
 * they are copied from the spooler's folder under the same job id. The playback module receives no
 * file paths, only the job id, flags and a base folder.
 */
#include "handoff.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Core2k/Graphics/spooler_port.h"
#include "common/emf_spool.h"
#include "host/codepage.h"
#include "host/files.h"
#include "host/modules.h"
#include "host/paths.h"
#include "job_files.h"
#include "output_mode.h"
#include "spool_directory.h"

namespace m3::gdrv {
namespace {

constexpr std::uint32_t kNtVersion50 = 0x50000;

std::u16string spooler_file(std::u16string_view directory, std::uint32_t job_id, const char* extension) {
    char name[32];
    // Pads the id to at least five digits, so job 42 gives \00042.spl. The leading backslash is
    // why the source folder is stripped of trailing ones.
    std::snprintf(name, sizeof name, "\\%05u.%s", static_cast<unsigned>(job_id), extension);
    return std::u16string(directory) + host::ansi_to_utf16(name);
}

// The older platforms leave the job's metafiles in the spooler's own folder: take copies.
bool copy_spooler_files(DeviceInstance& d) {
    std::u16string source = spooler_port().default_spool_directory().value_or(host::system_directory() +
                                                                               u"\\spool\\Printers");
    while (!source.empty() && source.back() == u'\\') {
        source.pop_back();
    }
    const std::u16string target = spool_directory();
    const std::u16string spool_copy = spool_file_path(target, d.job_id);
    // The target folder is made only after a first copy fails, and the copy is then tried once
    // more. The shadow file goes second, when the folder is known to exist.
    if (!host::copy_file(spooler_file(source, d.job_id, "spl"), spool_copy)) {
        if (!create_directory_with_parents(target) ||
            !host::copy_file(spooler_file(source, d.job_id, "spl"), spool_copy)) {
            return false;
        }
    }
    return host::copy_file(spooler_file(source, d.job_id, "shd"), shadow_file_path(target, d.job_id));
}

void call_playback_module(const DeviceInstance& d) {
    const host::ModuleHandle module = host::load_module(host::driver_directory() + u"VQEMF.DLL");
    if (module == nullptr) {
        return;
    }
    if (auto print = host::find_export_as<QZWPrintEMFFn>(module, "QZWPrintEMF")) {
        MetafileHandoff record{};
        record.JobId = d.job_id;
        record.Flags = kHandoffFlagDefault;
        const std::string base = host::utf16_to_ansi(kSpoolBaseDirectory);
        // Copying at most the field size less one leaves the last byte zero from the
        // initialisation, so the text stays terminated.
        std::memcpy(record.SpoolBaseDirectory, base.data(), std::min(base.size(), kHandoffDirectorySize - 1));
        print(&record, 0);
    }
    host::free_module(module);
}

}  // namespace

bool hand_off_document(DeviceInstance& d) {
    if (d.platform_version >= kNtVersion50) {
        if (!complete_job_files(d)) {
            return false;
        }
    } else if (!copy_spooler_files(d)) {
        // A failed copy skips playback but still ends the document as a success.
        return true;
    }
    call_playback_module(d);
    return true;
}

}  // namespace m3::gdrv
