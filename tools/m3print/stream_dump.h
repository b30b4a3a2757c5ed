#pragma once
// A readable listing of the printer command stream: job-language lines as text, the
// TIFF header entry by entry (its private directory too), the page end marker. The
// bytes are read defensively: a truncated or damaged stream is listed as far as it
// makes sense and the rest is reported, never read past.
#include <cstdint>
#include <span>
#include <string>

namespace m3print {

// Lists one piece of the stream (a page header, a page end, ...).
std::string dump_stream(std::span<const std::uint8_t> bytes);

}  // namespace m3print
