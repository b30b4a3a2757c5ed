#pragma once
// Making, completing, resetting and destroying device instances.
#include <cstdint>

#include "common/driver_devmode.h"
#include "ddi.h"
#include "device_instance.h"

namespace m3::gdrv {

inline constexpr std::size_t kGdiInfoSize = 304;
inline constexpr std::size_t kDevInfoSize = 300;
inline constexpr std::uint32_t kGraphicsCaps = 0x11F;

DeviceInstance* enable_pdev(DriverDevmode* devmode, std::uint32_t pattern_count, HSURF* patterns,
                            std::uint32_t caps_size, void* caps, std::uint32_t devinfo_size, DEVINFO* devinfo,
                            HDEV device, const char16_t* device_name, std::uintptr_t printer);
void complete_pdev(void* instance, HDEV device);
int reset_pdev(void* old_instance, void* new_instance);
void disable_pdev(void* instance);

// Corrects paper and quality in `given`, copies it into the instance and computes the
// geometry; false when the model's paper table lacks the job's papers.
bool set_up_devmode(DeviceInstance& d, DriverDevmode& given, const char16_t* device_name);

}  // namespace m3::gdrv
