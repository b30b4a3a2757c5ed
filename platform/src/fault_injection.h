#pragma once
#include "host/fault_injection.h"

namespace host::detail {
// True when an armed fault of this kind fires now (it is then disarmed).
bool consume_fault(Fault fault) noexcept;
}  // namespace host::detail
