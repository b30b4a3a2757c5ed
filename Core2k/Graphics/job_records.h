#pragma once
// The records the driver hands to the command library, filled from the instance.
#include "common/band_info.h"
#include "common/job_page_info.h"
#include "device_instance.h"

namespace m3::gdrv {

// The job record: the job's device-mode settings and document name; no sizes.
JobPageInfo job_record(const DeviceInstance& d);
// The page record: the job record with the page's size pairs.
JobPageInfo page_record(const DeviceInstance& d);
// A finished band: the whole band bitmap, rows 3 bytes a pixel apart.
BandInfo band_record(const SURFOBJ& band);

}  // namespace m3::gdrv
