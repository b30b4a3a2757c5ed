#include "port_delivery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "file_io.h"
#include "host/last_error.h"
#include "spooler/errors.h"

namespace fs = std::filesystem;

namespace spooler::detail {
namespace {

// Copies the job file to `out` piece by piece; 0 or the error code.
std::uint32_t copy_pieces(int in, int out, DeliveryControl& control) {
    std::vector<std::uint8_t> piece(kDeliveryPiece);
    std::uint64_t delivered = 0;
    for (;;) {
        if (control.cancelled()) {
            return kErrorPrintCancelled;
        }
        const ssize_t n = ::read(in, piece.data(), piece.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return error_from_errno(errno);
        }
        if (n == 0) {
            return 0;
        }
        if (const auto err = write_all(out, std::span(piece.data(), static_cast<std::size_t>(n)))) {
            return err;
        }
        delivered += static_cast<std::uint64_t>(n);
        control.progress(delivered);
    }
}

std::uint32_t deliver_to_file(int in, const fs::path& target, DeliveryControl& control) {
    std::string temp_name = (target.parent_path() / ("." + target.filename().string() + ".spooling-XXXXXX")).string();
    UniqueFd out(::mkostemp(temp_name.data(), O_CLOEXEC));
    if (!out) {
        return error_from_errno(errno);
    }
    const fs::path temp(temp_name);
    std::uint32_t err = copy_pieces(in, out.get(), control);
    if (err == 0 && ::fchmod(out.get(), 0644) != 0) {
        err = error_from_errno(errno);
    }
    if (err == 0 && ::fsync(out.get()) != 0) {
        err = error_from_errno(errno);
    }
    if (err == 0 && ::close(out.release()) != 0) {
        err = error_from_errno(errno);
    }
    if (err == 0) {
        std::error_code ec;
        const bool published = control.publish([&] { fs::rename(temp, target, ec); });
        if (!published) {
            err = kErrorPrintCancelled;
        } else if (ec) {
            err = error_from_errno(ec.value());
        }
    }
    if (err != 0) {
        std::error_code ec;
        fs::remove(temp, ec);
    }
    return err;
}

std::uint32_t deliver_to_device(int in, const fs::path& device, DeliveryControl& control) {
    // Non-blocking only for the open, so a pipe without a reader fails instead of hanging;
    // never created, never truncated: a device port only ever names an existing node.
    UniqueFd out(::open(device.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!out) {
        return error_from_errno(errno);
    }
    struct stat st {};
    if (::fstat(out.get(), &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        return host::kErrorAccessDenied;
    }
    const int flags = ::fcntl(out.get(), F_GETFL);
    if (flags < 0 || ::fcntl(out.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return error_from_errno(errno);
    }
    return copy_pieces(in, out.get(), control);
}

}  // namespace

std::uint32_t deliver_job(const fs::path& job_file, const DeliveryTarget& target, DeliveryControl& control) {
    UniqueFd in(::open(job_file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) {
        return error_from_errno(errno);
    }
    return target.kind == DeliveryTarget::Kind::File ? deliver_to_file(in.get(), target.path, control)
                                                      : deliver_to_device(in.get(), target.path, control);
}

}  // namespace spooler::detail
