/*
 * Keeps the last error code separately for each thread, starting at success.
 */
#include "host/last_error.h"

namespace host {
namespace {
thread_local std::uint32_t t_last_error = kErrorSuccess;
}

void set_last_error(std::uint32_t code) noexcept { t_last_error = code; }
std::uint32_t last_error() noexcept { return t_last_error; }

}  // namespace host
