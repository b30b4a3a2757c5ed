#pragma once
// The model's answers the pages need, asked of the bound specification library by export
// name at every query; nothing is kept between queries. A missing library or export, or
// a failing export, is nullopt.
#include <optional>
#include <string>
#include <vector>

#include "common/color_param.h"
#include "common/devmode_setting.h"
#include "common/driver_setting.h"
#include "common/gui_setting.h"
#include "common/paper_info.h"
#include "host/modules.h"

namespace ui2k {

struct ListEntry {
    std::string name;
    std::int16_t code = 0;
};

class SpecQueries {
public:
    explicit SpecQueries(void* library) : library_(static_cast<host::ModuleHandle>(library)) {}

    std::optional<m3::GUISetting> gui_setting() const;
    std::optional<m3::DriverSetting> driver_setting() const;
    std::optional<m3::DevmodeSetting> devmode_setting() const;
    std::optional<std::vector<ListEntry>> source_papers() const;
    std::optional<std::vector<ListEntry>> output_papers() const;
    std::optional<std::vector<ListEntry>> media_kinds() const;
    std::optional<std::vector<ListEntry>> qualities() const;
    std::optional<std::vector<m3::PaperInfo>> paper_table() const;
    std::optional<std::vector<m3::ColorParam>> color_params() const;
    std::optional<std::vector<std::string>> driver_files() const;

private:
    std::optional<std::vector<ListEntry>> named_list(const char* export_name, int count_offset) const;
    host::ModuleHandle library_;
};

}  // namespace ui2k
