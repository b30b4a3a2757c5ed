#pragma once
// The raster mode's sink: the instance's 4096-byte output buffer in front of the
// spooler. Small results wait in the buffer; one that does not fit goes straight
// through in pieces of at most 4096 bytes, keeping only its last 1024 bytes or fewer.
// A failed or short spooler write aborts the job, and an aborted job writes nothing.
#include <cstddef>
#include <cstdint>
#include <span>

#include "device_instance.h"
#include "output_sink.h"

namespace m3::gdrv {

inline constexpr std::uint32_t kDirectWritePiece = 4096;
inline constexpr std::uint32_t kBufferedTail = 1024;

class SpoolerOutput final : public OutputSink {
public:
    explicit SpoolerOutput(DeviceInstance& d) : d_(d) {}

    bool write(std::span<const std::uint8_t> bytes) override;
    bool flush() override;
    // Forgets what is buffered.
    void reset();

private:
    bool write_through(std::span<const std::uint8_t> bytes);
    void note_abort();

    DeviceInstance& d_;
};

}  // namespace m3::gdrv
