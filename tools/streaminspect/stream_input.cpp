/*
 * Reads a whole input into memory while bounding how much it accepts. read_stream_input checks
 * what kind of input it has, then reads in chunks up to an allowance. When the bytes outgrow that,
 * announced_extent parses what has arrived so far to see how far its pages reach, and the read
 * either continues with a larger allowance or fails.
 */
#include "stream_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "stream_parser.h"

namespace m3::stream {
namespace {

// Room for the page end and the end-of-job block after a page's image.
constexpr std::size_t kPageTail = 4096;

// Closes the file on each return path of the reader. Standard input is passed as not owned and
// stays open.
class Descriptor {
public:
    explicit Descriptor(int fd, bool owned) : fd_(fd), owned_(owned) {}
    ~Descriptor() {
        if (owned_ && fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
    bool owned_;
};

}  // namespace

std::size_t announced_extent(const std::vector<std::uint8_t>& bytes) {
    const Stream stream = parse_stream(bytes);
    std::size_t extent = 0;
    for (const Page& page : stream.pages) {
        std::size_t end = page.end;
        if (page.image_offset && page.tiff && page.tiff->strip_byte_count) {
            // The announced byte count reaches beyond what has been read, so a page whose image is
            // still arriving already claims its full size.
            end = std::max(end, *page.image_offset + std::size_t{*page.tiff->strip_byte_count} + kPageTail);
        }
        extent = std::max(extent, end);
    }
    return extent + kUnannouncedBytes;
}

host::Result<std::vector<std::uint8_t>> read_stream_input(const std::filesystem::path& input) {
    const bool from_stdin = input == "-";
    const std::string name = from_stdin ? std::string("standard input") : input.string();
    // A path is looked at before it is opened: opening a device or a folder is never
    // wanted, and opening a FIFO waits for its writer as any reader would.
    if (!from_stdin) {
        struct stat before {};
        if (::stat(input.c_str(), &before) != 0) return host::Error{name + ": " + std::strerror(errno)};
        if (S_ISDIR(before.st_mode)) return host::Error{name + ": is a folder, not a stream file"};
        if (!S_ISREG(before.st_mode) && !S_ISFIFO(before.st_mode)) {
            return host::Error{name + ": not a regular file or a FIFO (a device is not read)"};
        }
    }
    const int fd = from_stdin ? STDIN_FILENO : ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return host::Error{name + ": " + std::strerror(errno)};
    Descriptor file(fd, !from_stdin);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return host::Error{name + ": " + std::strerror(errno)};
    if (S_ISDIR(info.st_mode)) return host::Error{name + ": is a folder, not a stream file"};
    // The checks are repeated on the open descriptor, since the path may name something else by
    // now. Standard input is exempt from this one, so a device or terminal there is read under the
    // loop's allowance.
    if (!from_stdin && !S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
        return host::Error{name + ": not a regular file or a FIFO (a device is not read)"};
    }
    if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > kMaxStreamBytes) {
        return host::Error{name + ": " + std::to_string(info.st_size) + " bytes is more than any job stream holds"};
    }

    std::vector<std::uint8_t> bytes;
    // A regular file, redirected standard input included, starts with its own size plus 1 MiB;
    // anything else starts with 1 MiB.
    std::size_t allowed = S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) + kUnannouncedBytes
                                                : kUnannouncedBytes;
    std::vector<std::uint8_t> chunk(std::size_t{1} << 16);
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got == 0) break;
        if (got < 0) {
            // A signal interrupted the read before any data came; it is tried again.
            if (errno == EINTR) continue;
            return host::Error{name + ": " + std::strerror(errno)};
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
        if (bytes.size() > allowed) {
            // Asks the bytes so far how far the stream reaches; re-checked as it grows.
            allowed = std::min(announced_extent(bytes), kMaxStreamBytes);
            if (bytes.size() > allowed) {
                return host::Error{name + ": more than " + std::to_string(allowed) +
                                   " bytes, past what its pages announce; not a job stream, or one without an end"};
            }
            // At least doubling the allowance keeps the repeated parsing of all bytes rare: after
            // a check at 20 MiB with an extent of 21 MiB, the next comes past 40 MiB. The cap
            // still holds.
            allowed = std::max(allowed, bytes.size() * 2 > kMaxStreamBytes ? kMaxStreamBytes : bytes.size() * 2);
        }
    }
    return bytes;
}

}  // namespace m3::stream
