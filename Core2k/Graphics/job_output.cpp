/*
 * Collects the job's command bytes and passes them to the spooler, while watching for
 * cancellation. write_output gathers bytes in d.output and calls flush_output when new ones do not
 * fit; both send through write_through, which raises kAborted on a short write. Nothing here
 * clears that flag, and once it is set no more bytes are stored or sent. The mode functions split
 * jobs into three exclusive modes, and in the passthrough one output calls succeed without
 * writing.
 */
#include "job_output.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "driver_state.h"
#include "engine/engine.h"
#include "spooler_port.h"

namespace m3::gdrv {
namespace {

constexpr std::uint32_t kNtVersion50 = 0x50000;

bool metafile_requested(const DeviceInstance& d) { return (d.mode_word & 1u) != 0; }

// One write to the spooler; a failed or short one aborts the job.
bool write_through(DeviceInstance& d, const std::uint8_t* bytes, std::size_t count) {
    const std::size_t written = spooler_port().write(d.printer, std::span(bytes, count));
    if (written != count) {
        d.flags |= kAborted;
        return false;
    }
    return true;
}

void note_abort(DeviceInstance& d) {
    if (d.current_surface != nullptr && check_abort(d) > 0) {
        d.flags |= kAborted;
    }
}

}  // namespace

// The version is (major << 16) | minor, so 5.1 is 0x50001 and passes, while 4.0 is 0x40000 and
// falls to raster mode even with the metafile bit and raw data.
bool emf_record_mode(const DeviceInstance& d) {
    return d.platform_version >= kNtVersion50 && metafile_requested(d) && d.datatype_is_raw == 1;
}

bool emf_passthrough_mode(const DeviceInstance& d) { return metafile_requested(d) && d.datatype_is_raw == 0; }

bool raster_mode(const DeviceInstance& d) { return !emf_record_mode(d) && !emf_passthrough_mode(d); }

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
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 gives
    // 512 ms, still under the interval.
    if (now - d.last_abort_check < kAbortCheckInterval) {
        return 0;
    }
    d.last_abort_check = now;
    return EngCheckAbort(d.current_surface) != 0 ? 1 : 0;
}

bool write_output(DeviceInstance& d, const std::uint8_t* bytes, std::size_t count) {
    if (d.command_output_window == 0) {
        return true;
    }
    note_abort(d);
    if ((d.flags & kAborted) != 0) {
        return false;
    }
    if (emf_passthrough_mode(d)) {
        return true;
    }
    if (d.output_fill + count <= kOutputBufferSize) {
        std::memcpy(d.output + d.output_fill, bytes, count);
        d.output_fill += static_cast<std::uint32_t>(count);
        d.output_position = d.output_fill;
        return true;
    }
    if (!flush_output(d)) {
        return false;
    }
    // A flush that found the job aborted wrote nothing; neither does this.
    if ((d.flags & kAborted) != 0) {
        return false;
    }
    // Pieces of up to 4096 bytes go straight out until at most 1024 remain: 5000 bytes become one
    // write of 4096 with 904 buffered, while 10000 become writes of 4096, 4096 and 1808 with
    // nothing buffered.
    while (count > kBufferedTail) {
        const std::size_t piece = std::min<std::size_t>(count, kDirectWritePiece);
        if (!write_through(d, bytes, piece)) {
            return false;
        }
        bytes += piece;
        count -= piece;
    }
    std::memcpy(d.output, bytes, count);
    d.output_fill = static_cast<std::uint32_t>(count);
    d.output_position = d.output_fill;
    return true;
}

bool flush_output(DeviceInstance& d) {
    if (emf_passthrough_mode(d)) {
        return true;
    }
    note_abort(d);
    // An aborted job counts as success here, so a caller that needs to know must test kAborted
    // itself, as write_output does.
    if (d.output_fill == 0 || (d.flags & kAborted) != 0) {
        return true;
    }
    const bool ok = write_through(d, d.output, d.output_fill);
    reset_output(d);
    return ok;
}

void reset_output(DeviceInstance& d) {
    d.output_fill = 0;
    d.output_position = 0;
}

}  // namespace m3::gdrv
