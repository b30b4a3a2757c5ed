#pragma once
// Documents and pages: the entry points that start and end them, and the sequences
// that drive the command library in its fixed order.
#include <cstdint>

#include "common/job_page_info.h"
#include "device_instance.h"

namespace m3::gdrv {

int start_doc(SURFOBJ* surface, const char16_t* document_name, std::uint32_t job_id);
int start_page(SURFOBJ* surface);
int send_page(SURFOBJ* surface);
int end_doc(SURFOBJ* surface, std::uint32_t flags);

// Hands the finished band on the surface to the command library.
void deliver_band(DeviceInstance& d, const SURFOBJ& band);
// Closes the page in raster mode; false when the preview cancelled the job.
bool end_page_sequence(DeviceInstance& d);

// The platform version as the job state keeps it: (major << 16) | minor on the NT
// family, else 0.
std::uint32_t platform_version();

// The job or page record for the instance's device mode (sizes only in a page record).
JobPageInfo job_page_info(const DeviceInstance& d, bool page_record);

}  // namespace m3::gdrv
