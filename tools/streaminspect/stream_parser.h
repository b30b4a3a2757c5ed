#pragma once
// Parses a printer job stream of one or more pages. Every page is a job of its own:
// a universal exit sequence, "@VTL" lines ending in the switch to the page language,
// the TIFF header, the YCbCr 4:2:2 image, "PAGE END" with the image byte count, and
// an end-of-job line between two universal exit sequences.
//
// The bytes come from outside: nothing is read past their end, every loop is bounded
// by them, and every fault is reported with its offset rather than stopping the parse;
// after a fault the parser resynchronises on the next marker it knows.
#include <cstdint>
#include <span>

#include "stream_model.h"

namespace m3::stream {

inline constexpr std::string_view kPageLanguage = "RVX";
inline constexpr std::string_view kPageEndMarker = "PAGE END";
// Lines a page header may hold before the parser gives up on finding its end.
inline constexpr std::size_t kMaxHeaderLines = 256;

[[nodiscard]] Stream parse_stream(std::span<const std::uint8_t> bytes);

}  // namespace m3::stream
