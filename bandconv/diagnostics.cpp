/*
 * Discards each message unformatted, though callers still evaluate its arguments.
 */
#include "bandconv/diagnostics.h"

namespace bandconv {

void log_text(const char*, ...) noexcept {}

}  // namespace bandconv
