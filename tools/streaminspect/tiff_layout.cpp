/*
 * Holds the printer's TIFF vocabulary as one constant table of tag rules, plus two small tables
 * for the names and sizes of field types. The lookups are pure functions over static data, so the
 * pointers and views they return stay valid for the whole run. An unknown tag or type is answered
 * with nullptr, an empty view or 0, and callers must test for that.
 */
#include "tiff_layout.h"

#include <span>

namespace m3::stream {
namespace {

using namespace tiff_type;
namespace t = tiff_tag;

// The order inside the type list matters: the first type is the one named in a type fault, and
// check_values looks only at entries of that type. A count of 0 accepts any number of values, and
// a 0 in the second type slot means there is no alternative. A required rule makes check_directory
// report the tag when the first or private directory lacks it.
constexpr TagRule kRules[] = {
    // The first directory, in the order it is sent.
    {t::ImageWidth, "ImageWidth", TagHome::First, {Long, Short}, 1, true},
    {t::ImageLength, "ImageLength", TagHome::First, {Long, Short}, 1, true},
    {t::BitsPerSample, "BitsPerSample", TagHome::First, {Short}, 3, true},
    {t::Compression, "Compression", TagHome::First, {Short}, 1, true},
    {t::PhotometricInterpretation, "PhotometricInterpretation", TagHome::First, {Short}, 1, true},
    {t::Orientation, "Orientation", TagHome::First, {Short}, 1, true},
    {t::SamplesPerPixel, "SamplesPerPixel", TagHome::First, {Short}, 1, true},
    {t::PlanarConfiguration, "PlanarConfiguration", TagHome::First, {Short}, 1, true},
    {t::YCbCrSubSampling, "YCbCrSubSampling", TagHome::First, {Short}, 2, true},
    {t::YCbCrPositioning, "YCbCrPositioning", TagHome::First, {Short}, 1, true},
    {t::XResolution, "XResolution", TagHome::First, {Rational}, 1, true},
    {t::YResolution, "YResolution", TagHome::First, {Rational}, 1, true},
    {t::ResolutionUnit, "ResolutionUnit", TagHome::First, {Short}, 1, true},
    {t::StripOffsets, "StripOffsets", TagHome::First, {Short, Long}, 1, true},
    {t::RowsPerStrip, "RowsPerStrip", TagHome::First, {Short, Long}, 1, true},
    {t::StripByteCounts, "StripByteCounts", TagHome::First, {Long, Short}, 1, true},
    {t::PrivateDirectory, "PrivateDirectory", TagHome::First, {Long}, 1, true},
    // Entries the printer accepts that a page header does not send.
    {t::ImageDescription, "ImageDescription", TagHome::First, {Ascii}, 0, false},
    {t::DateTime, "DateTime", TagHome::First, {Ascii}, 20, false},
    {t::SecondDirectory, "SecondDirectory", TagHome::First, {Long}, 1, false},
    // The private directory.
    {t::Copies, "Copies", TagHome::Private, {Short}, 1, true},
    {t::OutputPaper, "OutputPaper", TagHome::Private, {Short}, 1, true},
    {t::Private65003, "Private65003", TagHome::Private, {Short}, 1, true},
    {t::Frame, "Frame", TagHome::Private, {Short}, 1, true},
    {t::Private65200, "Private65200", TagHome::Private, {Short}, 1, true},
    {t::Private65201, "Private65201", TagHome::Private, {Short}, 1, true},
    {t::PrintWidth, "PrintWidth", TagHome::Private, {Short}, 1, true},
    {t::PrintHeight, "PrintHeight", TagHome::Private, {Short}, 1, true},
    {65004, "Media", TagHome::Private, {Short}, 1, false},
    {65005, "Quality", TagHome::Private, {Short}, 1, false},
    {65006, "RenderMode", TagHome::Private, {Short}, 1, false},
    {65007, "Reserved34", TagHome::Private, {Short}, 1, false},
    {65008, "Reserved33", TagHome::Private, {Short}, 1, false},
    {65009, "Reserved35", TagHome::Private, {Short}, 1, false},
    {65011, "CommentMode", TagHome::Private, {Short}, 1, false},
    {65100, "Private65100", TagHome::Private, {Short}, 1, false},
    {65101, "Private65101", TagHome::Private, {Short}, 1, false},
    {65102, "Private65102", TagHome::Private, {Short}, 1, false},
    {65103, "Private65103", TagHome::Private, {Short}, 1, false},
    {65104, "Private65104", TagHome::Private, {Short}, 1, false},
    {65105, "Private65105", TagHome::Private, {Short}, 1, false},
    {65106, "Private65106", TagHome::Private, {Short}, 1, false},
    {65120, "Private65120", TagHome::Private, {Short}, 1, false},
    {65121, "Private65121", TagHome::Private, {Short}, 1, false},
    {65122, "Private65122", TagHome::Private, {Short}, 1, false},
    {65140, "Private65140", TagHome::Private, {Short}, 1, false},
};

}  // namespace

std::span<const TagRule> tag_rules() noexcept { return kRules; }

// Linear search that returns the first match, so a second rule for the same tag would have no
// effect here. Private tags such as 65004 are found just like the standard ones.
const TagRule* tag_rule(std::uint16_t tag) noexcept {
    for (const TagRule& rule : kRules) {
        if (rule.tag == tag) return &rule;
    }
    return nullptr;
}

// The empty result lets a label fall back to the bare number.
std::string_view tag_name(std::uint16_t tag) noexcept {
    const TagRule* rule = tag_rule(tag);
    return rule != nullptr ? rule->name : std::string_view();
}

// Indexed by the type number: 3 gives "SHORT", 13 gives "IFD", and 14 falls past the table. Type 0
// has an empty name and so reads as unknown.
std::string_view type_name(std::uint16_t type) noexcept {
    static constexpr std::string_view kNames[] = {"",          "BYTE",  "ASCII",     "SHORT", "LONG",
                                                  "RATIONAL",  "SBYTE", "UNDEFINED", "SSHORT", "SLONG",
                                                  "SRATIONAL", "FLOAT", "DOUBLE",    "IFD"};
    return type < std::size(kNames) ? kNames[type] : std::string_view();
}

// Must stay parallel to kNames in type_name. RATIONAL takes 8 bytes because it is two 4-byte
// numbers. The reader multiplies this size by the value count for its bounds check, so a wrong
// size would make it check the wrong range; 0 makes it reject the entry.
std::size_t type_size(std::uint16_t type) noexcept {
    static constexpr std::size_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < std::size(kSizes) ? kSizes[type] : 0;
}

}  // namespace m3::stream
