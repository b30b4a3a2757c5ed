/*
 * Keeps one shared VersionInfo, copied out and replaced under a mutex so readers get no
 * half-written value.
 */
#include "host/version.h"

#include <mutex>

namespace host {
namespace {
std::mutex g_mutex;
VersionInfo g_version;
}  // namespace

VersionInfo version_info() noexcept {
    std::lock_guard lock(g_mutex);
    return g_version;
}

void set_version_info(const VersionInfo& info) noexcept {
    std::lock_guard lock(g_mutex);
    g_version = info;
}

}  // namespace host
