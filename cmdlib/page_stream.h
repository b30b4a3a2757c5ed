#pragma once
// The bytes that wrap each page: the page header (job-language block and TIFF header)
// and the page end.
#include <cstdint>
#include <optional>
#include <vector>

#include "common/job_page_info.h"

namespace m3::cmd {

// Length of the TIFF header of a page; the image data follows it.
inline constexpr std::size_t kPageTiffSize = 342;
inline constexpr std::size_t kPageEndSize = 58;

// The TIFF header for the page record's ImageSize (already portrait for landscape
// pages). StripByteCounts is the image data sent: rows of the width rounded up to
// even, 2 bytes a pixel, as the page end counts them. nullopt when the sizes cannot be
// encoded: a negative or over 65535 pixel side, or an image of more than 4 GiB.
std::optional<std::vector<std::uint8_t>> page_tiff(const JobPageInfo& page);

// The job-language block of a page header, its settings from the job record (whose
// Copies the caller has clamped).
std::vector<std::uint8_t> page_job_language(const JobPageInfo& job);

// "PAGE END", the converted byte count and the end-of-job block.
std::vector<std::uint8_t> page_end(std::uint32_t converted_bytes);

}  // namespace m3::cmd
