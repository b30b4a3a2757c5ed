#pragma once
// The job and page exports of the command library, as callers look them up by name.
// Each returns 1 for success and 0 for failure; a caller that gets 0 stops using the
// library for the rest of the job. Output buffers belong to the caller (1024 bytes
// hold any header or end); lengths count bytes, with no terminating zero.
#include <cstdint>

#include "common/band_info.h"
#include "common/image_settings.h"
#include "common/job_page_info.h"
#include "common/shot_info.h"

namespace m3 {

// "SetJobInfo", "SetPageInfo": the record and the two settings blocks are copied.
using SetJobInfoFn = std::int32_t (*)(const JobPageInfo*, const ShotInfo*, const ImageSettings*);
using SetPageInfoFn = SetJobInfoFn;
// "GetJobHeader", "GetJobEnd", "GetPageHeader", "GetPageEnd".
using GetStreamPieceFn = std::int32_t (*)(std::uint8_t* buffer, std::uint32_t* length);

// "CacheBandData": one finished band of the page. "ConvertPageData": after the last band.
using CacheBandDataFn = std::int32_t (*)(const BandInfo* band);
using ConvertPageDataFn = std::int32_t (*)();
// "GetImageData" (the whole converted page) and "GetNextImageData" (the next piece of at
// most kImagePieceBytes) take the GetStreamPieceFn form; "GetHeadImageData" also reports
// the page's total and restarts the pieces. "FreeBuffer" releases the page's buffers.
using GetImageDataFn = GetStreamPieceFn;
using GetNextImageDataFn = GetStreamPieceFn;
using GetHeadImageDataFn = std::int32_t (*)(std::uint8_t* buffer, std::uint32_t* total, std::uint32_t* length);
using FreeBufferFn = std::int32_t (*)();
inline constexpr std::uint32_t kImagePieceBytes = 65535;

}  // namespace m3
