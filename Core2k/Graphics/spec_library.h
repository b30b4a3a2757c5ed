#pragma once
// Questions the driver asks the model specification library. Every export is looked up
// by name at each call; with no library bound each lookup shows "hSpecDll is NULL" and
// fails. Lists are fetched per query and released at once.
#include <cstdint>
#include <optional>
#include <vector>

#include "common/device_setting.h"
#include "common/devmode_setting.h"
#include "common/driver_setting.h"
#include "common/named_code.h"
#include "common/paper_info.h"
#include "host/modules.h"

namespace m3::gdrv {

inline constexpr std::int16_t kFallbackDpi = 300;

// Loads the specification library named after the driver's own file; null when the
// path has no backslash or the library cannot be loaded.
host::ModuleHandle load_spec_library();

std::optional<DriverSetting> query_driver_setting(host::ModuleHandle spec);
std::optional<DevmodeSetting> query_devmode_setting(host::ModuleHandle spec);
std::optional<DeviceSetting> query_device_setting(host::ModuleHandle spec);
std::optional<std::vector<PaperInfo>> query_papers(host::ModuleHandle spec);
std::optional<std::vector<NamedCode>> query_source_papers(host::ModuleHandle spec);
std::optional<std::vector<NamedCode>> query_qualities(host::ModuleHandle spec);

// DefaultDPI of the model, 300 when it cannot be read.
std::int32_t model_dpi(host::ModuleHandle spec);
// The first paper record of `code`, oriented for the job (x and y exchanged when
// landscape); nullopt when the table cannot be read or lacks the code.
std::optional<PaperInfo> find_paper(host::ModuleHandle spec, std::int16_t code, bool landscape);

}  // namespace m3::gdrv
