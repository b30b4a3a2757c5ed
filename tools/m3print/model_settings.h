#pragma once
// What the model file offers a job, asked of M3KVSPEC.DLL through the host as the driver
// asks it: the default settings record and the named lists (papers, output papers, media
// kinds, qualities) the options choose from.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/driver_devmode.h"

namespace m3print {

struct NamedItem {
    std::string name;
    std::int16_t code = 0;
};

struct ModelSettings {
    m3::DriverDevmode defaults{};
    std::vector<NamedItem> papers;
    std::vector<NamedItem> output_papers;
    std::vector<NamedItem> media_kinds;
    std::vector<NamedItem> qualities;
    // The colour-balance palette: red, green and blue offsets of each entry.
    std::vector<std::array<std::int8_t, 3>> palette;
};

// Loads the model library of the current host root; on failure, why.
std::variant<ModelSettings, std::string> load_model_settings();

// The item whose name (ignoring ASCII case) or decimal code is `wanted`.
std::optional<NamedItem> find_item(const std::vector<NamedItem>& items, std::string_view wanted);
// "name (code), ..." for messages.
std::string list_items(const std::vector<NamedItem>& items);

}  // namespace m3print
