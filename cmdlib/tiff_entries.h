#pragma once
// The checks applied to the values of the page header's TIFF tags, and the entries that
// are formed from the job or page record.
#include <cstdint>
#include <string_view>

#include "cmdlib/tiff_directory.h"
#include "cmdlib/tiff_tags.h"
#include "common/job_page_info.h"

namespace m3::cmd {

// A value outside the set a standard tag allows becomes that tag's default; tags
// without a rule pass unchanged.
std::uint16_t checked_value(std::uint16_t tag, std::uint16_t value) noexcept;

struct SubSampling {
    std::uint16_t horizontal;
    std::uint16_t vertical;
};
// 1, 2 or 4 with both values equal; anything else becomes (2, 1).
SubSampling checked_subsampling(SubSampling requested) noexcept;

// Adds a standard SHORT tag with its value checked.
bool add_checked_short(TiffDirectoryBuilder& tiff, std::uint16_t tag, std::uint16_t value);
bool add_subsampling(TiffDirectoryBuilder& tiff, SubSampling requested);

// The private directory's values that come from the record.
std::uint16_t media_code(std::uint32_t media_type) noexcept;
std::uint16_t quality_code(std::int16_t print_quality) noexcept;
std::uint16_t render_code(std::int16_t color) noexcept;
std::uint16_t frame_code(std::int16_t frame) noexcept;

struct TiffDateTime {
    int year, month, day, hour, minute, second;
};

// Entries the printer accepts that this header does not send.
bool add_image_description(TiffDirectoryBuilder& tiff, std::string_view text);
bool add_date_time(TiffDirectoryBuilder& tiff, const TiffDateTime& when);
bool add_second_directory_pointer(TiffDirectoryBuilder& tiff);
// 65004 to 65009 and 65011 from the record, and the entries that always carry 0
// (65100 to 65106, 65120 to 65122, 65140).
bool add_job_private_entries(TiffDirectoryBuilder& tiff, const JobPageInfo& job);
bool add_zero_private_entries(TiffDirectoryBuilder& tiff);

}  // namespace m3::cmd
