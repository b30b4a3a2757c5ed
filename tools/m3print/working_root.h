#pragma once
// The host root a print runs in: a fresh temporary folder holding the driver directory of
// the source root (its modules hard-linked where possible, everything else copied) and a
// printers.ini with one printer, "M3 Photo", that
// prints directly to a device port: the given device node, or a pipe inside the root that
// m3print itself reads. Removed when the object goes, or when the process is interrupted
// (see signal_cleanup.h); a root whose process was killed outright is removed by the
// next run.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/result.h"

namespace m3print {

inline constexpr const char16_t* kPrinterName = u"M3 Photo";

class WorkingRoot {
public:
    // The copy refuses anything in the source's driver directory that leads out of the
    // source root, as the host layer does for every path a module opens.
    static host::Result<std::unique_ptr<WorkingRoot>> create(
        const std::filesystem::path& source_root, const std::optional<std::filesystem::path>& device,
        std::chrono::seconds write_timeout);
    ~WorkingRoot();
    WorkingRoot(const WorkingRoot&) = delete;
    WorkingRoot& operator=(const WorkingRoot&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The pipe behind the printer's port when no device was given.
    std::filesystem::path port_pipe() const { return path_ / "port.fifo"; }

private:
    explicit WorkingRoot(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

// Removes the working roots in `temp` left by m3print processes that no longer run
// (killed before they could clean up). Roots of running processes are left alone.
void remove_abandoned_roots(const std::filesystem::path& temp);

}  // namespace m3print
