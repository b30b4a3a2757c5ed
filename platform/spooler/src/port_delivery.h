#pragma once
// Copying a finished job file to its destination: a file (published by renaming a
// complete temporary, so a half-written file never stands under the final name) or a
// device node named in the configuration.
#include <cstdint>
#include <filesystem>
#include <functional>

namespace spooler::detail {

struct DeliveryTarget {
    enum class Kind { File, Device };
    Kind kind = Kind::File;
    std::filesystem::path path;  // host path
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

// 0 when every byte arrived, else the platform error code (kErrorPrintCancelled when the
// control reported a cancellation). A failed file delivery leaves nothing behind.
std::uint32_t deliver_job(const std::filesystem::path& job_file, const DeliveryTarget& target,
                          DeliveryControl& control);

}  // namespace spooler::detail
