/*
 * Derives a job's output mode from three fields of the instance: bit 0 of mode_word,
 * datatype_is_raw and platform_version.
 */
#include "output_mode.h"

#include "host/version.h"

namespace m3::gdrv {
namespace {

constexpr std::uint32_t kNtVersion50 = 0x50000;

}  // namespace

OutputMode output_mode(const DeviceInstance& d) {
    if ((d.mode_word & 1u) == 0) {
        return OutputMode::Raster;
    }
    if (d.datatype_is_raw == 0) {
        return OutputMode::EmfPassthrough;
    }
    if (d.datatype_is_raw == 1 && d.platform_version >= kNtVersion50) {
        return OutputMode::EmfRecord;
    }
    return OutputMode::Raster;
}

bool records_pages(const DeviceInstance& d) {
    const OutputMode mode = output_mode(d);
    return mode == OutputMode::EmfRecord || (mode == OutputMode::EmfPassthrough && d.platform_version >= kNtVersion50);
}

// Packing major above minor lets versions compare as plain integers: 5.1 gives 0x50001 and passes
// the 0x50000 test, while the 0 of other platforms fails it.
std::uint32_t platform_version() {
    const host::VersionInfo v = host::version_info();
    return v.platform_id == host::kPlatformNt ? (v.major << 16) | v.minor : 0;
}

}  // namespace m3::gdrv
