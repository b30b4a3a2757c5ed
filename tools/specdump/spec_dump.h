#pragma once
// Prints every record and list a specification library answers.
#include <ostream>

#include "host/modules.h"

namespace m3::specdump {

// Returns the number of queries that failed (every query fails without a model file).
int dump_library(host::ModuleHandle library, std::ostream& out);

}  // namespace m3::specdump
