#pragma once
// The driver-wide entry points: enabling the driver (entry table, semaphore and glyph
// sets), the user-mode query and disabling it.
#include <cstdint>

#include "ddi.h"

namespace m3::gdrv {

int enable_driver(std::uint32_t engine_version, std::uint32_t size, DRVENABLEDATA* data);
int query_driver_info(std::uint32_t mode, void* buffer, std::uint32_t size, std::uint32_t* needed);
void disable_driver();

// The 27 entries the engine reaches the driver through.
const DRVFN* entry_table();

}  // namespace m3::gdrv
