#pragma once
// Prints a recorded metafile-mode job: each page's metafile is played through the host's
// drawing layer onto a page of pixels, and the pages go through the raster print path
// (the graphics driver in its raster mode, the command library, the spooler) to the
// printer the shadow file names, the device mode switched between pages where the
// spool file says it changed. A job printed whole gives its files up: both are removed.
#include <cstdint>
#include <string>

#include "common/emf_spool.h"
#include "host/result.h"
#include "recorded_job.h"

namespace vqemf {

// The job files the hand-off record names.
struct JobFiles {
    std::u16string spool;
    std::u16string shadow;
};
host::Result<JobFiles> job_files_of(const m3::MetafileHandoff& handoff);

host::Status print_recorded_job(const RecordedJob& job);

// The whole hand-off: read, print, remove.
host::Status play_handoff(const m3::MetafileHandoff& handoff);

}  // namespace vqemf
