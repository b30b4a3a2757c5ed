/*
 * Holds the tag names and value rules of the page header, and turns job record fields into
 * directory entries. Standard tags go through checked_value(), which swaps a disallowed value for
 * the rule's fallback, and then into the first directory. Private entries are formed by small code
 * mappings or copied from the record, and go into the private directory unchecked. The functions
 * that add entries pass on the builder's false when a directory is full. Entries keep the order of
 * the calls, so the tables here list their tags in ascending order.
 */
#include "cmdlib/tiff_tags.h"

#include "cmdlib/tiff_entries.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace m3::cmd {
namespace {

struct TagName {
    std::uint16_t tag;
    std::string_view name;
};

constexpr TagName kTagNames[] = {
    {tag::ImageWidth, "ImageWidth"},
    {tag::ImageLength, "ImageLength"},
    {tag::BitsPerSample, "BitsPerSample"},
    {tag::Compression, "Compression"},
    {tag::PhotometricInterpretation, "PhotometricInterpretation"},
    {tag::ImageDescription, "ImageDescription"},
    {tag::StripOffsets, "StripOffsets"},
    {tag::Orientation, "Orientation"},
    {tag::SamplesPerPixel, "SamplesPerPixel"},
    {tag::RowsPerStrip, "RowsPerStrip"},
    {tag::StripByteCounts, "StripByteCounts"},
    {tag::XResolution, "XResolution"},
    {tag::YResolution, "YResolution"},
    {tag::PlanarConfiguration, "PlanarConfiguration"},
    {tag::ResolutionUnit, "ResolutionUnit"},
    {tag::DateTime, "DateTime"},
    {tag::YCbCrSubSampling, "YCbCrSubSampling"},
    {tag::YCbCrPositioning, "YCbCrPositioning"},
    {tag::SecondDirectory, "SecondDirectory"},
    {tag::PrivateDirectory, "PrivateDirectory"},
    {tag::Copies, "Copies"},
    {tag::OutputPaper, "OutputPaper"},
    {tag::Private65003, "Private65003"},
    {tag::Media, "Media"},
    {tag::Quality, "Quality"},
    {tag::RenderMode, "RenderMode"},
    {tag::Reserved34, "Reserved34"},
    {tag::Reserved33, "Reserved33"},
    {tag::Reserved35, "Reserved35"},
    {tag::Frame, "Frame"},
    {tag::CommentMode, "CommentMode"},
    {tag::Private65200, "Private65200"},
    {tag::Private65201, "Private65201"},
    {tag::PrintWidth, "PrintWidth"},
    {tag::PrintHeight, "PrintHeight"},
};

// The values a standard tag allows (a range when `range` is set) and what replaces others.
struct ValueRule {
    std::uint16_t tag;
    std::array<std::uint16_t, 4> allowed;
    // Number of slots in use. The rest of the array is zero, and without this count a value of 0
    // would be taken as allowed.
    std::size_t allowed_count;
    bool range;  // allowed[0]..allowed[1]
    // Returned as it stands without being tested, so it should itself be an allowed value.
    std::uint16_t fallback;
};

constexpr ValueRule kValueRules[] = {
    {tag::Compression, {1, 32773}, 2, false, 1},
    {tag::PhotometricInterpretation, {2, 6}, 2, false, 6},
    {tag::Orientation, {1, 8}, 2, true, 1},
    {tag::PlanarConfiguration, {1, 2, 65500, 65501}, 4, false, 65501},
    {tag::YCbCrPositioning, {1, 2}, 2, false, 1},
    {tag::ResolutionUnit, {2, 3}, 2, false, 2},
};

constexpr std::uint16_t kZeroPrivateTags[] = {65100, 65101, 65102, 65103, 65104, 65105,
                                             65106, 65120, 65121, 65122, 65140};

}  // namespace

// Linear search; an unknown tag gives an empty view. The names are literals, so the view stays
// valid for the whole run.
std::string_view tag_name(std::uint16_t t) noexcept {
    for (const auto& entry : kTagNames) {
        if (entry.tag == t) {
            return entry.name;
        }
    }
    return {};
}

// The first rule for a tag decides, so each tag should have one rule only. Orientation is a range:
// 8 passes and 9 becomes 1. PlanarConfiguration is a list: 2 passes and 3 becomes 65501.
std::uint16_t checked_value(std::uint16_t t, std::uint16_t value) noexcept {
    for (const auto& rule : kValueRules) {
        if (rule.tag != t) {
            continue;
        }
        if (rule.range) {
            return value >= rule.allowed[0] && value <= rule.allowed[1] ? value : rule.fallback;
        }
        // Limits the search to the slots in use.
        const auto end = rule.allowed.begin() + static_cast<std::ptrdiff_t>(rule.allowed_count);
        return std::find(rule.allowed.begin(), end, value) != end ? value : rule.fallback;
    }
    return value;
}

SubSampling checked_subsampling(SubSampling s) noexcept {
    // (4, 4) passes, while (3, 3) and (4, 2) both become (2, 1). The replacement has unequal
    // values, so it would not pass this test itself but maps to itself.
    const bool allowed = s.horizontal == s.vertical && (s.horizontal == 1 || s.horizontal == 2 || s.horizontal == 4);
    return allowed ? s : SubSampling{2, 1};
}

bool add_checked_short(TiffDirectoryBuilder& tiff, std::uint16_t t, std::uint16_t value) {
    return tiff.add_short(TiffDirectory::First, t, checked_value(t, value));
}

bool add_subsampling(TiffDirectoryBuilder& tiff, SubSampling requested) {
    const SubSampling s = checked_subsampling(requested);
    // Horizontal comes first, as the tag defines. The two shorts take four bytes and so stay
    // inline in the entry.
    const std::uint16_t values[] = {s.horizontal, s.vertical};
    return tiff.add_shorts(TiffDirectory::First, tag::YCbCrSubSampling, values);
}

// 257 and 258 have codes of their own; every other media type, 0 included, is sent as 1.
std::uint16_t media_code(std::uint32_t media_type) noexcept {
    switch (media_type) {
    case 257:
        return 2;
    case 258:
        return 3;
    default:
        return 1;
    }
}

// Only -4 and -1 give 1; all other values, positive ones included, give 2.
std::uint16_t quality_code(std::int16_t print_quality) noexcept {
    return print_quality == -4 || print_quality == -1 ? 1 : 2;
}

std::uint16_t render_code(std::int16_t color) noexcept { return color == 1 ? 2 : 1; }

std::uint16_t frame_code(std::int16_t frame) noexcept { return frame == 1 ? 2 : 1; }

bool add_image_description(TiffDirectoryBuilder& tiff, std::string_view text) {
    return tiff.add_ascii(TiffDirectory::First, tag::ImageDescription, text);
}

bool add_date_time(TiffDirectoryBuilder& tiff, const TiffDateTime& when) {
    char text[32];
    // snprintf returns the length the full text would have had, so the test below also catches
    // text cut off by the buffer. The widths are minimums: a year of 12345 makes 20 characters and
    // is refused. Only the length is tested, not the ranges of the fields.
    const int n = std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", when.year, when.month,
                                when.day, when.hour, when.minute, when.second);
    // The field is exactly 19 characters and its zero; a value that does not fit is refused.
    if (n != 19) {
        return false;
    }
    return tiff.add_ascii(TiffDirectory::First, tag::DateTime, std::string_view(text, 19));
}

bool add_second_directory_pointer(TiffDirectoryBuilder& tiff) {
    return tiff.add_directory_pointer(TiffDirectory::First, tag::SecondDirectory, TiffDirectory::Second);
}

// Stops at the first entry that does not fit and keeps those already added, so after false the
// directory may hold part of the set. The frame entry is not among them and has to be added
// separately.
bool add_job_private_entries(TiffDirectoryBuilder& tiff, const JobPageInfo& job) {
    const std::pair<std::uint16_t, std::uint16_t> entries[] = {
        {tag::Media, media_code(job.MediaType)},
        {tag::Quality, quality_code(job.PrintQuality)},
        {tag::RenderMode, render_code(job.Color)},
        {tag::Reserved34, job.Reserved34},
        {tag::Reserved33, job.Reserved33},
        {tag::Reserved35, job.Reserved35},
        {tag::CommentMode, job.CommentMode},
    };
    for (const auto& [t, value] : entries) {
        if (!tiff.add_short(TiffDirectory::Private, t, value)) {
            return false;
        }
    }
    return true;
}

// Adds eleven entries, each an inline short of 0, so they use entry slots but no extra data. As
// above, a failure leaves the earlier ones in place.
bool add_zero_private_entries(TiffDirectoryBuilder& tiff) {
    for (std::uint16_t t : kZeroPrivateTags) {
        if (!tiff.add_short(TiffDirectory::Private, t, 0)) {
            return false;
        }
    }
    return true;
}

}  // namespace m3::cmd
