#pragma once
// The one boundary between a module's C++ core and its extern "C" exports: no exception
// leaves a module, and a call that throws answers with the export's documented failure.
#include <new>
#include <utility>

#include "host/last_error.h"

namespace host {

// Runs `call` and returns its result; if it throws, sets the last error (out of memory
// for a failed allocation, invalid parameter for anything else) and returns `on_failure`.
template <typename R, typename Call>
R guard_export(R on_failure, Call&& call) noexcept {
    try {
        return std::forward<Call>(call)();
    } catch (const std::bad_alloc&) {
        set_last_error(kErrorNotEnoughMemory);
    } catch (...) {
        set_last_error(kErrorInvalidParameter);
    }
    return on_failure;
}

// The same for a module whose exports are documented never to set a system error code
// (the model specification library's): a call that throws returns `on_failure` and
// leaves the last error as it was.
template <typename R, typename Call>
R guard_export_keeping_last_error(R on_failure, Call&& call) noexcept {
    try {
        return std::forward<Call>(call)();
    } catch (...) {
        return on_failure;
    }
}

}  // namespace host
