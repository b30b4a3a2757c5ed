// acctcode.dll: a site plug-in that answers the accounting code of a job. Our stand-in
// reads the codes from "acctcode.ini" in the system directory:
//
//   ; comment
//   Default = 1000
//   7 = 4711
//
// AcctCode(a, b, c) answers the code of the line named by `a` in decimal, else Default,
// else 0 (no code). b and c are not used.
#include <charconv>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "host/api.h"
#include "host/paths.h"

namespace {

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::optional<std::int32_t> code_for(const std::string& text, const std::string& wanted) {
    std::istringstream lines(text);
    std::optional<std::int32_t> fallback;
    for (std::string line; std::getline(lines, line);) {
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        std::int32_t code = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), code);
        if (error != std::errc{} || end != value.data() + value.size()) continue;
        if (key == wanted) return code;
        if (key == "Default") fallback = code;
    }
    return fallback;
}

}  // namespace

M3_EXPORT std::int32_t AcctCode(std::uint32_t a, std::uint32_t /*b*/, std::uint32_t /*c*/) {
    try {
        const auto bytes = host::read_file(host::system_directory() + u"\\acctcode.ini");
        if (!bytes) return 0;
        return code_for(std::string(bytes->begin(), bytes->end()), std::to_string(a)).value_or(0);
    } catch (...) {
        return 0;
    }
}
