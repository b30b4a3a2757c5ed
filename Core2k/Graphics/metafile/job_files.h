#pragma once
// The job's spool and shadow files in the metafile modes: made at the first page,
// one page appended at each page's close, and completed at the document's end. Every
// failure shows the file error's message (once per kind) and returns false.
#include <cstdint>
#include <span>

#include "Core2k/Graphics/device_instance.h"

namespace m3::gdrv {

// Makes the spool folder (with its parents) and keeps its path in the instance.
bool prepare_spool_directory(DeviceInstance& d);

// Writes the spool file's header and the whole shadow file.
bool create_job_files(DeviceInstance& d);

// Appends one page's metafile, then the device mode when it changed since it was last
// written (the saved copy is updated), then the end-of-page record.
bool append_page(DeviceInstance& d, std::span<const std::uint8_t> metafile);

// Sets the submission time and the spool file's size in the shadow header.
bool complete_job_files(DeviceInstance& d);

}  // namespace m3::gdrv
