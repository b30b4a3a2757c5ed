/*
 * Turns the requested output into an OutputPlan without opening it, then moves the bytes there.
 * plan_output sorts the target by what stat reports about it. OutputFile takes bytes through write
 * and, for a file, gives them their final name in commit; its destructor removes a partial file
 * that was not committed. PortReader copies a pipe into an OutputFile on its own thread, so finish
 * must come before that file is committed, and the OutputFile must outlive the reader.
 */
#include "output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "signal_cleanup.h"

namespace fs = std::filesystem;

namespace m3print {
namespace {

constexpr std::size_t kPiece = 64 * 1024;

// Refuses an output that is one of the job's photos.
host::Status not_a_photo(const fs::path& path, const struct stat& st, std::span<const fs::path> photos) {
    // Files are compared by device and inode, so a hard link, a symbolic link or another spelling
    // of the path still matches. A photo that cannot be examined is passed over.
    for (const fs::path& photo : photos) {
        struct stat p {};
        if (::stat(photo.c_str(), &p) == 0 && p.st_dev == st.st_dev && p.st_ino == st.st_ino) {
            return host::Error{path.string() + " is the photo " + photo.string() +
                               ", one of the job's inputs; refused"};
        }
    }
    return {};
}

host::Status check_device(const fs::path& path, std::span<const fs::path> photos) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return host::Error{path.string() + ": no such device"};
        return host::Error{path.string() + ": " + failure_reason(errno)};
    }
    if (auto status = not_a_photo(path, st, photos); !status) return status;
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        return host::Error{path.string() + ": not a character device or pipe"};
    }
    // Not opened here: a reader that reads to the first end would take a trial open and
    // close for the whole job. The port's own open reports a missing reader.
    if (::access(path.c_str(), W_OK) != 0) return host::Error{path.string() + ": " + failure_reason(errno)};
    return {};
}

}  // namespace

std::string failure_reason(int error_number) {
    switch (error_number) {
        case ENOSPC:
        case EDQUOT: return "the disk is full";
        case EFBIG: return "the file is too large for the disk";
        case EACCES:
        case EPERM: return "permission denied";
        case EROFS: return "the file system is read-only";
        case ENOENT: return "no such file or folder";
        case ENOTDIR: return "a part of the path is not a folder";
        case EPIPE: return "the reader went away";
        case ENXIO: return "no reader";
        default: return std::strerror(error_number);
    }
}

host::Result<OutputPlan> plan_output(const fs::path& output, bool default_output, bool device,
                                     std::span<const fs::path> photos) {
    if (device) {
        if (auto status = check_device(output, photos); !status) return host::Error{status.message()};
        return OutputPlan{OutputPlan::Kind::Device, output, output.string()};
    }
    if (output == kStandardOutputName) {
        struct stat st {};
        if (::fstat(STDOUT_FILENO, &st) != 0) {
            return host::Error{"cannot write the stream to standard output: it is closed"};
        }
        if (auto status = not_a_photo("standard output", st, photos); !status) return host::Error{status.message()};
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
            return OutputPlan{OutputPlan::Kind::Device, "/proc/self/fd/1", "standard output"};
        }
        if (S_ISDIR(st.st_mode)) return host::Error{"cannot write the stream to standard output: it is a folder"};
        return OutputPlan{OutputPlan::Kind::StandardOutput, {}, "standard output"};
    }
    const std::string named = "cannot write " + output.string() + ": ";
    struct stat lst {};
    fs::path target = output;
    if (::lstat(output.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        // The file the link names is the one replaced; the link itself stays.
        std::error_code ec;
        // Resolving the link also puts the partial file in the real file's folder, and commit,
        // which refuses a link at the target, then finds a regular file.
        target = fs::canonical(output, ec);
        if (ec) return host::Error{named + "it is a link to nothing (" + failure_reason(ec.value()) + ")"};
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return host::Error{named + "it is a folder"};
        if (auto status = not_a_photo(output, st, photos); !status) return host::Error{status.message()};
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
            if (auto status = check_device(target, photos); !status) {
                return host::Error{"cannot write " + status.message()};
            }
            return OutputPlan{OutputPlan::Kind::Device, target, output.string()};
        }
        if (!S_ISREG(st.st_mode)) return host::Error{named + "not a regular file, character device or pipe"};
        return OutputPlan{OutputPlan::Kind::File, target, output.string()};
    } else if (errno != ENOENT) {
        // Only ENOENT goes on, as a new file; a path such as file.txt/out gives ENOTDIR and ends
        // here.
        return host::Error{named + failure_reason(errno)};
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        if (!default_output) return host::Error{named + "no folder " + folder.string()};
        fs::create_directories(folder, ec);
        if (ec) {
            return host::Error{named + "cannot make the folder " + folder.string() + ": " + failure_reason(ec.value())};
        }
    } else if (!fs::is_directory(folder, ec)) {
        return host::Error{named + folder.string() + " is not a folder"};
    }
    return OutputPlan{OutputPlan::Kind::File, target, output.string()};
}

host::Status check_preview_prefix(const std::string& prefix) {
    // A sample page name is built first and its parent taken, so the prefixes a/b and a/ both give
    // the folder a.
    const fs::path pattern(prefix + "-1.png");
    const fs::path folder = pattern.has_parent_path() ? pattern.parent_path() : fs::path(".");
    const std::string named = "cannot write previews " + prefix + "-<page>.png: ";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return host::Error{named + "no folder " + folder.string()};
    // Making a real file brings out missing permission or a read-only file system now. mkostemp
    // fills in the X characters, so the same string then names the file to unlink.
    std::string probe = (folder / ".m3print-preview-XXXXXX").string();
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) return host::Error{named + folder.string() + ": " + failure_reason(errno)};
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

host::Result<std::unique_ptr<OutputFile>> OutputFile::create(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The partial file shares the target's folder because rename cannot cross file systems. For
    // out/a.prn the pattern is out/.a.prn.partial-XXXXXX.
    std::string partial = (folder / ("." + target.filename().string() + ".partial-XXXXXX")).string();
    // mkostemp creates with O_EXCL under a fresh random name: no link is followed, no
    // other job's partial file is shared.
    int fd = -1;
    int error = 0;
    // The callback makes the file and returns its final name, or nothing on failure, so making it
    // and registering it are one call. errno is copied at once because later calls may change it.
    make_removed_on_signal([&]() -> std::optional<fs::path> {
        fd = ::mkostemp(partial.data(), O_CLOEXEC);
        error = errno;
        return fd >= 0 ? std::optional<fs::path>(partial) : std::nullopt;
    });
    if (fd < 0) {
        return host::Error{"cannot write " + target.string() + ": " + failure_reason(error)};
    }
    struct stat st {};
    unsigned mode = 0;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 0777;  // a replaced file keeps its permissions
    } else {
        // umask can be read only by setting it, so it is put back at once. With a mask of 022 a
        // new file gets 0666 & ~022 = 0644; commit applies it, as mkostemp creates with 0600.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    return std::unique_ptr<OutputFile>(new OutputFile(target, partial, fd, mode));
}

std::unique_ptr<OutputFile> OutputFile::standard_output() {
    // A duplicate is held so that the destructor closes the copy and leaves descriptor 1 open. If
    // duplicating fails, fd_ is -1 and the first write reports the error.
    std::unique_ptr<OutputFile> out(new OutputFile("standard output", {}, ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0), 0));
    out->committed_ = true;  // nothing to rename
    return out;
}

OutputFile::~OutputFile() {
    if (!committed_) {
        ::unlink(partial_.c_str());
    }
    // Forgotten only after the unlink, so that a signal arriving between the two still finds the
    // name registered.
    forget_on_signal(partial_);
    if (fd_ >= 0) ::close(fd_);
}

// One call may take only part of the bytes, so the rest is offered again. size_ grows by what was
// really taken, even when a later round fails.
host::Status OutputFile::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return host::Error{"cannot write " + target_.string() + ": " + failure_reason(n < 0 ? errno : EIO)};
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        size_ += static_cast<std::uint64_t>(n);
    }
    return {};
}

// On failure committed_ stays false, so the destructor still removes the partial file and the old
// target keeps its contents.
host::Status OutputFile::commit() {
    if (partial_.empty()) {
        return {};  // standard output: the bytes are where they go
    }
    // Permissions and data are settled before the rename, so a crash cannot leave the target's
    // name on a file whose contents never reached the disk.
    if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0) {
        return host::Error{"cannot write " + target_.string() + ": " + failure_reason(errno)};
    }
    // Checked again at the last moment: only a regular file (or nothing) is replaced.
    struct stat st {};
    // lstat keeps a link put there in the meantime from passing as the file it points to.
    if (::lstat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return host::Error{"cannot write " + target_.string() + ": it is no longer a regular file"};
    }
    if (::rename(partial_.c_str(), target_.c_str()) != 0) {
        return host::Error{"cannot write " + target_.string() + ": " + failure_reason(errno)};
    }
    committed_ = true;
    return {};
}

host::Result<std::unique_ptr<PortReader>> PortReader::start(const fs::path& pipe, OutputFile& out) {
    // Without O_NONBLOCK this open would wait until a writer came.
    const int read_fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (read_fd < 0) {
        return host::Error{"cannot open the printer's port " + pipe.string() + ": " + failure_reason(errno)};
    }
    // A nonblocking open for writing fails with ENXIO while there is no reader, so the read end
    // has to be open first.
    const int hold_fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // Blocking mode is restored for the thread: otherwise reading the empty pipe would fail with
    // EAGAIN, which run treats as an error.
    if (hold_fd < 0 || ::fcntl(read_fd, F_SETFL, ::fcntl(read_fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(read_fd);
        if (hold_fd >= 0) ::close(hold_fd);
        return host::Error{"cannot open the printer's port " + pipe.string() + ": " + failure_reason(error)};
    }
    std::unique_ptr<PortReader> reader(new PortReader(read_fd, hold_fd, out));
    // The thread holds a plain pointer; it stays valid because the object lives on the heap and
    // its destructor joins the thread.
    reader->thread_ = std::thread([r = reader.get()] { r->run(); });
    return reader;
}

void PortReader::run() {
    std::vector<std::uint8_t> piece(kPiece);
    for (;;) {
        const ssize_t n = ::read(read_fd_, piece.data(), piece.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error_ = host::Error{"cannot read the printer's port: " + failure_reason(errno)};
            break;
        }
        if (n == 0) break;
        if (auto status = out_.write(std::span(piece.data(), static_cast<std::size_t>(n))); !status) {
            error_ = std::move(status);
            break;
        }
    }
    // Closing the read end makes the port fail any further write of the job.
    ::close(read_fd_);
    read_fd_ = -1;
}

// hold_fd_ is closed before the join, because the thread's read sees no end while a write end is
// open. error_ needs no lock, since it is read after the thread has ended. A second call finds
// nothing to close or join and returns the same status.
host::Status PortReader::finish() {
    if (hold_fd_ >= 0) {
        ::close(hold_fd_);
        hold_fd_ = -1;
    }
    if (thread_.joinable()) thread_.join();
    return error_;
}

PortReader::~PortReader() { (void)finish(); }

}  // namespace m3print
