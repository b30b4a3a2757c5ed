#pragma once
// The job and page exports of the command library, as callers look them up by name.
// Each returns 1 for success and 0 for failure; a caller that gets 0 stops using the
// library for the rest of the job. Output buffers belong to the caller (1024 bytes
// hold any header or end); lengths count bytes, with no terminating zero.
#include <cstdint>

#include "common/image_settings.h"
#include "common/job_page_info.h"
#include "common/shot_info.h"

namespace m3 {

// "SetJobInfo", "SetPageInfo": the record and the two settings blocks are copied.
using SetJobInfoFn = std::int32_t (*)(const JobPageInfo*, const ShotInfo*, const ImageSettings*);
using SetPageInfoFn = SetJobInfoFn;
// "GetJobHeader", "GetJobEnd", "GetPageHeader", "GetPageEnd".
using GetStreamPieceFn = std::int32_t (*)(std::uint8_t* buffer, std::uint32_t* length);

}  // namespace m3
