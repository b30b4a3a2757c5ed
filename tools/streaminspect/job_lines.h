#pragma once
// The printer's job language: universal exit sequences and "@VTL" lines. Every line is
// "@VTL " and a command, ended by a blank, a carriage return and a line feed.
#include <string_view>

#include "byte_view.h"
#include "diagnostics.h"

namespace m3::stream {

inline constexpr std::string_view kUel = "\x1b%-12345X";
inline constexpr std::string_view kLinePrefix = "@VTL";
inline constexpr std::string_view kLineEnd = " \r\n";
// No line the driver sends comes near this; a longer one has lost its end.
inline constexpr std::size_t kMaxLineLength = 512;

// Reads the line starting at `at` (which holds "@VTL"): its kind and value, with a
// fault for every way it breaks the line grammar. The result's length is at least 1,
// so a reader always moves on.
JobLine read_job_line(const ByteView& bytes, std::size_t at, DiagnosticSink& sink);

}  // namespace m3::stream
