#pragma once
// The message a failed file operation of the metafile modes shows: one box per kind
// (low memory, a full disk, anything else) per instance, with the texts of the message
// module R4ZDUC2K.DLL or built-in ones where it is missing.
#include <cstdint>

#include "Core2k/Graphics/device_instance.h"

namespace m3::gdrv {

enum class FileErrorKind : std::uint32_t { None = 0, LowMemory = 1, DiskFull = 2, Other = 4 };
FileErrorKind file_error_kind(std::uint32_t error_code);

// Shows the box for `error_code` unless its kind was shown already; always 0 (failure),
// so that callers can return it.
int show_file_error(DeviceInstance& d, std::uint32_t error_code);

}  // namespace m3::gdrv
