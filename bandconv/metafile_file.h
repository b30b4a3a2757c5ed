#pragma once
// The stored-metafile files PlayEmfBits32 draws: a 288-byte header whose last 32-bit
// value (at byte 284) is the size of the metafile data that follows.
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/result.h"

namespace bandconv {

inline constexpr std::size_t kMetafileHeaderBytes = 288;
inline constexpr std::size_t kMetafileSizeOffset = 284;
inline constexpr std::uint32_t kMaxMetafileBytes = 64u << 20;

// The metafile data of such a file. The stored size is checked against the file: a size
// beyond what the file holds, 0, or beyond kMaxMetafileBytes is an error.
host::Result<std::vector<std::uint8_t>> read_metafile_bits(std::u16string_view drive_path);

}  // namespace bandconv
