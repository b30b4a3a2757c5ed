/*
 * Builds the paths of a job's spool files and creates their folder, climbing to missing parents
 * where needed.
 */
#include "spool_directory.h"

#include <cstdint>
#include <cstdio>

#include "host/codepage.h"
#include "host/files.h"
#include "host/last_error.h"

namespace m3::gdrv {
namespace {

constexpr std::size_t kShortestCreatablePath = 4;  // "c:\x"

std::u16string job_file_path(std::u16string_view directory, std::uint32_t job_id, const char* extension) {
    char name[32];
    // Five digits are a minimum: job 42 gives VQE00042.SPL and job 123456 gives VQE123456.SPL.
    std::snprintf(name, sizeof name, "VQE%05u.%s", static_cast<unsigned>(job_id), extension);
    std::u16string path(directory);
    path += host::ansi_to_utf16(name);
    return path;
}

}  // namespace

std::u16string spool_directory() {
    std::u16string path(kSpoolBaseDirectory);
    path += u"spool\\";
    return path;
}

// Tries the folder itself first and climbs only when the path is not found. With c:\a missing,
// c:\a\b fails, c:\a is made, and the last line then makes c:\a\b.
bool create_directory_with_parents(std::u16string_view path) {
    while (!path.empty() && path.back() == u'\\') {
        path.remove_suffix(1);
    }
    // This also ends the recursion: cutting c:\a at its backslash leaves "c:", which is too short
    // to create.
    if (path.size() < kShortestCreatablePath) {
        host::set_last_error(host::kErrorPathNotFound);
        return false;
    }
    if (host::create_directory(path) || host::last_error() == host::kErrorAlreadyExists) {
        return true;
    }
    if (host::last_error() != host::kErrorPathNotFound) {
        return false;
    }
    const std::size_t cut = path.rfind(u'\\');
    if (cut == std::u16string_view::npos || !create_directory_with_parents(path.substr(0, cut))) {
        return false;
    }
    return host::create_directory(path) || host::last_error() == host::kErrorAlreadyExists;
}

std::u16string spool_file_path(std::u16string_view directory, std::uint32_t job_id) {
    return job_file_path(directory, job_id, "SPL");
}

std::u16string shadow_file_path(std::u16string_view directory, std::uint32_t job_id) {
    return job_file_path(directory, job_id, "SHD");
}

}  // namespace m3::gdrv
