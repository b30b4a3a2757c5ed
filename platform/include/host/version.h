#pragma once
// The platform version query. The host reports the NT family, version 5.1, unless a
// test sets another version.
#include <cstdint>

#include "host/api.h"

namespace host {

enum : std::uint32_t { kPlatformConsumer = 1, kPlatformNt = 2 };

struct VersionInfo {
    std::uint32_t major = 5;
    std::uint32_t minor = 1;
    std::uint32_t build = 2600;
    std::uint32_t platform_id = kPlatformNt;
};

HOST_API VersionInfo version_info() noexcept;
HOST_API void set_version_info(const VersionInfo& info) noexcept;

}  // namespace host
