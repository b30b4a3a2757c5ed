#pragma once
// The TIFF tags of the printer's page header, the checks applied to their values, and
// the entries that are formed from the job or page record.
#include <cstdint>
#include <string_view>

#include "cmdlib/tiff_directory.h"
#include "common/job_page_info.h"

namespace m3::cmd {

namespace tag {
inline constexpr std::uint16_t ImageWidth = 256;
inline constexpr std::uint16_t ImageLength = 257;
inline constexpr std::uint16_t BitsPerSample = 258;
inline constexpr std::uint16_t Compression = 259;
inline constexpr std::uint16_t PhotometricInterpretation = 262;
inline constexpr std::uint16_t ImageDescription = 270;
inline constexpr std::uint16_t StripOffsets = 273;
inline constexpr std::uint16_t Orientation = 274;
inline constexpr std::uint16_t SamplesPerPixel = 277;
inline constexpr std::uint16_t RowsPerStrip = 278;
inline constexpr std::uint16_t StripByteCounts = 279;
inline constexpr std::uint16_t XResolution = 282;
inline constexpr std::uint16_t YResolution = 283;
inline constexpr std::uint16_t PlanarConfiguration = 284;
inline constexpr std::uint16_t ResolutionUnit = 296;
inline constexpr std::uint16_t DateTime = 306;
inline constexpr std::uint16_t YCbCrSubSampling = 530;
inline constexpr std::uint16_t YCbCrPositioning = 531;
inline constexpr std::uint16_t SecondDirectory = 34665;
inline constexpr std::uint16_t PrivateDirectory = 65000;
// Private directory.
inline constexpr std::uint16_t Copies = 65001;
inline constexpr std::uint16_t OutputPaper = 65002;
inline constexpr std::uint16_t Private65003 = 65003;  // always 1
inline constexpr std::uint16_t Media = 65004;
inline constexpr std::uint16_t Quality = 65005;
inline constexpr std::uint16_t RenderMode = 65006;
inline constexpr std::uint16_t Reserved34 = 65007;
inline constexpr std::uint16_t Reserved33 = 65008;
inline constexpr std::uint16_t Reserved35 = 65009;
inline constexpr std::uint16_t Frame = 65010;
inline constexpr std::uint16_t CommentMode = 65011;
inline constexpr std::uint16_t Private65200 = 65200;  // always 0
inline constexpr std::uint16_t Private65201 = 65201;  // always 0
inline constexpr std::uint16_t PrintWidth = 65202;
inline constexpr std::uint16_t PrintHeight = 65203;
}  // namespace tag

// Known names for the tags above ("" for others); used by readers of the stream.
std::string_view tag_name(std::uint16_t tag) noexcept;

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
