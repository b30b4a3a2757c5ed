#pragma once
// The output spine of a job: which output mode applies, the 4096-byte output buffer in
// front of the spooler, and the throttled abort check.
#include <cstddef>
#include <cstdint>

#include "device_instance.h"

namespace m3::gdrv {

inline constexpr std::uint32_t kAbortCheckInterval = 5000;  // milliseconds
inline constexpr std::uint32_t kDirectWritePiece = 4096;
inline constexpr std::uint32_t kBufferedTail = 1024;

bool emf_record_mode(const DeviceInstance& d);
bool emf_passthrough_mode(const DeviceInstance& d);
bool raster_mode(const DeviceInstance& d);

// Records the surface of the call being served; restarts the abort-check timer while
// the job is not aborted. Null for the document and page calls.
void set_current_surface(DeviceInstance& d, SURFOBJ* surface);

// 1 when the job has just been found cancelled.
int check_abort(DeviceInstance& d);

// Only bytes written while the command-output window is open reach the buffer.
bool write_output(DeviceInstance& d, const std::uint8_t* bytes, std::size_t count);
bool flush_output(DeviceInstance& d);
void reset_output(DeviceInstance& d);

}  // namespace m3::gdrv
