/*
 * Wraps the POSIX calls behind job files and file ports: a descriptor that closes itself, a
 * mapping from errno to platform codes, and a write loop that carries on after short writes.
 */
#include "file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/last_error.h"
#include "spooler/errors.h"

namespace spooler::detail {

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

// Call it only after a failure: an err of 0 falls to the default and comes back as
// kErrorWriteFault, not as success.
std::uint32_t error_from_errno(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return kErrorDiskFull;
        case ENOENT:
        case ENOTDIR:
            return host::kErrorPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ELOOP:
            return host::kErrorAccessDenied;
        case ENOMEM:
            return host::kErrorNotEnoughMemory;
        case ENXIO:
        case ENODEV:
        case EAGAIN:
            return kErrorNotReady;
        case EPIPE:
            return kErrorBrokenPipe;
        default:
            return kErrorWriteFault;
    }
}

std::uint32_t write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return error_from_errno(errno);
        }
        // No progress and no errno to report; going round again could loop forever.
        if (n == 0) {
            return kErrorWriteFault;
        }
        // If 300 of 1000 bytes were taken, the span now covers the last 700 for the next round.
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return 0;
}

UniqueFd create_job_file(const std::filesystem::path& path, std::uint32_t& error) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
    error = fd ? 0 : error_from_errno(errno);
    return fd;
}

}  // namespace spooler::detail
