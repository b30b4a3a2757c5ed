#pragma once
// The drive-letter file namespace.
//
// Modules see paths in drive-letter form with backslashes ("C:\WINDOWS\system32\...").
// Every drive letter maps to a folder of one host root directory: "C:\a\b" is
// <root>/C/a/b. Names match without regard to ASCII case, as on the platform the
// modules were written for. Nothing reaches outside the root: a path that climbs above
// its drive with ".." or leaves the root through a symbolic link is refused.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/api.h"

namespace host {

// The root directory: set_root_directory, else $M3_ROOT, else the build's root image.
HOST_API std::filesystem::path root_directory();
HOST_API void set_root_directory(const std::filesystem::path& root);

// "C:\WINDOWS\system32" unless a test sets another one (no trailing backslash).
HOST_API std::u16string system_directory();
HOST_API void set_system_directory(std::u16string_view directory);
// The printer-driver directory: the system directory followed by
// "\spool\drivers\w32x86\3\" (with the trailing backslash).
HOST_API std::u16string driver_directory();

// Maps a drive path to the host file system; nullopt (last error set) when it is not a
// drive path ("X:\..." or "X:/..."), climbs above its drive, or leaves the root.
// Existing components are matched case-insensitively; missing ones are kept as given.
HOST_API std::optional<std::filesystem::path> to_host_path(std::u16string_view drive_path);
// The sandbox rule every tool applies to the host root: true when `host_path`, with every
// symbolic link along it resolved, lies inside `root` (resolved the same way).
HOST_API bool stays_inside(const std::filesystem::path& root, const std::filesystem::path& host_path);
// The drive path of a host path inside the root, or nullopt.
HOST_API std::optional<std::u16string> to_drive_path(const std::filesystem::path& host_path);

// A path split the way the platform's run-time library splits it: drive "C:",
// directory "\dir\sub\" (with its trailing backslash), name, extension ".ext".
struct PathParts {
    std::u16string drive;
    std::u16string directory;
    std::u16string name;
    std::u16string extension;
};
HOST_API PathParts split_path(std::u16string_view path);

// Case-insensitive comparison of file names (ASCII letters fold).
HOST_API bool same_file_name(std::u16string_view a, std::u16string_view b) noexcept;

// Whole-file services on drive paths. Reads fail for a missing or unreadable file;
// writes replace the file through a temporary, so a failed write leaves no partial file.
HOST_API std::optional<std::vector<std::uint8_t>> read_file(std::u16string_view drive_path);
HOST_API bool write_file(std::u16string_view drive_path, const void* data, std::size_t size);
HOST_API bool file_exists(std::u16string_view drive_path);

}  // namespace host
