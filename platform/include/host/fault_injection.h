#pragma once
// Test hook: makes one host service fail once, the way a real system would under
// memory pressure or with a missing file, so callers' failure paths can be exercised
// without a full fake of the host.
#include "host/api.h"

namespace host {

enum class Fault {
    HeapCreate,   // the next heap_create returns nullptr
    HeapAlloc,    // the next heap_alloc returns nullptr
    ModuleLoad,   // the next load_module fails as if the file were absent
};

// Arms the fault: the `after`-th next call of that service (0: the very next) fails.
HOST_API void inject_fault(Fault fault, int after = 0) noexcept;
HOST_API void clear_faults() noexcept;

}  // namespace host
