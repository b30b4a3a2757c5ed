/*
 * Runs CLI11 over the arguments and turns the parse errors it throws into a status and a text,
 * which parse prints and parse_quietly only returns. Option checks and callbacks run inside that
 * CLI11 call, so a refuse from a callback becomes a usage error too. An empty result tells the
 * caller to go on.
 */
#include "tool_cli.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace m3cli {

// name_ is declared before app_, so it is already set when app_ is built from it; the parameter
// has been moved from by then.
ToolApp::ToolApp(std::string name, std::string description) : name_(std::move(name)), app_(std::move(description), name_) {
    app_.set_version_flag("--version", name_ + " " + kPackageVersion);
    app_.set_help_flag("-h,--help", "show this help and stop");
    app_.get_formatter()->column_width(30);
}

std::optional<ToolApp::Outcome> ToolApp::parse_quietly(const std::vector<std::string>& args) {
    // CLI11 would read "--opt=" as "--opt" and take the next argument as its value,
    // a photo name as an output file, say.
    for (const std::string& arg : args) {
        // What follows "--" is no option, so an argument there may end in '='.
        if (arg == "--") break;
        if (arg.size() > 3 && arg.starts_with("--") && arg.back() == '=') {
            return Outcome{kUsageError, arg.substr(0, arg.size() - 1) + ": needs a value"};
        }
    }
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // Help and version requests are ParseErrors too, so they are caught first; otherwise they
    // would end with status 2.
    try {
        app_.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return Outcome{0, app_.help()};
    } catch (const CLI::CallForVersion&) {
        return Outcome{0, name_ + " " + kPackageVersion + "\n"};
    } catch (const CLI::ParseError& error) {
        return Outcome{kUsageError, error.what()};
    }
    return std::nullopt;
}

std::optional<Stop> ToolApp::parse(const std::vector<std::string>& args) {
    auto outcome = parse_quietly(args);
    if (!outcome) return std::nullopt;
    if (outcome->status == 0) {
        std::fputs(outcome->text.c_str(), stdout);
    } else {
        std::fprintf(stderr, "%s: %s\nRun %s --help for the options.\n", name_.c_str(), outcome->text.c_str(),
                     name_.c_str());
    }
    return Stop{outcome->status};
}

std::optional<Stop> ToolApp::parse(int argc, char** argv) {
    // With argc 0 the range stays empty instead of starting past its end.
    return parse(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
}

CLI::Validator int_range(int low, int high) {
    return CLI::Validator(
        [low, high](std::string& text) -> std::string {
            int value = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < low ||
                value > high) {
                return "\"" + text + "\" is not a number from " + std::to_string(low) + " to " + std::to_string(high);
            }
            // CLI11 takes an empty string as a pass and any other text as the error.
            return {};
        },
        std::to_string(low) + ".." + std::to_string(high));
}

void refuse(const std::string& option, const std::string& why) { throw CLI::ValidationError(option, why); }

}  // namespace m3cli
