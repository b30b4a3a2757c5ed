#pragma once
// The print runner reports errors with the host layer's result type.
#include "host/result.h"

namespace printrun {
using host::Error;
using host::Result;
using host::Status;
}  // namespace printrun
