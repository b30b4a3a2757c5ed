#pragma once
// The one place the printer application reaches the package's print path (m3print's
// core): photos, or the model's test page, printed with a job's settings through the
// print runner, the graphics driver and the command and image libraries, the printer's
// stream handed back whole. Runs one job at a time: the print path works on one host
// root per process.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/result.h"
#include "job_settings.h"

namespace printerapp {

// The host root holding the driver directory; set once before the first job.
void set_package_root(const std::filesystem::path& root);
const std::filesystem::path& package_root();

// Each picture (JPEG or PNG) one page, as m3print prints it with the same settings.
host::Result<std::vector<std::uint8_t>> print_pictures(const PrintSettings& settings,
                                                       const std::vector<std::filesystem::path>& pictures,
                                                       const std::string& title);
host::Result<std::vector<std::uint8_t>> print_test_page(const PrintSettings& settings);

// m3print's command line for the settings (without the pictures and the output).
std::vector<std::string> package_arguments(const PrintSettings& settings);

}  // namespace printerapp
