#pragma once
// File helpers on drive paths ("C:\..."), inside the host root.
#include <cstdint>
#include <string_view>

namespace bandconv {

// Results of the copy helpers.
inline constexpr std::int32_t kCopied = 0;
inline constexpr std::int32_t kCopyFailed = -1;
inline constexpr std::int32_t kCopyNoSpace = -2;  // out of memory or a full disk

// Copies, replacing an existing destination; a failed copy leaves no destination behind.
std::int32_t copy_file(std::u16string_view source, std::u16string_view destination);
// Moves or renames; an existing destination is not replaced.
std::int32_t move_file(std::u16string_view source, std::u16string_view destination);
// Creates the directory and any missing parents: true when it exists afterwards.
bool create_full_path(std::u16string_view directory);

}  // namespace bandconv
