#pragma once
// The per-thread last-error value that entry points report failures through.
#include <cstdint>

#include "host/api.h"

namespace host {

// Error codes of the platform, by the numbers callers compare against.
enum : std::uint32_t {
    kErrorSuccess = 0,
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorNotEnoughMemory = 8,
    kErrorHandleDiskFull = 39,
    kErrorInvalidParameter = 87,
    kErrorDiskFull = 112,
    kErrorBadDriverLevel = 119,
    kErrorInsufficientBuffer = 122,
    kErrorInvalidName = 123,
    kErrorModNotFound = 126,
    kErrorProcNotFound = 127,
    kErrorAlreadyExists = 183,
    kErrorBadExeFormat = 193,
    kErrorNoUnicodeTranslation = 1113,
};

HOST_API void set_last_error(std::uint32_t code) noexcept;
HOST_API std::uint32_t last_error() noexcept;

}  // namespace host
