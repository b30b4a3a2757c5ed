/*
 * Creates folders and opens, reads, writes and copies regular files named by drive paths, on top
 * of POSIX descriptors. Paths pass through to_host_path first, and failed system calls are
 * translated by error_from_errno into the thread's last error. A File owns one descriptor until it
 * is destroyed or moved from. Its reads and writes loop until the whole span is done or an error
 * stops them.
 */
#include "host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "host/last_error.h"
#include "host/paths.h"

namespace host {
namespace {

// Call this straight after the failed call, before anything else can change errno. The false
// result lets callers return it directly.
bool fail_with_errno() {
    set_last_error(error_from_errno(errno));
    return false;
}

// With an offset, pwrite leaves the file position alone; without one, the bytes go to the current
// position and advance it. On failure, part of the data may already be written.
bool write_all(int fd, std::span<const std::uint8_t> bytes, std::optional<off_t> offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = offset ? ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                            *offset + static_cast<off_t>(done))
                                 : ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return fail_with_errno();
        }
        // Without this case a write that makes no progress would loop forever.
        if (n == 0) {
            set_last_error(kErrorDiskFull);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::uint32_t error_from_errno(int error) noexcept {
    switch (error) {
        case 0: return kErrorSuccess;
        case ENOENT: return kErrorFileNotFound;
        case ENOTDIR: return kErrorPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return kErrorAccessDenied;
        case ENOMEM: return kErrorNotEnoughMemory;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return kErrorDiskFull;
        case EEXIST: return kErrorAlreadyExists;
        case ENAMETOOLONG: return kErrorInvalidName;
        // Unlisted errors still need a failure code, so that only 0 reads as success.
        default: return kErrorAccessDenied;
    }
}

bool create_directory(std::u16string_view drive_path) {
    const auto path = to_host_path(drive_path);
    if (!path) {
        return false;
    }
    if (::mkdir(path->c_str(), 0755) == 0) {
        return true;
    }
    // For mkdir this means a missing parent, so the table's file-not-found code would mislead.
    if (errno == ENOENT) {
        set_last_error(kErrorPathNotFound);
        return false;
    }
    return fail_with_errno();
}

// The source is read completely into memory before the target is touched, so a failed read leaves
// the target as it was.
bool copy_file(std::u16string_view from, std::u16string_view to) {
    const auto bytes = read_file(from);
    return bytes && write_file(to, bytes->data(), bytes->size());
}

std::optional<File> File::open(std::u16string_view drive_path, Disposition disposition, Access access) {
    const auto path = to_host_path(drive_path);
    if (!path) {
        return std::nullopt;
    }
    // O_NOFOLLOW makes the open fail when the last component is a symbolic link, and O_CLOEXEC
    // keeps the descriptor out of programs started later.
    int flags = O_CLOEXEC | O_NOFOLLOW | (access == Access::ReadWrite ? O_RDWR : O_RDONLY);
    if (disposition == Disposition::CreateAlways) {
        flags |= O_CREAT | O_TRUNC;
    }
    const int fd = ::open(path->c_str(), flags, 0644);
    if (fd < 0) {
        if (errno == ENOENT && disposition == Disposition::CreateAlways) {
            set_last_error(kErrorPathNotFound);  // the folder is missing
            return std::nullopt;
        }
        fail_with_errno();
        return std::nullopt;
    }
    struct stat info {};
    // A read-only open also succeeds on a directory, so the type is checked here. No File owns the
    // descriptor yet, hence the explicit close.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        set_last_error(kErrorAccessDenied);
        return std::nullopt;
    }
    return File(fd);
}

// The source is left with -1, which its destructor skips, so the descriptor is closed once.
File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept {
    // A self-move would otherwise close the descriptor it is meant to keep.
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

File::~File() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool File::write(std::span<const std::uint8_t> bytes) { return write_all(fd_, bytes, std::nullopt); }

bool File::write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    return write_all(fd_, bytes, static_cast<off_t>(offset));
}

// Fills the whole span or fails. Asking for 10 bytes at offset 95 of a 100-byte file copies 5,
// then meets the end and returns false with the end-of-file error.
bool File::read_at(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return fail_with_errno();
        }
        if (n == 0) {
            set_last_error(kErrorHandleEof);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::uint64_t> File::size() {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        fail_with_errno();
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

bool File::seek_to_end() { return ::lseek(fd_, 0, SEEK_END) >= 0 || fail_with_errno(); }

}  // namespace host
