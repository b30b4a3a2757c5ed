#pragma once
// The host root a print runs in: a fresh temporary folder holding a copy of the driver
// directory of the source root and a printers.ini with one printer, "M3 Photo", whose
// port is a file inside the root or, only when asked for, a device node. Removed when
// the object goes.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace m3print {

inline constexpr const char16_t* kPrinterName = u"M3 Photo";

class WorkingRoot {
public:
    static std::variant<std::unique_ptr<WorkingRoot>, std::string> create(
        const std::filesystem::path& source_root, const std::optional<std::filesystem::path>& device);
    ~WorkingRoot();
    WorkingRoot(const WorkingRoot&) = delete;
    WorkingRoot& operator=(const WorkingRoot&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The host file behind the printer's file port.
    std::filesystem::path port_file() const { return path_ / "C" / "out" / "job.prn"; }

private:
    explicit WorkingRoot(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

}  // namespace m3print
