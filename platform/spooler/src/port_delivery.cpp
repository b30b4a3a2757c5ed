/*
 * Carries a job's bytes to a file or a device, either piece by piece from a spooled file through
 * deliver_job or directly through open_port, write_port and finish_port, in that order. A file
 * target is written under a temporary name and renamed at the end, so its final name never shows a
 * half-written job. A device gets the bytes at once, with a limit on how long it may stall. The
 * DeliveryControl passed in is asked about cancellation along the way and has the last word on the
 * rename.
 */
#include "port_delivery.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "host/last_error.h"
#include "spooler/errors.h"

namespace fs = std::filesystem;

namespace spooler::detail {
namespace {

// Keeps a write to a pipe whose reader went away from raising SIGPIPE, which would end a
// process that does not ignore it: the write fails with EPIPE instead, on this thread.
class NoSigpipe {
public:
    NoSigpipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE that was already waiting belongs to someone else and must still be there
        // afterwards.
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~NoSigpipe() {
        // The signal from our own write has to be taken off before the old mask returns, or it
        // would be delivered at that moment. The zero timeout keeps this from waiting if none is
        // pending.
        if (raised_ && !was_pending_) {
            const timespec zero{};
            while (sigtimedwait(&pipe_, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    void raised() { raised_ = true; }

private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool was_pending_ = false;
    bool raised_ = false;
};

// Writes to a non-blocking device, waiting at most the timeout for it to take more.
// A device that takes nothing is asked again in slices, so a cancellation is noticed while
// the device stalls.
std::uint32_t write_device(int fd, std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout,
                           DeliveryControl* control) {
    constexpr auto kSlice = std::chrono::milliseconds(100);
    auto idle_since = std::chrono::steady_clock::now();
    NoSigpipe no_sigpipe;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(n));
            // Any progress restarts the clock, so the timeout limits a stall and not the whole
            // transfer.
            idle_since = std::chrono::steady_clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EPIPE) {
            no_sigpipe.raised();
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return error_from_errno(errno);
        }
        if (control != nullptr && control->cancelled()) {
            return kErrorPrintCancelled;
        }
        const auto idle = std::chrono::steady_clock::now() - idle_since;
        if (timeout.count() > 0 && idle >= timeout) {
            return kErrorTimeout;
        }
        auto wait = kSlice;
        // With a 250 ms timeout and 200.4 ms idle, 49.6 ms remain and 50 are waited. Rounding down
        // would turn the last fraction of a millisecond into 0 and make the loop spin.
        if (timeout.count() > 0) {
            wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(timeout - idle));
        }
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(wait.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return error_from_errno(errno);
        }
        if (ready == 0) {
            continue;
        }
        if ((p.revents & POLLERR) != 0 && (p.revents & POLLOUT) == 0) {
            return kErrorBrokenPipe;  // the reader went away
        }
    }
    return 0;
}

}  // namespace

std::uint32_t open_port(const DeliveryTarget& target, OpenPort& port) {
    port = OpenPort{};
    port.target = target;
    if (target.kind == DeliveryTarget::Kind::File) {
        // The temporary file sits in the target's own directory, so the later rename stays on one
        // file system and replaces the target in one step.
        std::string temp_name =
            (target.path.parent_path() / ("." + target.path.filename().string() + ".spooling-XXXXXX")).string();
        port.fd = UniqueFd(::mkostemp(temp_name.data(), O_CLOEXEC));
        if (!port.fd) {
            return error_from_errno(errno);
        }
        port.temp = temp_name;
        return 0;
    }
    // Opened non-blocking, so a pipe without a reader fails instead of hanging, and kept
    // so, so that a device that stops taking bytes fails the job after the timeout.
    port.fd = UniqueFd(::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!port.fd) {
        return error_from_errno(errno);
    }
    struct stat st {};
    // Only character devices and FIFOs are accepted, so a configured device that is really a
    // regular file is refused rather than overwritten.
    if (::fstat(port.fd.get(), &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        port.fd.reset();
        return host::kErrorAccessDenied;
    }
    return 0;
}

std::uint32_t write_port(OpenPort& port, std::span<const std::uint8_t> bytes, DeliveryControl* control) {
    // The timeout and control play no part for a file; deliver_job notices a cancellation between
    // pieces, and finish_port at the rename.
    if (port.target.kind == DeliveryTarget::Kind::File) {
        return write_all(port.fd.get(), bytes);
    }
    return write_device(port.fd.get(), bytes, port.target.timeout, control);
}

std::uint32_t finish_port(OpenPort& port, DeliveryControl& control) {
    if (port.target.kind == DeliveryTarget::Kind::Device) {
        // The bytes cannot be taken back from a device, but a job cancelled by now is still
        // reported as cancelled.
        port.fd.reset();
        return control.cancelled() ? std::uint32_t{kErrorPrintCancelled} : std::uint32_t{0};
    }
    std::uint32_t err = 0;
    // mkostemp creates the file for its owner alone, so the usual mode is set here. The sync comes
    // before the rename, so the final name does not appear ahead of the data.
    if (::fchmod(port.fd.get(), 0644) != 0 || ::fsync(port.fd.get()) != 0) {
        err = error_from_errno(errno);
    }
    if (err == 0 && ::close(port.fd.release()) != 0) {
        err = error_from_errno(errno);
    }
    if (err == 0) {
        std::error_code ec;
        const bool published = control.publish([&] { fs::rename(port.temp, port.target.path, ec); });
        if (!published) {
            err = kErrorPrintCancelled;
        } else if (ec) {
            err = error_from_errno(ec.value());
        } else {
            // The temporary name no longer exists; clearing it tells discard_port that nothing is
            // left to remove.
            port.temp.clear();
        }
    }
    if (err != 0) {
        discard_port(port);
    }
    return err;
}

// May be called more than once: a closed descriptor and an empty name are skipped.
void discard_port(OpenPort& port) {
    port.fd.reset();
    if (!port.temp.empty()) {
        std::error_code ec;
        fs::remove(port.temp, ec);
        port.temp.clear();
    }
}

std::uint32_t deliver_job(const fs::path& job_file, const DeliveryTarget& target, DeliveryControl& control) {
    UniqueFd in(::open(job_file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) {
        return error_from_errno(errno);
    }
    OpenPort port;
    if (const auto err = open_port(target, port)) {
        return err;
    }
    std::vector<std::uint8_t> piece(kDeliveryPiece);
    std::uint64_t delivered = 0;
    for (;;) {
        // Asked before each piece, so a cancelled job stops after at most one more piece is
        // written.
        if (control.cancelled()) {
            discard_port(port);
            return kErrorPrintCancelled;
        }
        const ssize_t n = ::read(in.get(), piece.data(), piece.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const auto err = error_from_errno(errno);
            discard_port(port);
            return err;
        }
        if (n == 0) {
            // End of the job file, reached at once if it is empty. finish_port discards the port
            // itself on failure, so no cleanup is needed here.
            return finish_port(port, control);
        }
        if (const auto err = write_port(port, std::span(piece.data(), static_cast<std::size_t>(n)), &control)) {
            discard_port(port);
            return err;
        }
        delivered += static_cast<std::uint64_t>(n);
        control.progress(delivered);
    }
}

}  // namespace spooler::detail
