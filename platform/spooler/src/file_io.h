#pragma once
// Plain POSIX file access for job files and ports, with errors as platform codes.
#include <cstdint>
#include <filesystem>
#include <span>

namespace spooler::detail {

// An owned file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// The platform error code for an errno value (disk full, path not found, ...).
std::uint32_t error_from_errno(int err);

// Writes every byte, retrying interrupted and partial writes; 0 or the error code.
std::uint32_t write_all(int fd, std::span<const std::uint8_t> bytes);

// Creates (replacing) a job file for writing; sets `error` on failure.
UniqueFd create_job_file(const std::filesystem::path& path, std::uint32_t& error);

}  // namespace spooler::detail
