#pragma once
// A readable listing of a parsed job stream: each page's universal exit sequences and
// job-language lines, every TIFF entry with its tag name, type, count and values, the
// image extent against what the header announces, the page end, and then every fault
// and note with its offset.
#include <string>

#include "stream_model.h"

namespace m3::stream {

std::string list_stream(const Stream& stream);
// Only the faults and notes, one a line: "offset N: message".
std::string list_diagnostics(const Stream& stream);

}  // namespace m3::stream
