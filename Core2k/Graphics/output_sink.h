#pragma once
// Where the bytes of a job go. The page sequence hands every piece the command library
// returns to the sink of the job's output mode; nothing else writes job output.
#include <cstdint>
#include <span>

namespace m3::gdrv {

class OutputSink {
public:
    // False when the bytes could not be taken (the job is aborted or the write failed).
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;
    virtual bool flush() = 0;

protected:
    ~OutputSink() = default;
};

}  // namespace m3::gdrv
