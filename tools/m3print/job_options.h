#pragma once
// The command line of m3print: the pictures to print, where the job goes, and the job
// settings, each option named after what it sets. Settings are kept as given until the
// model's lists are known (apply_settings), so a wrong value is reported with its option.
#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/driver_devmode.h"
#include "model_settings.h"

namespace m3print {

enum class Orientation { Model, Portrait, Landscape, Auto };

struct JobOptions {
    std::vector<std::filesystem::path> photos;
    bool test_page = false;
    bool show_page = false;  // print the printable page size and stop
    std::filesystem::path output = std::filesystem::path("out") / "print.prn";
    std::optional<std::filesystem::path> device;
    std::optional<std::string> preview_prefix;
    std::optional<std::filesystem::path> root;
    std::string title;
    std::chrono::seconds write_timeout{60};  // a device taking no bytes this long fails the job

    Orientation orientation = Orientation::Model;
    std::optional<std::string> paper, output_paper, quality, media;
    std::optional<bool> border, color, keep_aspect;
    std::optional<int> copies;
    std::optional<int> vivid, effect, brightness, contrast, saturation, white_balance, edge, noise;
    std::optional<std::array<int, 3>> balance;
    std::optional<int> balance_index;  // an entry of the model's colour-balance palette
};

struct UsageRequest {};  // --help
using ParseResult = std::variant<JobOptions, UsageRequest, std::string>;

ParseResult parse_options(const std::vector<std::string>& args);
std::string usage_text();

// The model's defaults with the options laid over them; on a value the model does not
// know, the message naming the option.
std::variant<m3::DriverDevmode, std::string> apply_settings(const JobOptions& options, const ModelSettings& model);

}  // namespace m3print
