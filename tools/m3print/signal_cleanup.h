#pragma once
// Cleaning up when m3print is interrupted: SIGINT, SIGTERM and SIGHUP remove the working
// root and any half-written output before the process ends of the signal; SIGPIPE is
// ignored, so a device whose reader went away is an error the job reports.
#include <filesystem>
#include <functional>
#include <optional>

namespace m3print {

// Call once, before any other thread starts: the three signals are then taken by a
// thread of their own rather than by whatever code happens to run.
void install_signal_cleanup();

// Paths (files or folders) removed if a signal ends the process, until forgotten.
void remove_on_signal(const std::filesystem::path& path);
void forget_on_signal(const std::filesystem::path& path);
// Runs `make`, which creates a file or folder and returns its path (nothing when it
// failed), and registers that path, with no moment between for a signal to leave it.
std::optional<std::filesystem::path> make_removed_on_signal(
    const std::function<std::optional<std::filesystem::path>()>& make);

}  // namespace m3print
