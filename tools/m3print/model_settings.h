#pragma once
// What the model file offers a job, asked of M3KVSPEC.DLL through the host as the driver
// asks it: the default settings record and the named lists (papers, output papers, media
// kinds, qualities) the options choose from, and the copies range of its driver setting.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/driver_devmode.h"
#include "host/result.h"

namespace m3print {

struct NamedItem {
    std::string name;
    std::int16_t code = 0;
    std::string standard_name = {};  // papers of the paper table: the self-describing name
};

struct ModelSettings {
    m3::DriverDevmode defaults{};
    std::vector<NamedItem> papers;         // the paper table: what a page is laid out for
    std::vector<NamedItem> output_papers;  // the papers the printer holds
    std::vector<NamedItem> source_papers;  // the same codes under the names the setup page shows
    std::vector<NamedItem> media_kinds;
    std::vector<NamedItem> qualities;
    // The colour-balance palette: red, green and blue offsets of each entry.
    std::vector<std::array<std::int8_t, 3>> palette;
    int min_copies = 1;
    int max_copies = 99;
};

// Loads the model library of the current host root; on failure, why.
host::Result<ModelSettings> load_model_settings();

// The settings the printer's settings sheet saved (its "DefaultSettings" printer data) in
// the spooler configuration of `root`, or nullopt when it saved none or they are not a
// whole record. The host root is the given one while the spooler is asked.
std::optional<m3::DriverDevmode> saved_printer_settings(const std::filesystem::path& root, std::u16string_view printer);
// The saved settings take the place of the model's defaults; options still win over them.
void use_saved_settings(ModelSettings& model, const m3::DriverDevmode& saved);

// The item whose name (ignoring ASCII case) or decimal code is `wanted`.
std::optional<NamedItem> find_item(const std::vector<NamedItem>& items, std::string_view wanted);
// "name (code), ..." for messages.
std::string list_items(const std::vector<NamedItem>& items);

// One name space for every paper option: a name of any of the model's paper lists or a
// paper's standard name (ASCII case ignored), or a paper code. The code, when known.
std::optional<std::int16_t> find_paper_code(const ModelSettings& model, std::string_view wanted);

}  // namespace m3print
