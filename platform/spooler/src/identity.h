#pragma once
// Who and when a job is submitted by, as the host knows it.
#include <string>

#include "spooler/spooler.h"

namespace spooler::detail {

std::u16string host_user_name();
std::u16string host_machine_name();  // "\\" and the host name
SystemTime current_system_time();    // UTC

}  // namespace spooler::detail
