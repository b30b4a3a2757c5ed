#pragma once
// The command line of m3print: the pictures to print, where the job goes, and the job
// settings, each option named after what it sets, plus the job attributes CUPS users
// pass to lp (-n, -o name=value). Settings are kept as given until the model's lists
// are known (apply_settings), so a wrong value is reported with its option.
#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/driver_devmode.h"
#include "host/result.h"
#include "model_settings.h"
#include "photo_layout.h"

namespace m3print {

// How the page is laid out; the reverse ones print the page turned half a turn.
enum class Orientation { Model, Portrait, Landscape, ReversePortrait, ReverseLandscape, Auto };
enum class QualityLevel { Draft, Normal, High };

struct JobOptions {
    std::vector<std::filesystem::path> photos;  // "-" is standard input
    bool test_page = false;
    bool show_page = false;  // print the printable page size and stop
    bool list = false;       // print what the model offers and stop
    bool emf = false;        // record the pages as metafiles and print them through the playback module
    std::filesystem::path output = std::filesystem::path("out") / "print.prn";  // "-" is standard output
    std::optional<std::filesystem::path> device;
    std::optional<std::string> preview_prefix;
    std::optional<std::filesystem::path> root;
    std::string title;
    std::chrono::seconds write_timeout{60};  // a device taking no bytes this long fails the job

    Orientation orientation = Orientation::Model;
    std::optional<std::string> paper, output_paper, quality, media;
    std::optional<QualityLevel> quality_level;
    std::optional<Placement> scaling;  // otherwise from the border and aspect settings
    std::optional<bool> border, color, keep_aspect;
    std::optional<int> copies;
    std::optional<int> vivid, effect, brightness, contrast, saturation, white_balance, edge, noise;
    std::optional<std::array<int, 3>> balance;
    std::optional<int> balance_index;  // an entry of the model's colour-balance palette
};

// --help or --version: the text to print on standard output.
struct UsageRequest {
    std::string text;
};
// A job to run, or only a text to print; a wrong command line is the error.
using CommandLine = std::variant<JobOptions, UsageRequest>;
using ParseResult = host::Result<CommandLine>;

ParseResult parse_options(const std::vector<std::string>& args);
std::string usage_text();

// The reverse orientations print the laid-out page turned half a turn.
inline bool is_reversed(Orientation o) { return o == Orientation::ReversePortrait || o == Orientation::ReverseLandscape; }

// The model's defaults with the options laid over them; on a value the model does not
// know, the message naming the option.
host::Result<m3::DriverDevmode> apply_settings(const JobOptions& options, const ModelSettings& model);

// Every paper (with its standard name), media type and quality the model offers, and
// its copies range, for --list.
std::string model_listing(const ModelSettings& model);

}  // namespace m3print
