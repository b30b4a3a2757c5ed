#pragma once
// Which of the three output modes a job is in. The mode is derived from the job state
// wherever it is needed, never stored:
//   EmfRecord       bit 0 of the UseEMF setting, a raw spooler datatype, platform 5.0 on;
//   EmfPassthrough  bit 0 of the UseEMF setting, a metafile spooler datatype;
//   Raster          every other case: the command library makes the printer's stream.
#include <cstdint>

#include "Core2k/Graphics/device_instance.h"

namespace m3::gdrv {

enum class OutputMode { Raster, EmfRecord, EmfPassthrough };

OutputMode output_mode(const DeviceInstance& d);
inline bool raster_mode(const DeviceInstance& d) { return output_mode(d) == OutputMode::Raster; }
inline bool emf_record_mode(const DeviceInstance& d) { return output_mode(d) == OutputMode::EmfRecord; }
inline bool emf_passthrough_mode(const DeviceInstance& d) { return output_mode(d) == OutputMode::EmfPassthrough; }

// Whether the driver records the pages as metafiles itself: always in the record mode,
// and in the pass-through mode from platform 5.0 on, where this host's spooler keeps no
// metafile of its own for the driver to take over.
bool records_pages(const DeviceInstance& d);

// The platform version as the job state keeps it: (major << 16) | minor on the NT
// family, else 0.
std::uint32_t platform_version();

}  // namespace m3::gdrv
