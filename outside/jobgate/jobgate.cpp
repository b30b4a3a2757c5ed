// jobgate.dll: a site plug-in that admits or holds a job. Our stand-in applies the rule
// in "jobgate.ini" in the system directory:
//
//   MaxSheets = 50
//
// JobGate(job, pages, copies) answers 1 (admit) when pages x copies is at most MaxSheets
// or there is no rule, and 2 (hold) otherwise.
#include <charconv>
#include <cstdint>
#include <sstream>
#include <string>

#include "host/api.h"
#include "host/paths.h"

namespace {

constexpr std::int32_t kAdmit = 1;
constexpr std::int32_t kHold = 2;

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

M3_EXPORT std::int32_t JobGate(std::uint32_t /*job*/, std::uint32_t pages, std::uint32_t copies) {
    try {
        const auto bytes = host::read_file(host::system_directory() + u"\\jobgate.ini");
        if (!bytes) return kAdmit;
        std::istringstream lines(std::string(bytes->begin(), bytes->end()));
        for (std::string line; std::getline(lines, line);) {
            const auto eq = line.find('=');
            if (eq == std::string::npos || trim(line.substr(0, eq)) != "MaxSheets") continue;
            const std::string value = trim(line.substr(eq + 1));
            std::uint64_t limit = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), limit);
            if (error != std::errc{} || end != value.data() + value.size()) return kHold;  // a broken rule holds
            return static_cast<std::uint64_t>(pages) * copies <= limit ? kAdmit : kHold;
        }
        return kAdmit;
    } catch (...) {
        return kHold;
    }
}
