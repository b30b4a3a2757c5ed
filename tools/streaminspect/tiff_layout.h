#pragma once
// The TIFF header the printer reads, as data: every tag it knows with its name, the
// directory it belongs in, the field types and value count it takes and whether a page
// header must carry it.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "stream_model.h"

namespace m3::stream {

namespace tiff_type {
inline constexpr std::uint16_t Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, SByte = 6, Undefined = 7,
                               SShort = 8, SLong = 9, SRational = 10, Float = 11, Double = 12, Ifd = 13;
}

namespace tiff_tag {
inline constexpr std::uint16_t ImageWidth = 256, ImageLength = 257, BitsPerSample = 258, Compression = 259,
                               PhotometricInterpretation = 262, ImageDescription = 270, StripOffsets = 273,
                               Orientation = 274, SamplesPerPixel = 277, RowsPerStrip = 278, StripByteCounts = 279,
                               XResolution = 282, YResolution = 283, PlanarConfiguration = 284,
                               ResolutionUnit = 296, DateTime = 306, YCbCrSubSampling = 530,
                               YCbCrPositioning = 531, SecondDirectory = 34665, PrivateDirectory = 65000,
                               Copies = 65001, OutputPaper = 65002, Private65003 = 65003, Frame = 65010,
                               Private65200 = 65200, Private65201 = 65201, PrintWidth = 65202,
                               PrintHeight = 65203;
}

enum class TagHome { First, Private, Any };

struct TagRule {
    std::uint16_t tag;
    std::string_view name;
    TagHome home;
    std::array<std::uint16_t, 2> types;  // 0 for an unused slot
    std::uint32_t count;                 // 0: any count
    bool required;                       // every page header carries it
};

// The rule for a tag, or nullptr for a tag the printer does not know.
const TagRule* tag_rule(std::uint16_t tag) noexcept;
std::string_view tag_name(std::uint16_t tag) noexcept;  // "" when unknown
std::string_view type_name(std::uint16_t type) noexcept;  // "" when unknown
// Bytes of one value of a field type; 0 for an unknown type.
std::size_t type_size(std::uint16_t type) noexcept;

// Every rule, in the order a page header sends the tags.
std::span<const TagRule> tag_rules() noexcept;

}  // namespace m3::stream
