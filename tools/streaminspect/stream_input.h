#pragma once
// Reads the stream m3inspect is asked to check: a regular file, a FIFO or standard
// input, never a folder or a device. From a pipe the size is not known beforehand, so
// reading stops once the bytes run past what the pages read so far announce (their
// headers and image byte counts) by more than a page header could hold: an endless
// source such as /dev/zero is refused after a bounded read.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/result.h"

namespace m3::stream {

// Bytes beyond the announced pages that a reader accepts: room for the next page's
// job lines and TIFF header.
inline constexpr std::size_t kUnannouncedBytes = std::size_t{1} << 20;
// No stream of the printer's largest page times a few hundred pages comes near this.
inline constexpr std::size_t kMaxStreamBytes = std::size_t{4} << 30;

// "-" is standard input. On failure, the message names the input and the reason.
host::Result<std::vector<std::uint8_t>> read_stream_input(const std::filesystem::path& input);

// How many bytes the stream in `bytes` accounts for: the end of the last page as its
// header announces it, plus kUnannouncedBytes.
std::size_t announced_extent(const std::vector<std::uint8_t>& bytes);

}  // namespace m3::stream
