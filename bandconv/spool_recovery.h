#pragma once
// CheckAndCopySplFile32: finds the spooled job file that carries a job tag and keeps a
// copy of it as "\TEMP\VQE%05d.spl" under the Windows directory.
#include <cstdint>
#include <span>

namespace bandconv {

inline constexpr std::size_t kSignatureOffset = 164;  // "DWZQ"
inline constexpr std::size_t kTagOffset = 208;        // 32-bit job tag
inline constexpr std::size_t kRecoveryReadOffset = 16;
inline constexpr std::size_t kRecoveryReadBytes = 1208;

// Whether the bytes of a job file (from its start) carry the signature and the tag; a
// file too short to hold them does not.
bool carries_tag(std::span<const std::uint8_t> file_start, std::uint32_t tag);

// 0: found, the copy stays and `job` holds its number; 1: no file matched; −2 or −1:
// nothing matched and a copy failed for lack of space or otherwise.
std::int32_t recover_spool_file(std::uint32_t tag, std::uint32_t& job);

}  // namespace bandconv
