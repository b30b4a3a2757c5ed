#pragma once
// Reads the TIFF header of a page: the byte order and magic, every directory reachable
// from it (the next-directory chain and the private and second directories through
// their pointer tags), each entry with its values, and checks them against the layout
// the printer reads.
#include <optional>

#include "byte_view.h"
#include "diagnostics.h"

namespace m3::stream {

// Directories followed at most; a real header has two.
inline constexpr std::size_t kMaxDirectories = 16;
// Entries read from one directory; a real header has at most 17.
inline constexpr std::size_t kMaxEntries = 1024;

// The header starting at `at` in the stream. nullopt when the byte order mark is not
// the little-endian "II" (nothing after it can then be read); otherwise the header as
// far as it could be read, with a fault for everything that breaks the layout.
std::optional<TiffHeader> read_tiff(const ByteView& stream, std::size_t at, DiagnosticSink& sink);

// Width rounded up to even: a YCbCr 4:2:2 row holds whole pixel pairs.
constexpr std::uint64_t even_width(std::uint32_t width) noexcept { return std::uint64_t{width} + (width & 1u); }

}  // namespace m3::stream
