#pragma once
// Where a job's stream goes, checked before the job starts: a file, written to a
// partial file of its own beside it and renamed into place only when the whole stream
// is there; or a character device or pipe, written directly. Nothing is ever renamed
// over what is not a regular file, no photo of the job is overwritten, and no folder is
// made except the default output folder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "host/result.h"

namespace m3print {

// Why an operation on a file failed, in words ("the disk is full", "permission denied").
std::string failure_reason(int error_number);

struct OutputPlan {
    // Standard output that is a regular file (or a socket) is written in place; as a pipe
    // or a terminal it is a device like any other.
    enum class Kind { File, Device, StandardOutput };
    Kind kind = Kind::File;
    std::filesystem::path path;  // the file to replace (a link resolved), or the device
    std::string name;            // for messages
};

inline constexpr const char* kStandardOutputName = "-";

// `output` from --output (`default_output` when the user gave none; "-" for standard
// output) or, with `device`, from --device; `photos` are the job's inputs.
host::Result<OutputPlan> plan_output(const std::filesystem::path& output, bool default_output, bool device,
                                     std::span<const std::filesystem::path> photos);

// The folder of --preview-prefix must exist and take files; checked before the job.
host::Status check_preview_prefix(const std::string& prefix);

// A job's own partial file beside the target, made exclusively under a random name;
// removed unless committed.
class OutputFile {
public:
    static host::Result<std::unique_ptr<OutputFile>> create(const std::filesystem::path& target);
    // Standard output, written as it comes (its file is the shell's, made already).
    static std::unique_ptr<OutputFile> standard_output();
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    host::Status write(std::span<const std::uint8_t> bytes);
    // Synced and renamed over the target; the file stays open for reading.
    host::Status commit();
    std::uint64_t size() const { return size_; }
    int fd() const { return fd_; }
    const std::filesystem::path& target() const { return target_; }

private:
    OutputFile(std::filesystem::path target, std::filesystem::path partial, int fd, unsigned mode)
        : target_(std::move(target)), partial_(std::move(partial)), fd_(fd), mode_(mode) {}
    std::filesystem::path target_;
    std::filesystem::path partial_;
    int fd_ = -1;
    unsigned mode_ = 0644;
    std::uint64_t size_ = 0;
    bool committed_ = false;
};

// Reads the printer's port pipe into an output file while the job runs, so the stream is
// never held whole in memory or on disk twice. A failing output closes the pipe, which
// fails the job at the port.
class PortReader {
public:
    static host::Result<std::unique_ptr<PortReader>> start(const std::filesystem::path& pipe, OutputFile& out);
    ~PortReader();
    PortReader(const PortReader&) = delete;
    PortReader& operator=(const PortReader&) = delete;

    // Call when the job ended (or was abandoned): waits for the last bytes; the output's
    // error, if it failed.
    host::Status finish();

private:
    PortReader(int read_fd, int hold_fd, OutputFile& out) : read_fd_(read_fd), hold_fd_(hold_fd), out_(out) {}
    void run();
    int read_fd_ = -1;
    int hold_fd_ = -1;  // a write end of our own, so the pipe has no end before the job starts
    OutputFile& out_;
    host::Status error_;
    std::thread thread_;
};

}  // namespace m3print
