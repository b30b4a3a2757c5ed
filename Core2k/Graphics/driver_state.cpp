/*
 * Holds the driver's module handle and answers for its path and the current time; a test override,
 * when set, comes before the real source of either.
 */
#include "driver_state.h"

#include <chrono>

namespace m3::gdrv {
namespace {

host::ModuleHandle g_module = nullptr;
std::optional<std::u16string> g_path_override;
std::function<std::uint32_t()> g_ticks;

}  // namespace

void record_driver_module(host::ModuleHandle module) { g_module = module; }

host::ModuleHandle driver_module() { return g_module; }

std::optional<std::u16string> driver_module_path() {
    if (g_path_override) {
        return g_path_override;
    }
    if (g_module == nullptr) {
        return std::nullopt;
    }
    return host::module_file_name(g_module);
}

void set_driver_module_path_for_tests(std::optional<std::u16string> path) { g_path_override = std::move(path); }

void set_tick_source_for_tests(std::function<std::uint32_t()> ticks) { g_ticks = std::move(ticks); }

std::uint32_t current_tick() {
    if (g_ticks) {
        return g_ticks();
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Keeping the low 32 bits makes the count wrap about every 49.7 days, so intervals should be
    // taken by unsigned subtraction, which stays right across one wrap.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace m3::gdrv
