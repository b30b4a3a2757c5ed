#pragma once
// Files and directories on drive paths, for modules that keep files open while they
// write them (whole-file reads and writes are in host/paths.h). Every failure sets the
// platform's last error the way callers compare it: 2 or 3 for a missing file or
// folder, 5 for no access, 8 for no memory, 112 for a full disk, 183 for a folder that
// is already there.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "host/api.h"

namespace host {

// The platform's code for a POSIX errno value.
HOST_API std::uint32_t error_from_errno(int error) noexcept;

// Creates one folder; its parent must exist (else last error 3).
HOST_API bool create_directory(std::u16string_view drive_path);

// Copies a file, replacing the target; a failed copy leaves no partial target.
HOST_API bool copy_file(std::u16string_view from, std::u16string_view to);

// An open file. Writes go at the current position; a short write is a failure.
class HOST_API File {
public:
    enum class Disposition { CreateAlways, OpenExisting };
    enum class Access { Read, ReadWrite };

    static std::optional<File> open(std::u16string_view drive_path, Disposition disposition, Access access);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool write(std::span<const std::uint8_t> bytes);
    bool write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Reads exactly bytes.size() bytes at `offset`; false (last error 38) when the file ends first.
    bool read_at(std::uint64_t offset, std::span<std::uint8_t> bytes);
    std::optional<std::uint64_t> size();
    bool seek_to_end();

private:
    explicit File(int descriptor) : fd_(descriptor) {}
    int fd_ = -1;
};

inline constexpr std::uint32_t kErrorHandleEof = 38;

}  // namespace host
