/*
 * Keeps the surface being served in the instance and uses a timer beside it to limit how often the
 * engine is asked about a cancelled job.
 */
#include "abort_check.h"

#include "driver_state.h"
#include "engine/engine.h"

namespace m3::gdrv {

void set_current_surface(DeviceInstance& d, SURFOBJ* surface) {
    d.current_surface = surface;
    if (surface != nullptr && (d.flags & kAborted) == 0) {
        d.last_abort_check = current_tick();
        d.abort_check_recorded = 1;
    }
}

int check_abort(DeviceInstance& d) {
    if ((d.flags & kAborted) != 0 || d.current_surface == nullptr) {
        return 0;
    }
    const std::uint32_t now = current_tick();
    if (d.abort_check_recorded == 0) {
        d.last_abort_check = now;
        d.abort_check_recorded = 1;
        return 0;
    }
    // Unsigned subtraction survives a tick wrap: from 0xFFFFFF00 to 0x100 is 0x200, 512 ms.
    if (now - d.last_abort_check < kAbortCheckInterval) {
        return 0;
    }
    d.last_abort_check = now;
    return EngCheckAbort(d.current_surface) != 0 ? 1 : 0;
}

}  // namespace m3::gdrv
