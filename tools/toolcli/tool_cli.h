#pragma once
// The command line every tool of the package shares: CLI11 with --help (to standard
// output, status 0) and --version, "--opt=value" as well as "--opt value", "--" ending
// the options, and every usage error reported as "TOOL: message" with status 2.
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace m3cli {

inline constexpr const char* kPackageVersion = "1.0.0";
inline constexpr int kUsageError = 2;

// What a parse decided: go on with the job, or stop with this status (help or version
// shown, or a usage error reported).
struct Stop {
    int status = 0;
};

// A tool's command line: `name` is the program name used in messages.
class ToolApp {
public:
    ToolApp(std::string name, std::string description);

    CLI::App& app() { return app_; }
    const std::string& name() const { return name_; }

    // Parses `args` (without the program name). On help or version, prints it to
    // standard output; on a usage error, prints the message and a hint to standard error.
    std::optional<Stop> parse(const std::vector<std::string>& args);
    std::optional<Stop> parse(int argc, char** argv);

    // The outcome without printing, for tools that report through their own channel:
    // the help or version text (status 0), or the usage error's message (status 2).
    struct Outcome {
        int status = 0;
        std::string text;
    };
    std::optional<Outcome> parse_quietly(const std::vector<std::string>& args);

    std::string help() const { return app_.help(); }

private:
    std::string name_;
    CLI::App app_;
};

// A whole number from `low` to `high`, refused with a message naming the option.
CLI::Validator int_range(int low, int high);

// Throws a validation error whose message names `option`: for checks inside callbacks.
[[noreturn]] void refuse(const std::string& option, const std::string& why);

}  // namespace m3cli
