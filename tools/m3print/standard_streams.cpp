/*
 * Copies standard input into a temporary file, so that code wanting a file name can read a piped
 * photo. The file is created and registered for removal on a signal in one step, then handed to a
 * SpooledInput before the first read, so each later failure also deletes it through the
 * destructor. Input that is empty or too large ends as an error.
 */
#include "standard_streams.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "signal_cleanup.h"

namespace m3print {
namespace {
// Far above any photo the decoders take; stops an endless input such as /dev/zero.
constexpr std::uintmax_t kMaxPhotoBytes = std::uintmax_t{512} << 20;
}  // namespace

host::Result<SpooledInput> SpooledInput::from_stdin() {
    // Made and registered in one step, so that an interruption removes it too.
    int fd = -1;
    int made_errno = 0;
    const auto made = make_removed_on_signal([&]() -> std::optional<std::filesystem::path> {
        std::string name = (std::filesystem::temp_directory_path() / "m3print-stdin-XXXXXX").string();
        fd = ::mkstemp(name.data());
        // Saved at once, since later calls may change errno before the message is built.
        made_errno = errno;
        if (fd < 0) return std::nullopt;
        return std::filesystem::path(name);
    });
    if (!made) {
        return host::Error{"standard input: cannot make a temporary file: " + std::string(std::strerror(made_errno))};
    }
    SpooledInput spooled{*made};
    char buffer[65536];
    std::uintmax_t total = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const std::string why = std::strerror(errno);
            ::close(fd);
            return host::Error{"standard input: " + why};
        }
        // A write may take only part of the piece: if 4096 of 65536 bytes go out, the next round
        // offers the remaining 61440.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(fd, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                const std::string why = std::strerror(errno);
                ::close(fd);
                return host::Error{"standard input: cannot keep the photo: " + why};
            }
            done += put;
        }
        total += static_cast<std::uintmax_t>(got);
        // Tested after the write, so the file can pass the limit by up to one buffer; exactly
        // 536870912 bytes is still accepted.
        if (total > kMaxPhotoBytes) {
            ::close(fd);
            return host::Error{"standard input: more than 512 MB, which is no photo m3print can print"};
        }
    }
    ::close(fd);
    if (total == 0) return host::Error{"standard input: no photo (it was empty)"};
    return spooled;
}

SpooledInput::~SpooledInput() {
    // Empty after a move, so only the last holder deletes the file.
    if (!file_.empty()) {
        std::error_code ec;
        std::filesystem::remove(file_, ec);
        forget_on_signal(file_);
    }
}

}  // namespace m3print
