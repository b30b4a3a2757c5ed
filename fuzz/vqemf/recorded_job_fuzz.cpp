// The playback module's reading of a recorded job's spool and shadow files, both from
// disk. The input is split: a 4-byte little-endian length, that many bytes of shadow
// file, then the spool file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/draw/emf_player.h"
#include "outside/VQEMF/recorded_job.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const std::size_t shadow_size =
        std::size_t{data[0]} | std::size_t{data[1]} << 8 | std::size_t{data[2]} << 16 | std::size_t{data[3]} << 24;
    const std::span<const std::uint8_t> rest(data + 4, size - 4);
    if (shadow_size > rest.size()) {
        return 0;
    }
    auto job = vqemf::read_recorded_job(rest.subspan(shadow_size), rest.first(shadow_size));
    if (job) {
        for (const vqemf::RecordedPage& page : job->pages) {
            (void)host::draw::read_emf_header(page.metafile);
        }
    }
    return 0;
}
