/*
 * Copies, moves and creates files and directories named by drive paths, which are first turned
 * into host paths; a path that cannot be turned is a failure. Copying writes a temporary file and
 * renames it into place, and errno values are then reduced to the copy result codes. Moving tries
 * a plain rename and falls back to copy and delete when source and destination lie on different
 * file systems. Directory creation works from the deepest level upwards and recurses just where a
 * parent is missing.
 */
#include "bandconv/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/paths.h"

namespace bandconv {
namespace fs = std::filesystem;

namespace {

// A full disk, an exhausted quota and a lack of memory share one code; other errors become the
// general failure.
std::int32_t copy_result(int error) {
    return error == ENOSPC || error == EDQUOT || error == ENOMEM ? kCopyNoSpace : kCopyFailed;
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    // A negative value marks a failed open or a descriptor that close() has already given up.
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // The result of close, which can be the first to report a full disk.
    int close() {
        const int result = ::close(fd_);
        // Cleared even when close reports an error, so the destructor does not close a number that
        // may by then belong to another file.
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Copies the bytes into a temporary beside the destination and renames it over the
// destination, so a failure leaves the destination as it was. 0 or an errno value.
int copy_bytes(const fs::path& from, const fs::path& to) {
    Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return errno;
    struct stat info{};
    if (fstat(in.get(), &info) != 0) return errno;
    fs::path temporary = to;
    // For "out.txt" in process 4711 this gives "out.txt.copy-4711". It lies in the destination's
    // directory, since rename cannot cross file systems.
    temporary += ".copy-" + std::to_string(::getpid());
    Descriptor out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 0777));
    if (out.get() < 0) return errno;
    int error = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0) break;
        for (ssize_t done = 0; done < got && error == 0;) {
            // A write may take fewer bytes than offered: if 40000 of 65536 are taken, the next
            // round offers the remaining 25536.
            const ssize_t put = ::write(out.get(), buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) error = errno;
            else done += put;
        }
        if (error != 0) break;
    }
    // Must come before the rename, so that a late write error still keeps the old destination. An
    // earlier error is not overwritten.
    if (out.close() != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), to.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temporary.c_str());
    return error;
}

}  // namespace

std::int32_t copy_file(std::u16string_view source, std::u16string_view destination) {
    const auto from = host::to_host_path(source);
    const auto to = host::to_host_path(destination);
    if (!from || !to) return kCopyFailed;
    std::error_code error;
    if (!fs::is_regular_file(*from, error)) return kCopyFailed;
    // Catches the same file reached under two names, such as through a link. A destination that
    // does not exist yet passes.
    if (fs::equivalent(*from, *to, error)) return kCopyFailed;
    if (fs::is_directory(*to, error)) return kCopyFailed;
    const int failure = copy_bytes(*from, *to);
    return failure == 0 ? kCopied : copy_result(failure);
}

std::int32_t move_file(std::u16string_view source, std::u16string_view destination) {
    const auto from = host::to_host_path(source);
    const auto to = host::to_host_path(destination);
    if (!from || !to) return kCopyFailed;
    std::error_code error;
    // Tested beforehand because a rename would silently replace an existing file.
    if (!fs::exists(*from, error) || fs::exists(*to, error)) return kCopyFailed;
    fs::rename(*from, *to, error);
    if (!error) return kCopied;
    // The rename error is compared first, since is_regular_file then reuses the variable.
    // Directories are not moved across file systems.
    if (error != std::errc::cross_device_link || !fs::is_regular_file(*from, error)) return kCopyFailed;
    const std::int32_t copied = copy_file(source, destination);
    if (copied != kCopied) return copied;
    fs::remove(*from, error);
    return kCopied;
}

bool create_full_path(std::u16string_view directory) {
    const auto path = host::to_host_path(directory);
    if (!path) return false;
    std::error_code error;
    if (fs::create_directory(*path, error)) return true;
    // create_directory answers false without an error when the name exists, which may also be a
    // plain file.
    if (!error) return fs::is_directory(*path, error);  // it was there already
    if (error != std::errc::no_such_file_or_directory) return false;
    const std::size_t cut = directory.find_last_of(u'\\');
    // Stops at the drive: "C:\a" has its last backslash at 2 and is refused, while "C:\a\b" has it
    // at 4 and goes on with "C:\a".
    if (cut == std::u16string_view::npos || cut < 4) return false;
    if (!create_full_path(directory.substr(0, cut))) return false;
    error.clear();
    fs::create_directory(*path, error);
    // Asks for the directory itself, because the create also answers false if someone else made it
    // meanwhile.
    return !error && fs::is_directory(*path, error);
}

}  // namespace bandconv
