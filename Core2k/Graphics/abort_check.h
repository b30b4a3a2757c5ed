#pragma once
// The surface of the call being served and the throttled check for a cancelled job.
#include <cstdint>

#include "device_instance.h"

namespace m3::gdrv {

inline constexpr std::uint32_t kAbortCheckInterval = 5000;  // milliseconds

// Records the surface of the call being served; restarts the abort-check timer while
// the job is not aborted. Null for the document and page calls.
void set_current_surface(DeviceInstance& d, SURFOBJ* surface);

// 1 when the job has just been found cancelled: the platform is asked at most once
// every kAbortCheckInterval, and only while a surface is being served.
int check_abort(DeviceInstance& d);

}  // namespace m3::gdrv
