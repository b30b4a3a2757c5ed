#pragma once
// Getting a job's bytes to its destination: a file (published by renaming a complete
// temporary made beside it, so a half-written file never stands under the final name) or
// a device node named in the configuration. Either a finished job file is copied there,
// or, for a printer that prints directly, the destination is opened at the start of the
// document and takes the bytes as they are written.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "file_io.h"

namespace spooler::detail {

struct DeliveryTarget {
    enum class Kind { File, Device };
    Kind kind = Kind::File;
    std::filesystem::path path;  // host path
    // How long a device may take no bytes before the job fails; zero waits for ever.
    std::chrono::milliseconds timeout{0};
};

// How a delivery learns of a cancellation.
class DeliveryControl {
public:
    virtual ~DeliveryControl() = default;
    // Polled between pieces of the copy.
    virtual bool cancelled() = 0;
    // Runs `step` (the rename that makes a file visible) unless the job was cancelled,
    // atomically with respect to cancelling; false when cancelled.
    virtual bool publish(const std::function<void()>& step) = 0;
    // Called after each piece reached the destination.
    virtual void progress(std::uint64_t bytes_delivered) {}
};

inline constexpr std::size_t kDeliveryPiece = 64 * 1024;

// An open destination: the device itself, or the temporary beside the target file.
struct OpenPort {
    DeliveryTarget target;
    UniqueFd fd;
    std::filesystem::path temp;  // File only
};

// Opens the destination for writing; 0 or the error code. A device must be a character
// device or a pipe with a reader; it is never created or truncated.
std::uint32_t open_port(const DeliveryTarget& target, OpenPort& port);
// Writes every byte to an open destination, a device within its timeout; 0 or the code.
// With a control, a device that stalls stops the write once the job is cancelled.
std::uint32_t write_port(OpenPort& port, std::span<const std::uint8_t> bytes, DeliveryControl* control = nullptr);
// Completes a delivery: a file is synced and renamed into place unless the job was
// cancelled. On any failure the temporary is gone. 0 or the error code.
std::uint32_t finish_port(OpenPort& port, DeliveryControl& control);
// Drops an open destination; a temporary file is removed.
void discard_port(OpenPort& port);

// 0 when every byte arrived, else the platform error code (kErrorPrintCancelled when the
// control reported a cancellation). A failed file delivery leaves nothing behind.
std::uint32_t deliver_job(const std::filesystem::path& job_file, const DeliveryTarget& target,
                          DeliveryControl& control);

}  // namespace spooler::detail
