#pragma once
// The folder the metafile modes keep a job's files in, and how it is made.
#include <string>
#include <string_view>

namespace m3::gdrv {

// The base folder handed to the playback module, and the spool folder inside it (both
// with a trailing backslash).
inline constexpr std::u16string_view kSpoolBaseDirectory = u"c:\\windows\\";
std::u16string spool_directory();

// Creates a folder and any missing parents. A folder that is already there counts as
// made; a path shorter than 4 characters is never created. On failure the platform's
// last error says why.
bool create_directory_with_parents(std::u16string_view path);

// "VQE%05d.SPL" and "VQE%05d.SHD" in a folder given with its trailing backslash.
std::u16string spool_file_path(std::u16string_view directory, std::uint32_t job_id);
std::u16string shadow_file_path(std::u16string_view directory, std::uint32_t job_id);

}  // namespace m3::gdrv
