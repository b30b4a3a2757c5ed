#pragma once
// Driver-wide state: the driver's own module and the clock the abort check reads.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/modules.h"

namespace m3::gdrv {

// Recorded when the module attaches to a process.
void record_driver_module(host::ModuleHandle module);
host::ModuleHandle driver_module();
// The driver's full path in drive form; nullopt when it cannot be told.
std::optional<std::u16string> driver_module_path();

// Test hooks: a path to report instead of the module's own, and a millisecond clock.
void set_driver_module_path_for_tests(std::optional<std::u16string> path);
void set_tick_source_for_tests(std::function<std::uint32_t()> ticks);
std::uint32_t current_tick();

}  // namespace m3::gdrv
