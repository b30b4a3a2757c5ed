// The exports of M3KVGC2K.DLL: the driver-wide entry points and DrvEscape. Everything
// else is reached through the entry table DrvEnableDriver hands out.
#include <cstdint>

#include "Core2k/Graphics/driver_entry.h"
#include "Core2k/Graphics/driver_state.h"
#include "Core2k/Graphics/escape.h"
#include "host/api.h"
#include "host/export_guard.h"
#include "host/modules.h"

namespace {

// Records the driver's own module when it attaches to the process.
struct Attach {
    Attach() { m3::gdrv::record_driver_module(host::own_module()); }
} g_attach;

}  // namespace

M3_EXPORT int DrvEnableDriver(std::uint32_t engine_version, std::uint32_t size, DRVENABLEDATA* data) {
    return host::guard_export(0, [&] { return m3::gdrv::enable_driver(engine_version, size, data); });
}

M3_EXPORT int DrvQueryDriverInfo(std::uint32_t mode, void* buffer, std::uint32_t size, std::uint32_t* needed) {
    return host::guard_export(0, [&] { return m3::gdrv::query_driver_info(mode, buffer, size, needed); });
}

M3_EXPORT void DrvDisableDriver() {
    host::guard_export(0, [] {
        m3::gdrv::disable_driver();
        return 0;
    });
}

M3_EXPORT std::uint32_t DrvEscape(SURFOBJ* surface, std::uint32_t escape, std::uint32_t input_size,
                                  const void* input, std::uint32_t output_size, void* output) {
    return host::guard_export(std::uint32_t{0}, [&] {
        return m3::gdrv::escape(surface, escape, input_size, input, output_size, output);
    });
}
