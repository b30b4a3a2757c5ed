#pragma once
// "-" on the command line: a photo read from standard input, and the job stream written
// to standard output.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace m3print {

// Standard input copied into a private temporary file, so the photo decoders can read
// it as any other file; removed when this goes.
class SpooledInput {
public:
    static std::variant<SpooledInput, std::string> from_stdin();
    SpooledInput(SpooledInput&& other) noexcept : file_(std::move(other.file_)) { other.file_.clear(); }
    SpooledInput& operator=(SpooledInput&&) = delete;
    SpooledInput(const SpooledInput&) = delete;
    ~SpooledInput();
    const std::filesystem::path& file() const { return file_; }

private:
    explicit SpooledInput(std::filesystem::path file) : file_(std::move(file)) {}
    std::filesystem::path file_;
};

// Writes all of `bytes` to standard output; on failure, why.
std::optional<std::string> write_stdout(std::span<const std::uint8_t> bytes);

}  // namespace m3print
