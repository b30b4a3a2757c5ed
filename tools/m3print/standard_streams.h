#pragma once
// "-" for a photo on the command line: the photo read from standard input. (The job
// stream on standard output is an OutputFile, see output_target.h.)
#include <filesystem>

#include "host/result.h"

namespace m3print {

// Standard input copied into a private temporary file, so the photo decoders can read
// it as any other file; removed when this goes.
class SpooledInput {
public:
    static host::Result<SpooledInput> from_stdin();
    SpooledInput(SpooledInput&& other) noexcept : file_(std::move(other.file_)) { other.file_.clear(); }
    SpooledInput& operator=(SpooledInput&&) = delete;
    SpooledInput(const SpooledInput&) = delete;
    ~SpooledInput();
    const std::filesystem::path& file() const { return file_; }

private:
    explicit SpooledInput(std::filesystem::path file) : file_(std::move(file)) {}
    std::filesystem::path file_;
};

}  // namespace m3print
