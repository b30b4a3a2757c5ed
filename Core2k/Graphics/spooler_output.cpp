/*
 * Bytes enter through write, which polls for cancellation, then appends them to the instance's
 * buffer or, when they do not fit, flushes and sends the excess directly. Both routes reach the
 * spooler through write_through, where a count differing from the request sets kAborted in the
 * shared instance flags, so later writes return false. A tail may remain buffered, so a job's last
 * bytes go out only with a final flush.
 */
#include "spooler_output.h"

#include <algorithm>
#include <cstring>

#include "abort_check.h"
#include "spooler_port.h"

namespace m3::gdrv {

// One write to the spooler; a failed or short one aborts the job.
bool SpoolerOutput::write_through(std::span<const std::uint8_t> bytes) {
    const std::size_t written = spooler_port().write(d_.printer, bytes);
    if (written != bytes.size()) {
        d_.flags |= kAborted;
        return false;
    }
    return true;
}

void SpoolerOutput::note_abort() {
    if (d_.current_surface != nullptr && check_abort(d_) > 0) {
        d_.flags |= kAborted;
    }
}

bool SpoolerOutput::write(std::span<const std::uint8_t> bytes) {
    OutputBuffer& out = d_.output;
    note_abort();
    if ((d_.flags & kAborted) != 0) {
        return false;
    }
    if (out.fill + bytes.size() <= kOutputBufferSize) {
        std::memcpy(out.bytes + out.fill, bytes.data(), bytes.size());
        out.fill += static_cast<std::uint32_t>(bytes.size());
        out.position = out.fill;
        return true;
    }
    if (!flush()) {
        return false;
    }
    // A flush that found the job aborted wrote nothing; neither does this.
    if ((d_.flags & kAborted) != 0) {
        return false;
    }
    // For 6000 bytes, 4096 go out first; the remaining 1904 exceed 1024 and follow, leaving an
    // empty tail. For 5000 bytes, 904 stay buffered.
    while (bytes.size() > kBufferedTail) {
        const std::size_t piece = std::min<std::size_t>(bytes.size(), kDirectWritePiece);
        if (!write_through(bytes.first(piece))) {
            return false;
        }
        bytes = bytes.subspan(piece);
    }
    std::memcpy(out.bytes, bytes.data(), bytes.size());
    out.fill = static_cast<std::uint32_t>(bytes.size());
    out.position = out.fill;
    return true;
}

bool SpoolerOutput::flush() {
    note_abort();
    OutputBuffer& out = d_.output;
    // An aborted job also returns true here, with its buffered bytes left in place.
    if (out.fill == 0 || (d_.flags & kAborted) != 0) {
        return true;
    }
    const bool ok = write_through(std::span<const std::uint8_t>(out.bytes, out.fill));
    reset();
    return ok;
}

void SpoolerOutput::reset() {
    d_.output.fill = 0;
    d_.output.position = 0;
}

}  // namespace m3::gdrv
